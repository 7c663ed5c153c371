/*
 * Builds an Xray client configuration from a server link and masks the credentials in such a
 * configuration. The link is parsed once, outbound() picks the protocol and stream settings by its
 * kind, and the result is wrapped with a local SOCKS inbound and a direct outbound. Masking works
 * on the JSON text alone and finds credentials by member name, so it depends on the names that
 * outbound() writes. The ordered JSON type keeps members in the order they are added, which makes
 * the printed text stable.
 */
#include "features/vpn/application/xray_share_link.h"

#include "features/vpn/application/desktop_vpn_bridge.h"
#include "vpn_errors.h"
#include "vpn_uri.h"

#include <nlohmann/json.hpp>

namespace ostrel::vpn {

namespace {

using OJson = nlohmann::ordered_json;

// nlohmann's dump() throws on text that is not valid UTF-8, so each QString is converted here
// before it goes in.
std::string utf8(const QString &text)
{
    return text.toStdString();
}

// Adds a member only when the value is present, so that the result has no nulls.
void putIf(OJson &object, const char *key, const std::optional<QString> &value)
{
    if (value)
        object[key] = utf8(*value);
}

OJson tlsSettings(const VpnProfile &profile)
{
    OJson tls = OJson::object();
    putIf(tls, "serverName", profile.sni);
    if (profile.alpn) {
        OJson alpn = OJson::array();
        for (const QString &item : *profile.alpn)
            alpn.push_back(utf8(item));
        tls["alpn"] = alpn;
    }
    // Written only when true; a link that says nothing about it gives no "allowInsecure" member at
    // all.
    if (profile.skipCertVerify.value_or(false))
        tls["allowInsecure"] = true;
    tls["fingerprint"] = "chrome";
    return tls;
}

OJson wsSettings(const VpnProfile &profile)
{
    // The Host header falls back from the transport host to the SNI, then to the server's address.
    // Only an absent value falls through: one that is present but empty is used as it is.
    const QString host = profile.transportHost.value_or(profile.sni.value_or(profile.host));
    return OJson{{"path", utf8(profile.transportPath.value_or(QStringLiteral("/")))}, {"headers", {{"Host", utf8(host)}}}};
}

OJson vnext(const VpnProfile &profile, OJson user)
{
    // array() is spelled out because nlohmann reads a brace list of name and value pairs as an
    // object, while the core expects lists here, even for one server and one user.
    return OJson{{"vnext", OJson::array({OJson{{"address", utf8(profile.host)}, {"port", profile.port}, {"users", OJson::array({user})}}})}};
}

OJson outbound(const ParsedVpnUri &parsed)
{
    const VpnProfile &profile = parsed.profile;
    OJson out{{"tag", "proxy"}};
    OJson stream = OJson::object();
    // An empty value is refused like a missing one, so a link without a user id fails with "the
    // link has no user id" instead of giving a configuration the server would reject.
    const auto requireField = [](const std::optional<QString> &value, const char *name) {
        if (!value || value->isEmpty())
            throw FormatError(QStringLiteral("xray config: the link has no %1").arg(QLatin1String(name)));
        return utf8(*value);
    };
    switch (parsed.kind) {
    case VpnProtocolKind::vmessWs:
    case VpnProtocolKind::vmessGrpc: {
        out["protocol"] = "vmess";
        out["settings"] = vnext(profile, OJson{{"id", requireField(profile.uuid, "user id")}, {"alterId", 0}, {"security", "auto"}});
        if (parsed.kind == VpnProtocolKind::vmessWs) {
            stream["network"] = "ws";
            stream["wsSettings"] = wsSettings(profile);
        } else {
            stream["network"] = "grpc";
            stream["grpcSettings"] = OJson{{"serviceName", utf8(profile.transportPath.value_or(QString()))}};
        }
        // Without TLS the stream carries only its network settings and no "security" member.
        if (!profile.tlsDisabled) {
            stream["security"] = "tls";
            stream["tlsSettings"] = tlsSettings(profile);
        }
        break;
    }
    case VpnProtocolKind::vless: {
        out["protocol"] = "vless";
        OJson user{{"id", requireField(profile.uuid, "user id")}, {"encryption", "none"}};
        putIf(user, "flow", profile.flow);
        out["settings"] = vnext(profile, user);
        stream["network"] = "tcp";
        // A vless server always speaks TLS; with a public key it is REALITY.
        if (profile.publicKey) {
            // The presence of the public key alone decides for REALITY. ALPN and "allowInsecure"
            // are not carried over in this branch.
            OJson reality{{"publicKey", utf8(*profile.publicKey)}, {"fingerprint", "chrome"}};
            putIf(reality, "serverName", profile.sni);
            putIf(reality, "shortId", profile.shortId);
            stream["security"] = "reality";
            stream["realitySettings"] = reality;
        } else {
            stream["security"] = "tls";
            stream["tlsSettings"] = tlsSettings(profile);
        }
        break;
    }
    case VpnProtocolKind::shadowsocks:
        out["protocol"] = "shadowsocks";
        out["settings"] = OJson{{"servers", OJson::array({OJson{{"address", utf8(profile.host)},
                                                              {"port", profile.port},
                                                              {"method", requireField(profile.cipher, "cipher")},
                                                              {"password", requireField(profile.password, "password")}}})}};
        break;
    case VpnProtocolKind::wireguard: {
        const QMap<QString, QString> conf = parseWireGuardConf(profile.wireGuardConf.value_or(QString()));
        OJson addresses = OJson::array();
        // Blank parts are dropped: "a, , b" gives the two entries "a" and "b", and a missing
        // Address gives an empty list.
        for (const QString &part : conf.value(QStringLiteral("Address")).split(u',')) {
            if (!part.trimmed().isEmpty())
                addresses.push_back(utf8(part.trimmed()));
        }
        OJson peer{{"publicKey", utf8(conf.value(QStringLiteral("PublicKey")))},
                   {"endpoint", utf8(QStringLiteral("%1:%2").arg(profile.host).arg(profile.port))},
                   {"keepAlive", 25}};
        // Tested with contains() because value() gives empty text for a missing entry, and that
        // would write an empty key instead of leaving the member out.
        if (conf.contains(QStringLiteral("PresharedKey")))
            peer["preSharedKey"] = utf8(conf.value(QStringLiteral("PresharedKey")));
        // toInt() reports failure for a missing entry as well as for text that is no number:
        // "1420" gives 1420, while "auto" or no MTU gives 1280.
        bool mtuOk = false;
        const int mtu = conf.value(QStringLiteral("MTU")).toInt(&mtuOk);
        out["protocol"] = "wireguard";
        out["settings"] = OJson{{"secretKey", utf8(conf.value(QStringLiteral("PrivateKey")))},
                                {"address", addresses},
                                {"peers", OJson::array({peer})},
                                {"mtu", mtuOk ? mtu : 1280}};
        break;
    }
    // Named instead of left to a default, so that a compiler can warn when a new kind is added
    // without a case here.
    case VpnProtocolKind::hysteria2:
    case VpnProtocolKind::ikev2:
        throw FormatError(QStringLiteral("xray config: unsupported kind ") + vpnProtocolKindText(parsed.kind));
    }
    // Shadowsocks and WireGuard leave the stream empty, so they get no "streamSettings".
    if (!stream.empty())
        out["streamSettings"] = stream;
    return out;
}

// These are the secret members outbound() writes: "id" for vmess and vless, "password" for
// shadowsocks, the other two for WireGuard. The match is exact, so a new secret member there has
// to be added here too. Public keys and short ids stay readable.
bool isCredentialKey(const std::string &key)
{
    return key == "id" || key == "password" || key == "secretKey" || key == "preSharedKey";
}

// Works in place and goes down through objects and arrays, so the depth at which a protocol keeps
// its secret does not matter.
void redactIn(OJson &value)
{
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (it->is_string() && isCredentialKey(it.key()))
                *it = redactedSecret(QString::fromStdString(it->get<std::string>())).toStdString();
            else
                redactIn(*it);
        }
    } else if (value.is_array()) {
        for (OJson &item : value)
            redactIn(item);
    }
}

}  // namespace

