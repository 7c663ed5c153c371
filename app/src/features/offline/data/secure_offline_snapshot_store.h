#pragma once

#include "features/offline/data/serial_chain.h"
#include "features/offline/domain/offline_snapshot.h"

#include "core/platform/secure_store.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace ostrel::offline {

// The app-wide store: one secure-store entry per feature and account, holding a JSON object
// of request key to {"b": body, "t": local time}, in the order the keys were first written.
// Entries are cached in memory after first use; operations run one after another.
class SecureOfflineSnapshotStore : public OfflineSnapshotStore {
public:
    explicit SecureOfflineSnapshotStore(std::shared_ptr<platform::SecureStore> secureStore);

    QCoro::Task<std::optional<OfflineSnapshot>> read(QString feature, QString account, QString key) override;
    QCoro::Task<void> write(QString feature, QString account, QString key, QString body) override;
    QCoro::Task<void> clear(QString feature, QString account) override;
    QCoro::Task<bool> hasAny(QString feature, QString account) override;

    static QString entryKey(const QString &feature, const QString &account);
    // The "t" form: local time, milliseconds always, microseconds only when not zero.
    static QString formatSavedAt(const QDateTime &time);
    static std::optional<QDateTime> parseSavedAt(const QString &text);

private:
    using Entry = std::vector<std::pair<QString, OfflineSnapshot>>;

    QCoro::Task<Entry *> load(QString entryKey);

    std::shared_ptr<platform::SecureStore> secureStore_;
    std::map<QString, Entry> cache_;
    SerialChain chain_;
};

}  // namespace ostrel::offline
