#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

namespace ostrel::vpn {

// The host the target system's vendor uses for its captive-portal check; always direct, and
// never a blocked destination.
inline constexpr const char *kCaptivePortalHost = "www.msftconnecttest.com";

using Json = nlohmann::ordered_json;

// Turns an outbound in the sing-box layout into the one proxy entry of the tunnel-core
// configuration. Refusals throw FormatError naming the missing or unsupported part.
class MihomoProxyConverter {
public:
    static Json fromSingboxOutbound(const Json &outbound);
};

// The tunnel-core configuration document: fixed routing and DNS, the server's resolved
// addresses, the blocked destinations and one proxy. JSON text, member order is part of the
// format; the service swaps in its own controller address and secret.
class MihomoConfigBuilder {
public:
    static Json build(const QStringList &blockedDestinations, const QMap<QString, QStringList> &hosts,
                      const Json &outbound);
    // Indented by two blanks per level.
    static QString toYamlText(const Json &config);
};

// The rule that refuses one blocked destination: an IPv6 address, a dotted IPv4 address or
// an exact domain name.
QString blockedEntryRule(const QString &destination);

}  // namespace ostrel::vpn