QString xrayClientConfigFromLink(const QString &link)
{
    const ParsedVpnUri parsed = parseVpnUri(link);
    // There is no routing section, and Xray then sends traffic to the first outbound. "proxy" must
    // therefore stay ahead of "direct".
    const OJson config{
        {"log", {{"loglevel", "warning"}}},
        {"inbounds",
         OJson::array({OJson{{"tag", "socks"}, {"listen", "127.0.0.1"}, {"port", 10808}, {"protocol", "socks"}, {"settings", {{"udp", true}}}}})},
        {"outbounds", OJson::array({outbound(parsed), OJson{{"tag", "direct"}, {"protocol", "freedom"}}})}};
    return QString::fromStdString(config.dump(2));
}

QString redactedSecret(const QString &secret)
{
    if (secret.isEmpty())
        return secret;
    // A 36-character user id shows 8 characters and hides 28. At 24 characters nothing is shown,
    // since 8 visible ones would be a third of the secret.
    if (secret.size() < 25)
        return QStringLiteral("\u2026");
    return secret.left(4) + QStringLiteral("\u2026") + secret.right(4);
}

QString redactXrayCredentials(const QString &configJson)
{
    // Text that is not JSON throws nlohmann's parse_error. Members keep their order, so the masked
    // text can be compared with the original, though it is always indented anew.
    OJson config = OJson::parse(configJson.toStdString());
    redactIn(config);
    return QString::fromStdString(config.dump(2));
}

}  // namespace ostrel::vpn
