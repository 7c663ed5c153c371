#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

namespace ostrel::vpn {

using Json = nlohmann::ordered_json;

// The connection fields a server link gives. Every field but host and port may be absent.
struct VpnProfile {
    QString host;
    int port = 0;
    std::optional<QString> sni;
    std::optional<QStringList> alpn;
    std::optional<QString> uuid;
    std::optional<QString> flow;
    std::optional<QString> password;
    std::optional<QString> cipher;
    std::optional<QString> transportPath;
    std::optional<QString> transportHost;
    std::optional<QString> publicKey;
    std::optional<QString> shortId;
    std::optional<QString> hysteriaPassword;
    std::optional<QString> hysteriaObfsType;
    std::optional<QString> hysteriaObfsPassword;
    std::optional<int> hysteriaUpMbps;
    std::optional<int> hysteriaDownMbps;
    std::optional<QString> hysteriaPorts;
    std::optional<bool> skipCertVerify;
    bool tlsDisabled = false;
    std::optional<QString> wireGuardConf;

    // `Host` and `Port`, then each present field in declaration order; `TLSDisabled` only
    // when true.
    Json toJson() const;

    friend bool operator==(const VpnProfile &, const VpnProfile &) = default;
};

}  // namespace ostrel::vpn
