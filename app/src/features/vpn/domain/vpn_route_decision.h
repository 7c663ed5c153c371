#pragma once

#include <util/json_read.h>

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace ostrel::vpn {

// One entry of the tunnel core's connection list as the network monitor reads it.
struct VpnRouteDecision {
    QDateTime start;  // UTC
    QString host;
    QString destinationIp;
    QString rule;
    QString rulePayload;
    QStringList chains;

    // The rule or any chain is "DIRECT" in any case.
    bool isDirect() const;

    // `start` that is absent or does not parse reads as `now`; a "host", "destinationIP",
    // "rule" or "rulePayload" present but not a text throws JsonReadError.
    static VpnRouteDecision fromConnection(const api::Json &connection, const QDateTime &now);
};

}  // namespace ostrel::vpn
