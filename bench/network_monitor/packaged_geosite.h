#pragma once

#include "features/network/application/monitor_geosite.h"

#include <QFile>

namespace ostrel::network::bench {

// The site list that ships with the app, decoded; empty when the asset cannot be read.
inline MonitorGeoSiteIndexes packagedIndexes()
{
    QFile asset(kMonitorGeoSiteAsset);
    if (!asset.open(QIODevice::ReadOnly))
        return {};
    return decodeMonitorGeoSite(asset.readAll());
}

}  // namespace ostrel::network::bench
