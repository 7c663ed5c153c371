#pragma once

#include "dev_test_servers.h"
#include "features/vpn/data/mobile_vpn_models.h"
#include "vpn_node.h"

#include <QString>

#include <optional>

namespace ostrel::vpn {

enum class ActiveVpnSelectionKind { sublink, dev, service };

// The remembered server choice: one record for all kinds, kept across restarts.
struct ActiveVpnSelection {
    ActiveVpnSelectionKind kind = ActiveVpnSelectionKind::sublink;
    std::optional<QString> rawUri;   // sublink and dev
    std::optional<QString> label;
    std::optional<qint64> serviceId; // service

    static ActiveVpnSelection sublink(std::optional<QString> label, QString link);
    static ActiveVpnSelection dev(std::optional<QString> label, QString link);
    static ActiveVpnSelection service(const MobileService &service, std::optional<QString> label);

    // FormatError "active VPN selection kind is invalid", "active VPN service id is missing",
    // "active VPN selection URI is missing" or the link reader's; JsonReadError for a member
    // of the wrong kind.
    static ActiveVpnSelection fromJson(const Json &object);
    // All four keys, none as null.
    Json toJson() const;
    // The selection as a dialable node (its trimmed label replacing the link's remark); none
    // without a link; the link reader's FormatError for a bad one.
    std::optional<VpnNode> toVpnNode() const;

    friend bool operator==(const ActiveVpnSelection &, const ActiveVpnSelection &) = default;
};

// The chosen own server: its node id and link.
struct ActiveByoSelection {
    QString nodeId;
    QString raw;
    friend bool operator==(const ActiveByoSelection &, const ActiveByoSelection &) = default;
};

}  // namespace ostrel::vpn
