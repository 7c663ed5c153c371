#pragma once

#include "core/providers/providers.h"
#include "features/network/domain/recent_cache.h"
#include "features/network/domain/site_list.h"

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

// The size and digest check of the packaged list, then the decode; api::FormatError "Invalid
// bundled GeoSite data" for a list over 8 MiB or with another digest.
MonitorGeoSiteIndexes _verifiedIndexes(QByteArrayView bytes, QStringView expectedDigest);

// Names the service of a host from the site tables, with a cache of the last 2,000 hosts
// asked (misses too). `identify` is for the UI thread only.
class MonitorGeoSite {
public:
    static constexpr std::size_t kCacheSize = 2000;

    explicit MonitorGeoSite(MonitorGeoSiteIndexes indexes);

    // The label of the host's service, or none; never fails.
    std::optional<QString> identify(const QString &host);
    // The same without the cache: it reads only the tables, so any thread may ask.
    std::optional<QString> identifyUncached(const QString &host) const;
    // normalizeMonitorHost.
    static std::optional<QString> normalizeHost(QStringView text) { return normalizeMonitorHost(text); }

    const MonitorGeoSiteIndexes &indexes() const { return indexes_; }
    const RecentCache<std::optional<QString>> &cache() const { return cache_; }

private:
    std::optional<QString> labelOf(const QString &normalized) const;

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
