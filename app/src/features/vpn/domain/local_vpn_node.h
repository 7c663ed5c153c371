#pragma once

#include "vpn_node.h"

#include <util/json_read.h>

#include <QDateTime>
#include <QString>

namespace ostrel::vpn {

// A server link kept on this device only (pasted servers, the fixed test server).
struct LocalVpnNode {
    QString id;
    QString label;
    QString rawUri;
    QDateTime createdAt;  // local time; orders the list, newest first

    // FormatError "local VPN node row is incomplete" when a member is missing or "createdAt"
    // is not a date-time; JsonReadError for a member that is not a text.
    static LocalVpnNode fromJson(const api::Json &object);
    // {"id", "label", "rawUri", "createdAt"}, the time in UTC with milliseconds and "Z".
    api::Json toJson() const;
    // The link's node with the trimmed label as its remark when that is not empty.
    VpnNode toVpnNode() const;

    friend bool operator==(const LocalVpnNode &, const LocalVpnNode &) = default;
};

}  // namespace ostrel::vpn
