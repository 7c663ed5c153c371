#pragma once

#include "features/offline/domain/offline_snapshot.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace ostrel::offline {

// Drops the previous account's snapshots when the signed-in user changes: on a switch to
// another account or a sign-out, clears "call", "affiliate" and "esim" of the previous id
// (without waiting, failures ignored) and resets their offline-since times. A sign-in from
// signed out clears nothing. Kept alive for the whole run.
class OfflineSnapshotSignOutCleaner {
public:
    // Resets one feature's offline-since time, e.g. setOfflineSince(container, feature, none).
    using ResetOfflineSince = std::function<void(const QString &feature)>;

    OfflineSnapshotSignOutCleaner(std::shared_ptr<OfflineSnapshotStore> store, ResetOfflineSince resetOfflineSince,
                                  std::optional<QString> currentUserId);

    // Call with the session's user id whenever it may have changed.
    void userIdChanged(const std::optional<QString> &userId);

private:
    std::shared_ptr<OfflineSnapshotStore> store_;
    ResetOfflineSince resetOfflineSince_;
    std::optional<QString> userId_;
};

}  // namespace ostrel::offline
