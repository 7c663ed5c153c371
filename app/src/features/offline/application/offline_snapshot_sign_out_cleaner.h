#pragma once

#include "features/offline/application/offline_since_state.h"
#include "features/offline/domain/offline_snapshot.h"

#include <QPointer>

#include <memory>

namespace ostrel::offline {

// Drops the previous account's snapshots when the signed-in user changes: on a switch to
// another account or a sign-out, clears "call", "affiliate" and "esim" of the previous id
// (without waiting, failures ignored) and resets their offline-since times. A sign-in
// from signed out clears nothing. Kept alive for the whole run.
class OfflineSnapshotSignOutCleaner {
public:
    OfflineSnapshotSignOutCleaner(std::shared_ptr<OfflineSnapshotStore> store, OfflineSinceState *offlineSince,
                                  std::optional<QString> currentUserId);

    // Call with the session's user id whenever it may have changed.
    void userIdChanged(const std::optional<QString> &userId);

private:
    std::shared_ptr<OfflineSnapshotStore> store_;
    QPointer<OfflineSinceState> offlineSince_;
    std::optional<QString> userId_;
};

}  // namespace ostrel::offline
