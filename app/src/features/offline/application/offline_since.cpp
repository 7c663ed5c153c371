/*
 * Folds each snapshot or fresh-answer report into the feature's stored time, through a container
 * or a ref, with one shared rule.
 */
#include "features/offline/application/offline_since.h"

namespace ostrel::offline {

std::optional<QDateTime> nextOfflineSince(const std::optional<QDateTime> &current, const std::optional<QDateTime> &time)
{
    if (!time)
        return std::nullopt;
    // With 10:00 held, a report of 09:00 replaces it and one of 11:00 does not.
    if (!current || *time < *current)
        return time;
    return current;
}

void setOfflineSince(core::ProviderContainer &container, const QString &feature, const std::optional<QDateTime> &time)
{
    container.update(offlineSinceProvider(feature),
                     [&](const std::optional<QDateTime> &current) { return nextOfflineSince(current, time); });
}

void setOfflineSince(const core::Ref &ref, const QString &feature, const std::optional<QDateTime> &time)
{
    const auto provider = offlineSinceProvider(feature);
    ref.set(provider, nextOfflineSince(ref.read(provider), time));
}

}  // namespace ostrel::offline
