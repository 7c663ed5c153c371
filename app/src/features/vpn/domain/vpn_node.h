#pragma once

#include "vpn_uri.h"

#include <QString>

namespace ostrel::vpn {

// A dialable server as the screens show it and hand it to the engine.
struct VpnNode {
    QString remark;
    QString protocol;  // "vmess", "vless", "hysteria2", "wireguard", "ikev2" or "ss"
    QString host;
    int port = 0;
    QString rawUri;
    VpnProtocolKind kind = VpnProtocolKind::vless;

    static VpnNode fromParsedVpnUri(const ParsedVpnUri &parsed);
    // "VpnNode(vless · Tokyo · a:443)"
    QString toString() const;

    friend bool operator==(const VpnNode &, const VpnNode &) = default;
};

// The protocol word of a kind.
QString vpnProtocolWord(VpnProtocolKind kind);

}  // namespace ostrel::vpn
