#pragma once

#include "core/providers/providers.h"
#include "features/network/domain/recent_cache.h"

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringView>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace ostrel::network {

// The packaged site list and the most it may weigh.
inline const QString kMonitorGeoSiteAsset = QStringLiteral(":/assets/core/dlc.dat");
inline constexpr qsizetype kMonitorGeoSiteMaxBytes = 8 * 1024 * 1024;

// The two host tables read from the site list: exact hosts and domains with their
// subdomains, each normalised host to a service label ("YouTube").
struct MonitorGeoSiteIndexes {
    QHash<QString, QString> exact;
    QHash<QString, QString> suffix;
};

// A read cursor over protobuf bytes. Every failure is an api::FormatError with the reader's
// text ("Truncated varint", "Invalid varint", "Invalid field", "Unsupported wire type",
// "Truncated field").
class _Wire {
public:
    explicit _Wire(QByteArrayView bytes) : bytes_(bytes) {}

    bool atEnd() const { return pos_ >= bytes_.size(); }
    std::uint64_t varint();
    // Passes over the value of a field with this tag.
    void skip(std::uint64_t tag);
    // A length-delimited value: the bytes passed over.
    QByteArrayView message();
    void advance(std::int64_t count);

private:
    QByteArrayView bytes_;
    qsizetype pos_ = 0;
};

// The kept tags' rules of a site list; api::FormatError with the reader's texts, a rule or
// tag that is not valid UTF-8, or "No supported GeoSite tags".
MonitorGeoSiteIndexes decodeMonitorGeoSite(QByteArrayView bytes);
// The size and digest check of the packaged list, then the decode; api::FormatError "Invalid
// bundled GeoSite data" for a list over 8 MiB or with another digest.
MonitorGeoSiteIndexes _verifiedIndexes(QByteArrayView bytes, QStringView expectedDigest);

// Names the service of a host from the site tables, with a cache of the last 2,000 hosts
// asked (misses too). UI thread only.
class MonitorGeoSite {
public:
    static constexpr std::size_t kCacheSize = 2000;

    explicit MonitorGeoSite(MonitorGeoSiteIndexes indexes);

    // The label of the host's service, or none; never fails.
    std::optional<QString> identify(const QString &host);
    // Trimmed, lower-cased, one trailing dot dropped; none for anything that is not a plain
    // dotted host name (IP literals, "localhost", "_", bad labels).
    static std::optional<QString> normalizeHost(QStringView text);

    const MonitorGeoSiteIndexes &indexes() const { return indexes_; }
    const RecentCache<std::optional<QString>> &cache() const { return cache_; }

private:
    MonitorGeoSiteIndexes indexes_;
    RecentCache<std::optional<QString>> cache_{kCacheSize};
};

// Reads, checks and decodes a site list off the UI thread. The expected digest defaults to
// the one of the list this build packages; tests give their own fixtures.
QCoro::Task<std::shared_ptr<MonitorGeoSite>> loadMonitorGeoSite(QString path = kMonitorGeoSiteAsset,
                                                                 QString expectedDigest = {});

// The packaged site tables, loaded while something watches them.
extern const core::AsyncProvider<std::shared_ptr<MonitorGeoSite>> monitorGeoSiteProvider;

}  // namespace ostrel::network
