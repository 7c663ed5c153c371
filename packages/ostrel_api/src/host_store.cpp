/*
 * Keeps strings in a hash, where a write replaces the key's old value and is counted even if
 * nothing changed.
 */
#include "host_store.h"

namespace ostrel::api {

std::optional<QString> InMemoryHostStore::readString(const QString &key) const
{
    const auto it = values_.constFind(key);
    if (it == values_.constEnd())
        return std::nullopt;
    return *it;
}

QCoro::Task<> InMemoryHostStore::writeString(const QString &key, const QString &value)
{
    values_.insert(key, value);
    ++writeCount_;
    co_return;
}

}  // namespace ostrel::api
