/*
 * Makes a list of service nodes from the index alone, so equal counts give equal lists.
 */
#pragma once

// Service servers for the locations benchmarks: `count` of them over eight places.

#include <models/vpn_models.h>

#include <QList>

namespace ostrel::vpn::bench {

inline QList<api::MeVpnNode> serviceNodes(int count)
{
    // Both tables are read with the same remainder, so their order must match: node 9 is Amsterdam
    // with NL, in region-9. Region repeats every 17 and place every 8, so a pair recurs after 136
    // nodes.
    static const char *codes[] = {"DE", "NL", "US", "JP", "FR", "SG", "BR", "CA"};
    static const char *cities[] = {"Frankfurt", "Amsterdam", "New York", "Tokyo", "Paris", "Singapore", "Sao Paulo", "Toronto"};
    QList<api::MeVpnNode> nodes;
    for (int i = 0; i < count; ++i) {
        api::MeVpnNode node;
        node.serverId = QStringLiteral("node-%1").arg(i);
        node.region = QStringLiteral("region-%1").arg(i % 17);
        node.city = QString::fromLatin1(cities[i % 8]);
        node.protocol = QStringLiteral("vless");
        node.countryCode = QString::fromLatin1(codes[i % 8]);
        node.load = 0.5;
        nodes.append(node);
    }
    return nodes;
}

}  // namespace ostrel::vpn::bench
