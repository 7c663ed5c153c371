#include "vpn_node.h"

namespace ostrel::vpn {

QString vpnProtocolWord(VpnProtocolKind kind)
{
    switch (kind) {
    case VpnProtocolKind::vmessGrpc:
    case VpnProtocolKind::vmessWs: return QStringLiteral("vmess");
    case VpnProtocolKind::vless: return QStringLiteral("vless");
    case VpnProtocolKind::hysteria2: return QStringLiteral("hysteria2");
    case VpnProtocolKind::wireguard: return QStringLiteral("wireguard");
    case VpnProtocolKind::ikev2: return QStringLiteral("ikev2");
    case VpnProtocolKind::shadowsocks: return QStringLiteral("ss");
    }
    return {};
}

VpnNode VpnNode::fromParsedVpnUri(const ParsedVpnUri &parsed)
{
    return VpnNode{parsed.remark, vpnProtocolWord(parsed.kind), parsed.profile.host, parsed.profile.port,
                   parsed.rawUri, parsed.kind};
}

QString VpnNode::toString() const
{
    const QString dot = QStringLiteral(" \u00b7 ");
    return QStringLiteral("VpnNode(") + protocol + dot + remark + dot + host + u':' + QString::number(port) + u')';
}

}  // namespace ostrel::vpn
