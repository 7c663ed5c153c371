/*
 * Answers the store's coroutine interface straight from a hash; no body awaits anything, so a
 * change is in the map before its task completes.
 */
#include "core/platform/in_memory_secure_store.h"

namespace ostrel::platform {

QCoro::Task<std::optional<QString>> InMemorySecureStore::read(QString key)
{
    const auto it = m_values.constFind(key);
    co_return it == m_values.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

QCoro::Task<void> InMemorySecureStore::write(QString key, QString value)
{
    m_values.insert(key, value);
    co_return;
}

QCoro::Task<void> InMemorySecureStore::remove(QString key)
{
    m_values.remove(key);
    co_return;
}

}  // namespace ostrel::platform
