#pragma once

#include "core/async/single_flight.h"
#include "core/providers/providers.h"
#include "features/network/domain/ip_owner_list.h"
#include "features/network/domain/recent_cache.h"

#include <ip_owners_client.h>

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ostrel::network {

// A decoded list with a cache of the last 2,000 addresses asked (misses too). `lookup` is for
// the UI thread only.
class MonitorIpOwners {
public:
    static constexpr std::size_t kCacheSize = 2000;

    explicit MonitorIpOwners(std::shared_ptr<const MonitorIpOwnersData> data) : data_(std::move(data)) {}

    std::optional<MonitorIpOwner> lookup(const QString &text);
    // The same without the cache: it reads only the list, so any thread may ask.
    std::optional<MonitorIpOwner> lookupUncached(const QString &text) const;
    const MonitorIpOwnersData &data() const { return *data_; }
    const RecentCache<quint32> &cache() const { return cache_; }

private:
    std::shared_ptr<const MonitorIpOwnersData> data_;
    RecentCache<quint32> cache_{kCacheSize};
};

using MonitorIpOwnersDataPtr = std::shared_ptr<const MonitorIpOwnersData>;

// The saved copy of the owner list, refreshed from the back end at most once per maxAge
// (revalidated by entity tag). Nothing here throws: failures are logged ("[ip-owners] ...",
// the error's type only) and the files stay as they were. Refreshes are single-flight.
class MonitorIpOwnersStore : public std::enable_shared_from_this<MonitorIpOwnersStore> {
public:
    struct Settings {
        std::function<QString()> directory;
        std::shared_ptr<api::IpOwnersClient> client;
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
        std::chrono::milliseconds maxAge = std::chrono::hours(24);
        std::function<QCoro::Task<MonitorIpOwnersData>(QByteArray)> decode;  // none: decodeMonitorIpOwners in the pool
    };

    static constexpr auto kListFile = "ip-owners.bin.gz";
    static constexpr auto kMetaFile = "ip-owners.json";

    explicit MonitorIpOwnersStore(Settings settings);

    // The saved copy, or none; a copy that does not decode is deleted with its meta file.
    QCoro::Task<MonitorIpOwnersDataPtr> load();
    // The newly saved list, or none when nothing new was saved.
    QCoro::Task<MonitorIpOwnersDataPtr> refreshIfStale();

    QString listPath() const;
    QString metaPath() const;

private:
    QCoro::Task<MonitorIpOwnersDataPtr> refresh();
    void _writeMeta(const std::optional<QString> &tag);
    void _delete();

    Settings settings_;
    std::shared_ptr<core::SingleFlight<MonitorIpOwnersDataPtr>> flight_ =
        std::make_shared<core::SingleFlight<MonitorIpOwnersDataPtr>>();
};

// The store in the app's support directory ("ip-owners"), the system clock, 24 hours.
std::shared_ptr<MonitorIpOwnersStore> forApp(std::shared_ptr<api::IpOwnersClient> client);

// The store for the run, over bootstrap's IP-owner client.
extern const core::Provider<std::shared_ptr<MonitorIpOwnersStore>> monitorIpOwnersStoreProvider;
// The saved owner list while something watches it (none without a copy); a refresh that
// saved a new list rebuilds it.
extern const core::AsyncProvider<std::shared_ptr<MonitorIpOwners>> monitorIpOwnersProvider;

}  // namespace ostrel::network
