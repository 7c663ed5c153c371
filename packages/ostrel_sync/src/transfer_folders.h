#pragma once

#include "engine_config_file.h"
#include "syncthing_rest.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace ostrel::sync {

// One roster device as the engine is told about it.
struct PeerDevice {
    QString deviceId;
    QString name;
};

struct PeerSyncResult {};

// The state of one staged outgoing file, in this order.
enum class TransferState { waitingForDevice, transferring, done };

// "^[A-Z2-7]{7}(-[A-Z2-7]{7}){7}$": only such ids become a folder id, a directory or a query.
bool isEngineDeviceId(const QString &id);

// The one outgoing and one incoming folder per roster device. The sender's short code comes
// first in a folder id, so one direction has the same id on both devices.
struct TransferFolders {
    static QString fp(const QString &deviceId);  // short code: the first 7 characters
    static QString outId(const QString &ownId, const QString &remoteId);
    static QString inId(const QString &ownId, const QString &remoteId);
    static QString outDir(const QString &home, const QString &remoteId);
    static QString inDir(const QString &home, const QString &remoteId);

    // Makes the engine's "bt-" folders those of the devices (ids of another shape are left
    // out); other folders are never touched. Sends nothing when all match.
    static QCoro::Task<void> ensure(std::shared_ptr<const SyncthingRest> rest, QString home, QList<PeerDevice> devices,
                                    QString ownId);
};

// Makes the engine's remote devices the roster's, reached through the relay, and drops every
// other device and pending request. Sends nothing when all match.
struct PeerSync {
    static QCoro::Task<PeerSyncResult> apply(std::shared_ptr<const SyncthingRest> rest, QList<PeerDevice> devices,
                                             RelaySettings relay);
};

}  // namespace ostrel::sync
