/*
 * Compares each reported user id with the last one and, when an account was left, starts clearing
 * its snapshots and resets the offline times.
 */
#include "features/offline/application/offline_snapshot_sign_out_cleaner.h"

#include <QDebug>

namespace ostrel::offline {

namespace {

// Takes its arguments by value because the coroutine can outlive the caller's variables. Nobody
// awaits it, so errors must be caught inside.
QCoro::Task<void> clearInBackground(std::shared_ptr<OfflineSnapshotStore> store, QString feature, QString account)
{
    try {
        co_await store->clear(std::move(feature), std::move(account));
    } catch (const std::exception &error) {
        // The snapshots stay under the old account's key, where no other account reads them.
        qWarning().noquote() << "[offline] clearing snapshots failed:" << error.what();
    }
}

}  // namespace

OfflineSnapshotSignOutCleaner::OfflineSnapshotSignOutCleaner(std::shared_ptr<OfflineSnapshotStore> store,
                                                             ResetOfflineSince resetOfflineSince,
                                                             std::optional<QString> currentUserId)
    : store_(std::move(store)), resetOfflineSince_(std::move(resetOfflineSince)), userId_(std::move(currentUserId))
{
}

void OfflineSnapshotSignOutCleaner::userIdChanged(const std::optional<QString> &userId)
{
    // Stores the new id first, so a repeated report does nothing. From "a" to "b" clears "a"; from
    // none to "b" clears nothing.
    const auto previous = std::exchange(userId_, userId);
    if (!previous || previous == userId)
        return;
    for (const QString &feature : {QStringLiteral("call"), QStringLiteral("affiliate"), QStringLiteral("esim")}) {
        clearInBackground(store_, feature, *previous);
        if (resetOfflineSince_)
            resetOfflineSince_(feature);
    }
}

}  // namespace ostrel::offline
