#pragma once

#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace ostrel::offline {

// One stored answer.
struct OfflineSnapshot {
    QString body;
    QDateTime savedAt;
};

// The last good answers, one per feature ("call", "affiliate", "esim"), account and
// request key.
class OfflineSnapshotStore {
public:
    virtual ~OfflineSnapshotStore() = default;

    virtual QCoro::Task<std::optional<OfflineSnapshot>> read(QString feature, QString account, QString key) = 0;
    // Stores the body as the newest snapshot of the key; failures reach the caller.
    virtual QCoro::Task<void> write(QString feature, QString account, QString key, QString body) = 0;
    // Removes every snapshot of the feature and account.
    virtual QCoro::Task<void> clear(QString feature, QString account) = 0;
    virtual QCoro::Task<bool> hasAny(QString feature, QString account) = 0;
};

// The signed-in user's id, none while signed out: the account of every snapshot. The app
// gives it from the session; data shared by all accounts uses a fixed name instead.
using OfflineAccountId = std::function<std::optional<QString>()>;

}  // namespace ostrel::offline
