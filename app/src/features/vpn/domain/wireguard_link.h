#pragma once

#include <models/vpn_models.h>

#include <QString>

#include <optional>

namespace ostrel::vpn {

// What a stored own-server WireGuard choice carries in place of this device's private key.
inline const QString kWireguardDeviceKeyPlaceholder = QStringLiteral("ostrel-device-key");

// The "wireguard://" link of an own server's pairing: the key (or the placeholder) as user
// info, the endpoint (an IPv6 literal in brackets) and port, then "publickey", "address",
// "mtu" 1280 and "byo" (the node id) as query, and the trimmed label as fragment when it is
// not blank. Allowed IPs, DNS and keep-alive are left to the link reader's defaults.
QString byoWireguardUri(const QString &key, const std::optional<QString> &label, const QString &nodeId,
                        const api::WireguardPairing &pairing);

// The node id of a stored own-server link: a "wireguard://" link whose user info is the
// placeholder and whose "byo" is not empty; none for any other link.
std::optional<QString> byoNodeIdOfStoredWireguardUri(const QString &link);

// The decoded fragment of a link, none when it has none or it is empty.
std::optional<QString> wireguardLinkLabel(const QString &link);

// Query-component encoding: a blank as "+", all but ASCII letters, digits and "-._~"
// percent-encoded from UTF-8.
QString queryComponentEncode(const QString &text);
// URI-component encoding: all but ASCII letters, digits and "-_.!~*'()" percent-encoded.
QString uriComponentEncode(const QString &text);

}  // namespace ostrel::vpn
