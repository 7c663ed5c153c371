#pragma once

#include "vpn_errors.h"
#include "vpn_profile.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace ostrel::vpn {

// The protocols a server link can name; vmess is told apart by its transport. `ikev2` has no
// link format.
enum class VpnProtocolKind { vmessGrpc, vmessWs, vless, hysteria2, wireguard, ikev2, shadowsocks };

// "VpnProtocolKind.vless"
QString vpnProtocolKindText(VpnProtocolKind kind);

// A server link read by parseVpnUri.
struct ParsedVpnUri {
    VpnProtocolKind kind = VpnProtocolKind::vless;
    VpnProfile profile;
    QString remark;  // "ps" of vmess, else the decoded fragment; empty when none
    QString rawUri;  // the link trimmed, otherwise as given

    friend bool operator==(const ParsedVpnUri &, const ParsedVpnUri &) = default;
};

// Reads vmess (WebSocket, gRPC), vless, WireGuard, Shadowsocks and Hysteria 2 links. Any other
// scheme, and every malformed or unsupported link, throws FormatError whose message carries at
// most the first 8 characters of the link or the refused transport or security word, never a
// secret. Pure.
ParsedVpnUri parseVpnUri(const QString &link);

// The display fields of a vmess link, without transport or security checks.
struct VmessConfig {
    QString ps;
    QString add;
    int port = 0;
    QString net;
    QString tls;

    // FormatError "Not a vmess URL: …", "vmess base64 decode failed: …" or "vmess JSON decode
    // failed: …".
    static VmessConfig parse(const QString &link);
    // "VmessConfig(ps · add:port · net/tls)"
    QString toString() const;
};

// The small readers of link values, shared with the callers that read the same parameters.
namespace link_values {
// Absent for absent or empty text; the text split on ",", trimmed, empties dropped; absent
// when nothing remains.
std::optional<QStringList> parseCsvOrNull(const std::optional<QString> &text);
// "1"/"true"/"yes" and "0"/"false"/"no" in any case; anything else absent.
std::optional<bool> parseBoolOrNull(const std::optional<QString> &text);
std::optional<int> parseIntOrNull(const std::optional<QString> &text);
// Percent escapes decoded as UTF-8; the fragment unchanged when that fails.
QString decodeFragment(const QString &fragment);
}  // namespace link_values

}  // namespace ostrel::vpn
