/*
 * Keeps the sign-in values as separate secure-store entries, one key each. Reads and the device id
 * write pass straight through to the store, while saving and clearing the session make three store
 * calls and join them in awaitAll.
 */
#include "features/auth/data/auth_storage.h"

namespace ostrel::auth {

namespace {

// Waits for every task, then rethrows the first failure.
QCoro::Task<> awaitAll(QCoro::Task<> a, QCoro::Task<> b, QCoro::Task<> c)
{
    std::exception_ptr failure;
    // A throwing task does not end the loop. The remaining ones are still awaited, so no write or
    // removal is pending when the caller hears of the failure.
    for (QCoro::Task<> *task : {&a, &b, &c}) {
        try {
            co_await std::move(*task);
        } catch (...) {
            // First in parameter order, not in time: if b and c both throw, the caller gets b's
            // exception even when c failed earlier.
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

}  // namespace

AuthStorage::AuthStorage(std::shared_ptr<platform::SecureStore> store) : m_store(std::move(store)) {}

QCoro::Task<std::optional<QString>> AuthStorage::readClientDeviceId() { return m_store->read(kClientDeviceIdKey); }

QCoro::Task<> AuthStorage::setClientDeviceId(QString id) { return m_store->write(kClientDeviceIdKey, std::move(id)); }

QCoro::Task<std::optional<QString>> AuthStorage::readRefreshToken() { return m_store->read(kOlderRefreshTokenKey); }

QCoro::Task<std::optional<QString>> AuthStorage::readSessionId() { return m_store->read(kOlderSessionIdKey); }

QCoro::Task<std::optional<QString>> AuthStorage::readServerDeviceId()
{
    return m_store->read(kOlderServerDeviceIdKey);
}

QCoro::Task<> AuthStorage::saveTokens(QString refreshToken, QString serverDeviceId, QString sessionId)
{
    // The entries are not one transaction: when one write fails, the other two may already be
    // stored.
    return awaitAll(m_store->write(kOlderRefreshTokenKey, std::move(refreshToken)),
                    m_store->write(kOlderServerDeviceIdKey, std::move(serverDeviceId)),
                    m_store->write(kOlderSessionIdKey, std::move(sessionId)));
}

QCoro::Task<> AuthStorage::clearSession()
{
    return awaitAll(m_store->remove(kOlderRefreshTokenKey), m_store->remove(kOlderSessionIdKey),
                    m_store->remove(kOlderServerDeviceIdKey));
}

}  // namespace ostrel::auth
