#pragma once

#include "syncthing_rest.h"
#include "transfer_folders.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>

namespace ostrel::sync {

// One staged outgoing file.
struct OutgoingFile {
    QString name;  // as staged in the outgoing directory
    qint64 size = 0;
    TransferState state = TransferState::waitingForDevice;
    bool operator==(const OutgoingFile &) const = default;
};

// What one send staged: the names in the outgoing directory, and how many of the handed items
// were left out because they were no regular files (folders, pipes, devices, links).
struct StagedSend {
    QStringList names;
    int skipped = 0;
};

// Names the engine uses for its own files: never staged, collected or reported.
bool isEngineTemporary(const QString &name);
// `name` when free in the directory, else "stem (n).ext" with the smallest free n.
QString freeName(const QString &directory, const QString &name);

// Stages picked files in a device's outgoing folder and reports them until they are delivered.
class Sender {
public:
    Sender(std::shared_ptr<const SyncthingRest> rest, QString home, QString ownId);

    // Copies the regular files among `files` on a worker thread (never moving or changing them;
    // anything else is skipped and counted) and asks for a rescan. Throws std::invalid_argument
    // for a device id of another shape, std::runtime_error when a copy fails (files copied
    // before it stay staged).
    QCoro::Task<StagedSend> send(QStringList files, QString deviceId);
    QCoro::Task<QList<OutgoingFile>> status(QString deviceId, bool connected);
    // Deletes staged files that are delivered or were staged more than 7 days ago.
    QCoro::Task<int> cleanup(QString deviceId);
    // The same, with the delivered set taken from `shown` (a status just read) instead of asking
    // the engine again: a file goes only once it was reported delivered.
    QCoro::Task<int> cleanup(QString deviceId, QList<OutgoingFile> shown);

private:
    struct StagedFile {
        QString name;
        qint64 size = 0;
        qint64 changedAt = 0;  // seconds since the epoch
    };
    struct Staged {
        QList<StagedFile> files;
        QSet<QString> delivered;
    };
    struct Staging {
        StagedSend sent;
        bool failed = false;
    };
    // On the worker: the copies, in order, up to the first that fails.
    static Staging stage(const QStringList &files, const QString &directory);
    static QList<StagedFile> listStaged(const QString &directory);
    QCoro::Task<Staged> staged(QString deviceId);
    QCoro::Task<QSet<QString>> delivered(QString deviceId, QStringList staged);
    QCoro::Task<int> remove(QString deviceId, QList<StagedFile> files, QSet<QString> delivered);

    std::shared_ptr<const SyncthingRest> rest_;
    QString home_;
    QString ownId_;
};

}  // namespace ostrel::sync
