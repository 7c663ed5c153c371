#pragma once

#include <QHash>
#include <QString>

#include <cstddef>
#include <list>
#include <utility>

namespace ostrel::network {

// A least-recently-used map of a fixed size: a hit becomes the newest entry, an insert at
// capacity drops the oldest. Both in constant time (a list in use order plus an index).
template <typename V>
class RecentCache {
public:
    explicit RecentCache(std::size_t capacity = 2000) : capacity_(capacity) {}

    // The cached value, now the newest; null when the key is not cached.
    const V *find(const QString &key)
    {
        const auto found = index_.constFind(key);
        if (found == index_.constEnd())
            return nullptr;
        order_.splice(order_.end(), order_, *found);
        return &(*found)->second;
    }

    // Adds a key that is not cached yet as the newest entry.
    void insert(const QString &key, V value)
    {
        if (order_.size() >= capacity_ && !order_.empty()) {
            index_.remove(order_.front().first);
            order_.pop_front();
        }
        order_.emplace_back(key, std::move(value));
        index_.insert(key, std::prev(order_.end()));
    }

    std::size_t size() const { return order_.size(); }
    bool contains(const QString &key) const { return index_.contains(key); }
    // Oldest first.
    const std::list<std::pair<QString, V>> &entries() const { return order_; }

private:
    std::size_t capacity_;
    std::list<std::pair<QString, V>> order_;  // oldest first
    QHash<QString, typename std::list<std::pair<QString, V>>::iterator> index_;
};

}  // namespace ostrel::network
