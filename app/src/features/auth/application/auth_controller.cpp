/*
 * Restores an older session from its stored entries, keeps its access token in memory and ends it.
 * The controller's load runs the repository's tryRestore under a time limit and turns a failure
 * into none; its logout runs the repository's logout, then the pairing wipe, then sets the state
 * to none. The restore and both logouts hold a shared pointer to their object, which may lose its
 * other owners while they wait.
 */
#include "features/auth/application/auth_controller.h"

#include "core/async/with_timeout.h"

#include <exceptions.h>

namespace ostrel::auth {

AuthRepository::AuthRepository(std::shared_ptr<api::AuthClient> client, std::shared_ptr<AuthStorage> storage)
    : m_client(std::move(client)), m_storage(std::move(storage))
{
}

QCoro::Task<std::optional<AuthState>> AuthRepository::tryRestore()
{
    auto self = shared_from_this();  // the restore may outlive its waiter
    // co_await is not allowed in a catch handler, so the handler sets this flag and the delete
    // runs after it.
    bool clear = false;
    try {
        const std::optional<QString> refreshToken = co_await m_storage->readRefreshToken();
        const std::optional<QString> sessionId = co_await m_storage->readSessionId();
        const std::optional<QString> serverDeviceId = co_await m_storage->readServerDeviceId();
        if (!refreshToken || !sessionId || !serverDeviceId)
            co_return std::nullopt;
        const api::TokenPair pair = co_await m_client->refresh(*sessionId, *refreshToken, *serverDeviceId);
        m_accessToken = pair.accessToken;
        // Saved before the user request: if that request gets no answer, the next start still
        // finds the new refresh token.
        co_await m_storage->saveTokens(pair.refreshToken, *serverDeviceId, *sessionId);
        const api::User user = co_await m_client->me(pair.accessToken);
        co_return AuthState{user};
    } catch (const api::OstrelTransportException &) {
        co_return std::nullopt;  // no answer: the entries stay for the next start
    } catch (...) {
        clear = true;
    }
    m_accessToken.reset();
    if (clear) {
        try {
            co_await m_storage->clearSession();
        } catch (...) {
        }
    }
    co_return std::nullopt;
}

QCoro::Task<> AuthRepository::logout()
{
    auto self = shared_from_this();
    if (m_accessToken) {
        try {
            co_await m_client->logout(*m_accessToken);
        } catch (const api::OstrelApiException &) {
        } catch (const api::OstrelTransportException &) {
        }
    }
    // Dropped before the delete, so a throwing store still leaves no token in memory.
    m_accessToken.reset();
    co_await m_storage->clearSession();
}

QCoro::Task<std::optional<AuthState>> AuthController::load(core::Ref ref)
{
    auto repository = ref.watch(authRepositoryProvider);
    try {
        QCoro::Task<std::optional<AuthState>> restoring = repository->tryRestore();
        const auto restored = co_await core::withTimeout(std::move(restoring), m_restoreLimit);
        if (restored)
            co_return *restored;
    } catch (...) {
    }
    co_return std::nullopt;
}

QCoro::Task<> AuthController::logout()
{
    auto self = std::static_pointer_cast<AuthController>(shared_from_this());
    const core::Ref ref = this->ref();
    auto repository = ref.read(authRepositoryProvider);
    co_await repository->logout();
    // The notifier may have been disposed during the wait; then neither its ref nor its state is
    // touched.
    if (!self->mounted())
        co_return;
    try {
        // Kept in a local until the task ends, since a coroutine lambda reads its captures from
        // the function object.
        const WireguardPairingWipe wipe = self->ref().read(wireguardPairingWipeProvider);
        QCoro::Task<> wiping = wipe();
        co_await std::move(wiping);
    } catch (...) {
    }
    if (self->mounted())
        self->setState(core::AsyncValue<std::optional<AuthState>>::data(std::nullopt));
}

}  // namespace ostrel::auth
