#pragma once

#include "core/async/single_flight.h"
#include "core/providers/providers.h"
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

inline constexpr qint64 kMonitorIpOwnersMaxBytes = 8 * 1024 * 1024;
inline constexpr qint64 kMonitorIpOwnersMaxExpandedBytes = 33554432;

// One owner of addresses.
struct MonitorIpOwner {
    quint32 asn = 0;                 // 0: none
    QString name;                    // may be empty
    std::optional<QString> country;  // two letters as stored
    std::optional<QString> service;  // a card label ("Google")

    friend bool operator==(const MonitorIpOwner &, const MonitorIpOwner &) = default;
};

// An explicit range of the list: start and end (inclusive) of 4 or 16 bytes.
struct MonitorIpRange {
    QByteArray start;
    QByteArray end;
    quint32 owner = 0;
};

// The decoded list: owners by number (slot 0 is no owner), the explicit ranges in file order,
// and the IPv4 and IPv6 (/64) blocks as flat arrays sorted by start.
struct MonitorIpOwnersData {
    std::vector<MonitorIpOwner> owners;
    std::vector<MonitorIpRange> ranges;
    std::vector<quint32> v4Starts, v4Owners;
    std::vector<quint32> v6High, v6Low, v6Owners;

    // The IPv4 ranges as numbers with their place in the file, for the lookups' scan.
    struct V4Range {
        quint32 start, end, owner;
        std::size_t order;
    };
    std::vector<V4Range> v4Ranges;
};

// The 4 or 16 bytes of an address text (trimmed); an IPv4-mapped IPv6 address gives the
// IPv4 bytes it carries. None for anything else.
std::optional<QByteArray> monitorIpBytes(const QString &text);

// The owner number of an address: the most specific explicit range of its family, else its
// block; 0 for none.
quint32 _find(const MonitorIpOwnersData &data, const QString &text);
// The index of the last entry not above the address (compare(i) > 0: entry i is above it),
// -1 when there is none.
qsizetype _lastAtOrBelow(qsizetype count, const std::function<int(qsizetype)> &compare);

// Gathers unpacked bytes up to a cap; api::FormatError "IP owner list too large once
// unpacked" as soon as more would come.
class _CappedBytesSink {
public:
    explicit _CappedBytesSink(qint64 cap) : cap_(cap) {}
    void add(const char *data, qsizetype size);
    QByteArray take() { return std::move(bytes_); }

private:
    qint64 cap_;
    QByteArray bytes_;
};

// A gzip stream unpacked in 64 KiB slices into at most `cap` bytes.
QByteArray monitorGunzipCapped(QByteArrayView bytes, qint64 cap);
// The owner list from its gzip bytes; api::FormatError with the format's texts ("Truncated",
// "Bad owner number", "Trailing bytes", ...).
MonitorIpOwnersData decodeMonitorIpOwners(QByteArrayView bytes, qint64 maxExpandedBytes = kMonitorIpOwnersMaxExpandedBytes);
// The same over already unpacked bytes.
MonitorIpOwnersData decodeMonitorIpOwnersUnpacked(QByteArrayView data);

// "Name · 🇩🇪 DE · AS64500", from the parts the owner has.
QString monitorIpOwnerLine(const MonitorIpOwner &owner);
// The regional-indicator flag of a two-letter code, else empty.
QString monitorCountryFlag(const QString &code);

// A decoded list with a cache of the last 2,000 addresses asked (misses too). UI thread only.
class MonitorIpOwners {
public:
    static constexpr std::size_t kCacheSize = 2000;

    explicit MonitorIpOwners(std::shared_ptr<const MonitorIpOwnersData> data) : data_(std::move(data)) {}

    std::optional<MonitorIpOwner> lookup(const QString &text);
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
