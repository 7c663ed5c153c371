/*
 * Holds the offline times in a hash where a missing entry means fresh, and signals only real
 * changes.
 */
#include "features/offline/application/offline_since_state.h"

namespace ostrel::offline {

OfflineSinceState::OfflineSinceState(QObject *parent) : QObject(parent) {}

std::optional<QDateTime> OfflineSinceState::offlineSince(const QString &feature) const
{
    const auto found = since_.constFind(feature);
    if (found == since_.constEnd())
        return std::nullopt;
    return *found;
}

void OfflineSinceState::setOfflineSince(const QString &feature, const std::optional<QDateTime> &time)
{
    const auto found = since_.find(feature);
    if (!time) {
        if (found == since_.end())
            return;
        since_.erase(found);
    } else if (found == since_.end()) {
        since_.insert(feature, *time);
    } else if (*time < *found) {
        *found = *time;
    } else {
        // A time equal to or later than the one held changes nothing, so listeners are not woken.
        return;
    }
    emit offlineSinceChanged(feature);
}

}  // namespace ostrel::offline
