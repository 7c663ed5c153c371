#pragma once

#include "util/json_read.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ostrel::api {

// Records of the account's VPN domain. Unless a reader says otherwise, a member it reads
// (kept or not) that has the wrong JSON kind throws JsonReadError; numbers may be integers
// or reals and are cut to integers.

// The account's VPN summary; only the plan label is kept.
struct VpnSummary {
    std::optional<QString> planLabel;

    static VpnSummary fromJson(const Json &answer);  // "data" or the whole answer
};

// One service node of the account.
struct MeVpnNode {
    QString serverId;
    std::optional<QString> region;
    std::optional<QString> city;
    std::optional<QString> protocol;
    std::optional<QString> countryCode;  // "country_code", else "region", when two characters; upper case
    std::optional<double> load;          // 0.0 to 1.0; none when not a number

    static MeVpnNode fromJson(const Json &object);
    friend bool operator==(const MeVpnNode &, const MeVpnNode &) = default;
};

// The account's service nodes.
struct MeVpnConfig {
    QList<MeVpnNode> servers;

    static MeVpnConfig fromJson(const Json &answer);  // "data" or the whole answer
};

// The connection profile of one node. The share link is a server link: never print it.
struct MeVpnProfile {
    std::optional<QString> shareLink;

    static MeVpnProfile fromJson(const Json &answer);  // "data" or the whole answer
    // "MeVpnProfile(shareLink: <redacted scheme=vless>)"
    QString toString() const;
};

// The proxy links of one subscription (camel-case keys; no member makes the read fail).
struct OstrelVpnConfig {
    QStringList uris;  // server links
    std::optional<QString> expiresAt;
    QString subId;
    bool enabled = false;
    qint64 count = 0;

    static OstrelVpnConfig fromJson(const Json &answer);  // the whole answer
    // Every field under the key it is read from, none as null.
    Json toJson() const;
    // "OstrelVpnConfig(subId=s1, enabled=true, expiresAt=null, uris.count=2)": no link shows.
    QString toString() const;
};

// One VPN subscription (camel-case keys; no member makes the read fail).
struct OstrelVpnSubscription {
    QString subId;
    std::optional<QString> name;
    bool enabled = false;
    std::optional<QString> expiresAt;
    std::optional<qint64> daysRemaining;
    bool expired = false;
    QStringList locations;
    std::optional<QString> createdAt;

    // An empty id is kept (and logged): the connect path filters such rows out.
    static OstrelVpnSubscription fromJson(const Json &object);
    // Every field under the key it is read from, none as null.
    Json toJson() const;
};

// Usage and quota of the account.
struct VpnUsage {
    qint64 bytesUsed = 0;
    qint64 bytesWarningAt = 0;
    qint64 bytesThrottleAt = 0;
    bool throttleActive = false;
    qint64 throttleDownMbps = 5;
    qint64 throttleUpMbps = 1;
    std::optional<qint64> quotaBytes;
    bool overQuota = false;
    std::optional<QDateTime> quotaPeriodStart;

    static VpnUsage fromJson(const Json &answer);  // "data" or the whole answer
};

// One of the user's own servers.
struct ByoVpnServer {
    QString nodeId;
    QString name;
    bool online = false;
    std::optional<QString> region;
    bool hasConfig = false;
    std::optional<QString> host;
    std::optional<QString> installState;

    static ByoVpnServer fromJson(const Json &object);
    friend bool operator==(const ByoVpnServer &, const ByoVpnServer &) = default;
};

struct ByoVpnServerList {
    QList<ByoVpnServer> servers;

    static ByoVpnServerList fromJson(const Json &answer);  // the "data" list
};

// The client configuration of an own server. The share link is a server link.
struct ByoServerConfig {
    QString name;
    std::optional<QString> shareLink;
    bool pairRequired = false;

    static ByoServerConfig fromJson(const Json &answer);  // "data" or the whole answer
    // "ByoServerConfig(name: home, shareLink: <redacted scheme=vless>, pairRequired: false)"
    QString toString() const;
};

// What a new own server enrols with. The token is a secret.
struct ByoEnrollment {
    QString nodeId;
    QString enrollmentToken;
    std::optional<QDateTime> expiresAt;

    static ByoEnrollment fromJson(const Json &answer);  // "data" or the whole answer
    // "ByoEnrollment(nodeId: n1, enrollmentToken: <redacted>, expiresAt: ...)"
    QString toString() const;
};

// The WireGuard peer the back end assigned to this device for an own server.
struct WireguardPairing {
    std::optional<qint64> peerId;
    QString serverPublicKey;
    QString endpoint;
    qint64 port = 51820;
    QString address;
    QString allowedIps = QStringLiteral("0.0.0.0/0, ::/0");
    std::optional<QString> dns;
    qint64 persistentKeepalive = 25;

    bool isComplete() const { return !serverPublicKey.isEmpty() && !endpoint.isEmpty() && !address.isEmpty(); }

    static WireguardPairing fromJson(const Json &answer);  // "data" or the whole answer; reads toJson() too
    // The same keys; "peer_id" and "dns" only when set.
    Json toJson() const;
};

// One usage report of a VPN session.
struct VpnUsageReport {
    QString sessionId;
    qint64 bytesUp = 0;
    qint64 bytesDown = 0;
    std::optional<QString> nodeId;  // left out when empty
    std::optional<QDateTime> startedAt;
    std::optional<QDateTime> endedAt;
    std::optional<qint64> durationSeconds;

    // "session_id", "bytes_up", "bytes_down", then the given optional members, in that order.
    Json toJson() const;
};

}  // namespace ostrel::api
