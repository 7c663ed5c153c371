/*
 * Builds the direct-transfer roster from the server's JSON and prints it with the relay's token
 * masked. P2pRoster::fromJson drives the reading: it tests the switch first, then hands the relay
 * and the peer objects to their own readers. The local text helpers raise a FormatError that names
 * the key, and an error in a nested record ends the whole read, so no partly filled roster is
 * returned.
 */
#include "p2p_roster.h"

#include "client_errors.h"
#include "util/record_read.h"

namespace ostrel::api {

namespace {
[[noreturn]] void fail(std::string_view key, const char *what)
{
    throw FormatError("\"" + std::string(key) + "\" " + what);
}

std::optional<QString> optionalText(const Json &object, std::string_view key)
{
    const Json *value = presentMember(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        fail(key, "must be a text");
    return QString::fromStdString(value->get<std::string>());
}

QString requiredText(const Json &object, std::string_view key)
{
    auto text = optionalText(object, key);
    if (!text)
        fail(key, "is required");
    return *text;
}
}  // namespace

P2pPeer P2pPeer::fromJson(const Json &object)
{
    P2pPeer peer;
    if (const Json *sid = presentMember(object, "sid"))
        jsonText(*sid);
    peer.name = optionalText(object, "name").value_or(QString());
    peer.platform = optionalText(object, "platform").value_or(QString());
    peer.syncDeviceId = requiredText(object, "sync_device_id");
    // Read for the kind check alone: a number as "fingerprint" throws, although neither this nor
    // the next member is stored.
    optionalText(object, "fingerprint");
    optionalText(object, "last_seen_at");  // a time, not kept
    return peer;
}

P2pRelay P2pRelay::fromJson(const Json &object)
{
    return P2pRelay{requiredText(object, "url"), requiredText(object, "device_id"), requiredText(object, "token")};
}

QString P2pRelay::toString() const
{
    return QStringLiteral("P2pRelay(url: %1, deviceId: %2, token: <redacted>)").arg(url, deviceId);
}

P2pRoster P2pRoster::fromJson(const Json &data)
{
    P2pRoster roster;
    const std::optional<bool> enabled = boolIfBool(data, "enabled");
    // Leaving here means that a malformed "infra" or "peers" cannot throw while the feature is
    // off.
    if (!enabled || !*enabled)
        return roster;

    const Json *infra = presentMember(data, "infra");
    if (infra && !infra->is_object())
        fail("infra", "must be an object");
    if (infra) {
        if (const Json *relay = presentMember(*infra, "relay"); relay && relay->is_object())
            roster.relay = P2pRelay::fromJson(*relay);
    }
    // With "enabled" true but no relay object the roster stays disabled, yet selfSid and peers are
    // still filled in below.
    roster.enabled = roster.relay.has_value();
    if (const Json *sid = presentMember(data, "self_sid"))
        roster.selfSid = jsonText(*sid);
    if (const Json *peers = presentMember(data, "peers")) {
        if (!peers->is_array())
            fail("peers", "must be a list");
        for (const auto &item : *peers) {
            // An entry that is no object is skipped, but an object without "sync_device_id" fails
            // the whole roster.
            if (item.is_object())
                roster.peers.append(P2pPeer::fromJson(item));
        }
    }
    return roster;
}

QString P2pRoster::toString() const
{
    return QStringLiteral("P2pRoster(enabled: %1, selfSid: %2, peers: %3, relay: %4)")
        .arg(enabled ? QStringLiteral("true") : QStringLiteral("false"), selfSid.value_or(QStringLiteral("null")),
             QString::number(peers.size()), relay ? relay->toString() : QStringLiteral("null"));
}

}  // namespace ostrel::api
