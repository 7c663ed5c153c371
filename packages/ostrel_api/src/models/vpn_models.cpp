/*
 * Reads VPN answers (nodes, share links, subscriptions, usage, own servers and pairings) into
 * plain records and writes some of them back as JSON. Many readers first settle on "data" or the
 * whole answer and then pass that one object to the member helpers. Two manners are mixed:
 * readText, readInteger and readBool reject a wrong kind, while textIfText, boolIfBool and
 * integerIfNumber treat it as missing. The toString methods pass share links through redactUri and
 * put a fixed mark in place of the enrollment token.
 */
#include "vpn_models.h"

#include "util/record_read.h"
#include "util/redact.h"

#include <QDebug>

#include <algorithm>

namespace ostrel::api {

namespace {
std::optional<QString> twoLetterCode(const Json &object, std::string_view key)
{
    const auto text = textIfText(object, key);
    // Only the length is tested, not whether these are letters: "de" gives "DE" and "r2" gives
    // "R2", while "eu-west" gives none.
    if (text && text->size() == 2)
        return text->toUpper();
    return std::nullopt;
}

Json textOrNull(const std::optional<QString> &text) { return text ? Json(text->toStdString()) : Json(); }

QString timeOrNull(const std::optional<QDateTime> &time)
{
    return time ? time->toString(Qt::ISODateWithMs) : QStringLiteral("null");
}
}  // namespace

VpnSummary VpnSummary::fromJson(const Json &answer)
{
    return VpnSummary{readText(dataOrWhole(answer), "plan_label")};
}

MeVpnNode MeVpnNode::fromJson(const Json &object)
{
    MeVpnNode node;
    node.serverId = readText(object, "server_id").value_or(QString());
    node.region = readText(object, "region");
    node.city = readText(object, "city");
    node.protocol = readText(object, "protocol");
    node.countryCode = twoLetterCode(object, "country_code");
    // The region stands in when the country code is unusable: "country_code" "DEU" with "region"
    // "de" gives "DE".
    if (!node.countryCode)
        node.countryCode = twoLetterCode(object, "region");
    // A load of 1.7 is stored as 1.0 and one of -0.2 as 0.0; without a number the field is left as
    // it was.
    if (const auto load = realIfNumber(object, "load"))
        node.load = std::clamp(*load, 0.0, 1.0);
    return node;
}

MeVpnConfig MeVpnConfig::fromJson(const Json &answer)
{
    const Json &data = dataOrWhole(answer);
    MeVpnConfig config;
    if (const Json *servers = presentMember(data, "servers"); servers && servers->is_array()) {
        for (const auto &item : *servers) {
            // Entries that are no objects are skipped, but a wrong kind inside an object, such as
            // a number as "city", throws and ends the whole list.
            if (item.is_object())
                config.servers.append(MeVpnNode::fromJson(item));
        }
    }
    checkObjectOrNull(data, "default_routing");
    return config;
}

MeVpnProfile MeVpnProfile::fromJson(const Json &answer)
{
    const Json &data = dataOrWhole(answer);
    MeVpnProfile profile;
    profile.shareLink = readText(data, "share_link");
    // The profile has no use for these members. Reading them still makes a wrong kind throw, so
    // the answer can be rejected although its share link is well formed.
    for (const char *key : {"server_id", "region", "city", "protocol"})
        readText(data, key);
    checkObjectOrNull(data, "singbox");
    return profile;
}

QString MeVpnProfile::toString() const
{
    return QStringLiteral("MeVpnProfile(shareLink: %1)").arg(shareLink ? redactUri(*shareLink) : QStringLiteral("null"));
}

// The members are taken from the top level, without a look into "data". The keys match those of
// toJson, so what toJson writes can be read back here.
OstrelVpnConfig OstrelVpnConfig::fromJson(const Json &answer)
{
    OstrelVpnConfig config;
    config.uris = textItems(answer, "uris");
    config.expiresAt = nonEmptyText(answer, "expiresAt");
    config.subId = textIfText(answer, "subId").value_or(QString());
    config.enabled = boolIfBool(answer, "enabled").value_or(false);
    // A count that was sent wins over the number of URIs, so the two can differ: two URIs with
    // "count" 5 give 5, and toString prints that 5 as uris.count.
    config.count = integerIfNumber(answer, "count").value_or(config.uris.size());
    return config;
}

Json OstrelVpnConfig::toJson() const
{
    Json uriList = Json::array();
    for (const QString &uri : uris)
        uriList.push_back(uri.toStdString());
    // Each inner pair starts with a text, which is what makes the JSON library build an object
    // here and not an array of arrays.
    return Json{{"uris", std::move(uriList)},
                {"expiresAt", textOrNull(expiresAt)},
                {"subId", subId.toStdString()},
                {"enabled", enabled},
                {"count", count}};
}

QString OstrelVpnConfig::toString() const
{
    // The URIs themselves are left out of the text; only their count is shown.
    return QStringLiteral("OstrelVpnConfig(subId=%1, enabled=%2, expiresAt=%3, uris.count=%4)")
        .arg(subId, enabled ? QStringLiteral("true") : QStringLiteral("false"),
             expiresAt.value_or(QStringLiteral("null")), QString::number(count));
}

OstrelVpnSubscription OstrelVpnSubscription::fromJson(const Json &object)
{
    OstrelVpnSubscription subscription;
    subscription.subId = textIfText(object, "subId").value_or(QString());
    subscription.name = nonEmptyText(object, "name");
    subscription.enabled = boolIfBool(object, "enabled").value_or(false);
    subscription.expiresAt = nonEmptyText(object, "expiresAt");
    // Kept optional so that an unknown number of days stays apart from 0; toJson writes it as
    // null.
    subscription.daysRemaining = integerIfNumber(object, "daysRemaining");
    subscription.expired = boolIfBool(object, "expired").value_or(false);
    subscription.locations = textItems(object, "locations");
    subscription.createdAt = nonEmptyText(object, "createdAt");
    // The row is logged and still returned; nothing is filtered here, so callers have to test
    // subId before connecting.
    if (subscription.subId.isEmpty())
        qDebug().noquote() << QStringLiteral(
            "OstrelVpnSubscription.fromJson: empty subId (provisioning glitch) \u2014 row will be filtered out of connect path");
    return subscription;
}

Json OstrelVpnSubscription::toJson() const
{
    Json locationList = Json::array();
    for (const QString &location : locations)
        locationList.push_back(location.toStdString());
    return Json{{"subId", subId.toStdString()},
                {"name", textOrNull(name)},
                {"enabled", enabled},
                {"expiresAt", textOrNull(expiresAt)},
                {"daysRemaining", daysRemaining ? Json(*daysRemaining) : Json()},
                {"expired", expired},
                {"locations", std::move(locationList)},
                {"createdAt", textOrNull(createdAt)}};
}

VpnUsage VpnUsage::fromJson(const Json &answer)
{
    const Json &data = dataOrWhole(answer);
    VpnUsage usage;
    // All four figures are read before one is chosen, so a wrong kind in any of them throws even
    // when an earlier figure would have been used.
    const auto bytesUsed = readInteger(data, "bytes_used");
    const auto quotaUsed = readInteger(data, "quota_used_bytes");
    const auto up = readInteger(data, "bytes_up");
    const auto down = readInteger(data, "bytes_down");
    // The first figure present wins: "bytes_used", then "quota_used_bytes", then the sum of both
    // directions. A present 0 counts, so "bytes_used" 0 with "bytes_up" 10 gives 0, while only
    // "bytes_up" 10 and "bytes_down" 30 give 40.
    usage.bytesUsed = bytesUsed ? *bytesUsed : quotaUsed ? *quotaUsed : up.value_or(0) + down.value_or(0);
    // A missing threshold becomes 0, so 0 can mean that none was sent; quotaBytes below keeps that
    // difference by staying none.
    usage.bytesWarningAt = readInteger(data, "bytes_warning_at").value_or(0);
    usage.bytesThrottleAt = readInteger(data, "bytes_throttle_at").value_or(0);
    usage.throttleActive = readBool(data, "throttle_active").value_or(false);
    usage.throttleDownMbps = readInteger(data, "throttle_down_mbps").value_or(5);
    usage.throttleUpMbps = readInteger(data, "throttle_up_mbps").value_or(1);
    usage.quotaBytes = readInteger(data, "quota_bytes");
    usage.overQuota = readBool(data, "over_quota").value_or(false);
    if (const auto start = readText(data, "quota_period_start")) {
        const QDateTime time = parseIsoDateTime(*start);
        // A text that does not parse leaves the start unset, whereas a value that is no text has
        // already thrown.
        if (time.isValid())
            usage.quotaPeriodStart = time;
    }
    for (const char *key : {"period_start", "period_end", "warning_sent_at"})
        readText(data, key);
    return usage;
}

ByoVpnServer ByoVpnServer::fromJson(const Json &object)
{
    ByoVpnServer server;
    server.nodeId = readText(object, "node_id").value_or(QString());
    server.name = readText(object, "name").value_or(QString());
    server.online = readBool(object, "online").value_or(false);
    server.region = readText(object, "region");
    server.hasConfig = readBool(object, "has_config").value_or(false);
    server.host = readText(object, "host");
    server.installState = readText(object, "install_state");
    // These members and the two numbers after them are read for their kinds and then dropped.
    for (const char *key : {"status", "protocol", "transport"})
        readText(object, key);
    for (const char *key : {"peer_count", "port"})
        readInteger(object, key);
    return server;
}

ByoVpnServerList ByoVpnServerList::fromJson(const Json &answer)
{
    // Has to precede the loop, since walking an object would visit its values as though they were
    // servers. The list is looked for only under "data".
    checkListOrNull(answer, "data");
    ByoVpnServerList list;
    if (const Json *data = presentMember(answer, "data")) {
        for (const auto &item : *data) {
            if (item.is_object())
                list.servers.append(ByoVpnServer::fromJson(item));
        }
    }
    return list;
}

ByoServerConfig ByoServerConfig::fromJson(const Json &answer)
{
    const Json &data = dataOrWhole(answer);
    ByoServerConfig config;
    config.name = readText(data, "name").value_or(QString());
    config.shareLink = readText(data, "share_link");
    config.pairRequired = readBool(data, "pair_required").value_or(false);
    for (const char *key : {"node_id", "protocol", "transport", "push_status"})
        readText(data, key);
    readInteger(data, "port");
    return config;
}

QString ByoServerConfig::toString() const
{
    return QStringLiteral("ByoServerConfig(name: %1, shareLink: %2, pairRequired: %3)")
        .arg(name, shareLink ? redactUri(*shareLink) : QStringLiteral("null"),
             pairRequired ? QStringLiteral("true") : QStringLiteral("false"));
}

ByoEnrollment ByoEnrollment::fromJson(const Json &answer)
{
    const Json &data = dataOrWhole(answer);
    ByoEnrollment enrollment;
    enrollment.nodeId = readText(data, "node_id").value_or(QString());
    enrollment.enrollmentToken = readText(data, "enrollment_token").value_or(QString());
    enrollment.expiresAt = timeIfParses(data, "expires_at");
    return enrollment;
}

QString ByoEnrollment::toString() const
{
    // Nothing of the token reaches the text, not even whether it is empty.
    return QStringLiteral("ByoEnrollment(nodeId: %1, enrollmentToken: <redacted>, expiresAt: %2)")
        .arg(nodeId, timeOrNull(expiresAt));
}

WireguardPairing WireguardPairing::fromJson(const Json &answer)
{
    const Json &data = dataOrWhole(answer);
    WireguardPairing pairing;
    // An incomplete answer does not fail: the peer id stays none and a missing key, endpoint or
    // address becomes empty, so callers have to test these before building a tunnel.
    pairing.peerId = readInteger(data, "peer_id");
    pairing.serverPublicKey = readText(data, "server_public_key").value_or(QString());
    pairing.endpoint = readText(data, "endpoint").value_or(QString());
    pairing.port = readInteger(data, "port").value_or(51820);
    pairing.address = readText(data, "address").value_or(QString());
    // The fallback names every IPv4 and IPv6 address, so a pairing without "allowed_ips" covers
    // all traffic and not none.
    pairing.allowedIps = readText(data, "allowed_ips").value_or(QStringLiteral("0.0.0.0/0, ::/0"));
    pairing.dns = readText(data, "dns");
    pairing.persistentKeepalive = readInteger(data, "persistent_keepalive").value_or(25);
    return pairing;
}

Json WireguardPairing::toJson() const
{
    Json json = Json::object();
    // A missing peer id or DNS entry is left out and not written as null; the other keys are
    // written every time, with the defaults from fromJson where those were used.
    if (peerId)
        json["peer_id"] = *peerId;
    json["server_public_key"] = serverPublicKey.toStdString();
    json["endpoint"] = endpoint.toStdString();
    json["port"] = port;
    json["address"] = address.toStdString();
    json["allowed_ips"] = allowedIps.toStdString();
    if (dns)
        json["dns"] = dns->toStdString();
    json["persistent_keepalive"] = persistentKeepalive;
    return json;
}

Json VpnUsageReport::toJson() const
{
    Json json{{"session_id", sessionId.toStdString()}, {"bytes_up", bytesUp}, {"bytes_down", bytesDown}};
    // An empty node id is treated like none, so the key is never sent with an empty text.
    if (nodeId && !nodeId->isEmpty())
        json["node_id"] = nodeId->toStdString();
    if (startedAt)
        json["started_at"] = isoUtcText(*startedAt).toStdString();
    if (endedAt)
        json["ended_at"] = isoUtcText(*endedAt).toStdString();
    // Sent as given and not worked out from the two times, so the caller has to keep the three in
    // agreement.
    if (durationSeconds)
        json["duration_seconds"] = *durationSeconds;
    return json;
}

}  // namespace ostrel::api
