#pragma once

#include "features/offline/domain/offline_snapshot.h"

#include <functional>

namespace ostrel::offline {

// One file per snapshot under <base>/offline_snapshots, named by the URL-safe Base64 of
// feature|account|key with ".json"; the file holds the body, its modification time is
// savedAt. Reads never fail: any error gives none.
class FileOfflineSnapshotStore : public OfflineSnapshotStore {
public:
    using BaseDirectory = std::function<QString()>;  // the application-support directory

    explicit FileOfflineSnapshotStore(BaseDirectory baseDirectory);

    QCoro::Task<std::optional<OfflineSnapshot>> read(QString feature, QString account, QString key) override;
    QCoro::Task<void> write(QString feature, QString account, QString key, QString body) override;
    QCoro::Task<void> clear(QString feature, QString account) override;
    QCoro::Task<bool> hasAny(QString feature, QString account) override;

    // The snapshot's file name with ".json". A name that would not fit the file system's
    // limit (with the ".tmp" of a write) keeps a readable prefix of feature|account|key
    // and ends in a digest of the whole text, so that clear() still finds it.
    static QString fileName(const QString &feature, const QString &account, const QString &key);

private:
    QString directory() const;
    // Names of the snapshot files of feature and account; throws when the listing fails.
    QStringList matchingFiles(const QString &feature, const QString &account) const;

    BaseDirectory baseDirectory_;
};

}  // namespace ostrel::offline
