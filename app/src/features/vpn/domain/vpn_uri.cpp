/*
 * Turns a server link into a ParsedVpnUri or throws FormatError. parseVpnUri trims the text and
 * picks a parser by the scheme prefix; the parser checks what it needs, fills a profile and keeps
 * the trimmed link as rawUri. vmess links are base64 text holding a JSON object and share
 * vmessObject with VmessConfig::parse, while the other schemes go through splitUri and read query
 * parameters. The link_values readers answer nullopt for absent or unreadable values, which leaves
 * the caller to choose between a default and an unset field. Nothing is remembered from one call
 * to the next.
 */
#include "vpn_uri.h"

#include "uri_parts.h"

#include <util/redact.h>

#include <QByteArray>
#include <QStringDecoder>

#include <nlohmann/json.hpp>

namespace ostrel::vpn {

using api::redactUri;

namespace {

// Carries its own blanks, so toString adds none around it.
const QString kMiddleDot = QStringLiteral(" \u00b7 ");

// Folds an empty value into an absent one, so callers have a single test for both and an empty
// parameter leaves the profile field unset.
std::optional<QString> nonEmpty(const std::optional<QString> &value)
{
    if (!value || value->isEmpty())
        return std::nullopt;
    return value;
}

// Base64 in the standard or the URL-safe alphabet, padded with "=" to a multiple of 4, then
// strict UTF-8. The reason in `error` when it fails.
std::optional<QString> decodeBase64Text(const QString &text, QString *error)
{
    // Links often come without padding. A payload of 10 characters gets two "=" to reach 12; a
    // length that is already a multiple of 4 stays as it is, and so does empty text, which decodes
    // to empty text without an error.
    QString padded = text;
    while (padded.size() % 4 != 0)
        padded.append(u'=');
    QByteArray ascii;
    ascii.reserve(padded.size());
    for (const QChar c : padded) {
        // Has to come before the narrowing to char below, which drops the high byte and could turn
        // a foreign character into a valid base64 one: U+0141 would become 0x41, the letter "A".
        if (c.unicode() > 0x7f) {
            *error = QStringLiteral("invalid base64 character");
            return std::nullopt;
        }
        char b = char(c.unicode());
        // Mapping the two URL-safe characters onto the standard ones lets a single decoder call
        // read both alphabets, even mixed in one payload.
        if (b == '-')
            b = '+';
        else if (b == '_')
            b = '/';
        ascii.append(b);
    }
    // With this flag a stray character fails the decode. Without it Qt skips characters it does
    // not know and would hand back altered bytes as if they were good.
    const auto decoded = QByteArray::fromBase64Encoding(ascii, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        *error = QStringLiteral("invalid base64 data");
        return std::nullopt;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() returns a lazy object and the conversion runs when it is assigned to a QString, so
    // the type must be spelled out here and hasError() asked afterwards. Bad bytes do not stop the
    // decoder, which puts replacement characters in their place; the check below is what refuses
    // them.
    QString out = decoder.decode(*decoded);
    if (decoder.hasError()) {
        *error = QStringLiteral("invalid UTF-8 data");
        return std::nullopt;
    }
    return out;
}

// A member's text form; none when absent or null.
std::optional<QString> memberText(const nlohmann::json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    // A string is returned bare, as dump() below would add quotes and escapes to it.
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    // 17 significant digits are enough to tell any two doubles apart. A whole number prints
    // without a point and gets ".0" added, so 443.0 becomes "443.0", which decimalOrZero reads as
    // 0, whereas the integer 443 goes through dump() and stays "443".
    if (it->is_number_float()) {
        const double value = it->get<double>();
        QString text = QString::number(value, 'g', 17);
        if (!text.contains(u'.') && !text.contains(u'e'))
            text += QStringLiteral(".0");
        return text;
    }
    // Integers, booleans and nested values take their JSON spelling, such as "443" or "true".
    return QString::fromStdString(it->dump());
}

// Text that is not a whole decimal integer, or does not fit an int, counts as 0 and raises no
// error: "443" gives 443, while "443a", "" and "3000000000" give 0.
int decimalOrZero(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

// The vmess object behind a link; throws FormatError with the given texts.
nlohmann::json vmessObject(const QString &payload, const QString &base64Failure, const QString &jsonFailure,
                           bool withReasons)
{
    // Filled by decodeBase64Text when it fails; it reaches the message only if the caller asked
    // for reasons.
    QString reason;
    const auto text = decodeBase64Text(payload, &reason);
    if (!text)
        throw FormatError(base64Failure + (withReasons ? reason : QString()));
    nlohmann::json object;
    try {
        // An empty payload gets this far as empty text and is refused here, because empty text is
        // not valid JSON.
        object = nlohmann::json::parse(text->toStdString());
    } catch (const nlohmann::json::exception &e) {
        // The parser's own text can quote the input it stopped at. parseVmess passes withReasons
        // as false, and the promise in the header that parseVpnUri's messages hold no secret rests
        // on that.
        throw FormatError(jsonFailure + (withReasons ? QString::fromUtf8(e.what()) : QString()));
    }
    // A bare number or an array is valid JSON too. Refusing it here means both callers can look up
    // members without checking the type again.
    if (!object.is_object())
        throw FormatError(jsonFailure + (withReasons ? QStringLiteral("not a JSON object") : QString()));
    return object;
}

// After decoding, only the net and tls words can refuse the link. A missing add or id is passed on
// as empty text and a missing port as 0.
ParsedVpnUri parseVmess(const QString &link)
{
    const QString payload = link.mid(int(QStringLiteral("vmess://").size()));
    const nlohmann::json object = vmessObject(payload, QStringLiteral("vmess URI malformed: ") + redactUri(QStringLiteral("vmess"), QStringLiteral("base64")),
                                              QStringLiteral("vmess URI malformed: ") + redactUri(QStringLiteral("vmess"), QStringLiteral("json")),
                                              false);
    // The fallback stands in for an absent or null member only. A member that is present but empty
    // stays empty.
    const auto text = [&object](const char *key, const QString &fallback = {}) {
        return memberText(object, key).value_or(fallback);
    };
    const QString add = text("add");
    const int port = decimalOrZero(text("port", QStringLiteral("0")));
    const QString id = text("id");
    // An absent net counts as tcp, which the check below refuses, so a link has to name ws or
    // grpc, in lower case, to be accepted.
    const QString net = text("net", QStringLiteral("tcp"));
    const QString tls = text("tls");
    const QString sni = text("sni");
    const QString ps = text("ps");
    const QString path = text("path");
    const QString host = text("host");

    ParsedVpnUri parsed;
    if (net == QLatin1String("ws"))
        parsed.kind = VpnProtocolKind::vmessWs;
    else if (net == QLatin1String("grpc"))
        parsed.kind = VpnProtocolKind::vmessGrpc;
    else
        throw FormatError(QStringLiteral("Unsupported VMess transport \"") + net
                          + QStringLiteral("\" \u2014 only ws and grpc are wired in the iOS provider; rebuild the link with "
                                           "net=ws or net=grpc, or wait for the tcp/h2/kcp/quic transports to land."));
    // An unknown tls word is refused rather than read as plaintext, so a link that asks for some
    // other security is not dialled without any.
    bool withTls = false;
    if (tls == QLatin1String("tls"))
        withTls = true;
    else if (!tls.isEmpty() && tls != QLatin1String("none"))
        throw FormatError(QStringLiteral("Unsupported VMess security (tls=\"") + tls
                          + QStringLiteral("\") \u2014 use tls=tls, or leave it empty / none for plaintext."));

    VpnProfile &profile = parsed.profile;
    profile.host = add;
    profile.port = port;
    profile.uuid = id;
    // Both transports put their path member in the same field; when it is empty the field keeps
    // its default.
    if (!path.isEmpty())
        profile.transportPath = path;
    if (!host.isEmpty())
        profile.transportHost = host;
    if (withTls) {
        // The first non-empty one of sni, host and add wins. With sni empty, host "h" and add "a",
        // the result is "h", since a link that fronts its server with another name gives that name
        // in host.
        profile.sni = !sni.isEmpty() ? sni : !host.isEmpty() ? host : add;
        // gRPC runs over HTTP/2, so h2 is the one protocol offered in the handshake. For WebSocket
        // the list keeps its default.
        if (parsed.kind == VpnProtocolKind::vmessGrpc)
            profile.alpn = QStringList{QStringLiteral("h2")};
    } else {
        // An sni in a plaintext link is ignored, as there is no handshake to send it in.
        profile.tlsDisabled = true;
    }
    parsed.remark = ps;
    parsed.rawUri = link;
    return parsed;
}

// A port of 0 counts as no port, so both cases get the protocol's default from the caller.
int portOr(const UriParts &parts, int fallback)
{
    return parts.port && *parts.port != 0 ? *parts.port : fallback;
}

// The checks run before any field is filled: user info, transport, security word, then the REALITY
// key. An absent type means tcp and an absent security means tls, and both words are compared in
// lower case.
ParsedVpnUri parseVless(const QString &link)
{
    const auto parts = splitUri(link);
    // The user info is the credential, so redactUri is given the scheme alone and no part of the
    // link.
    if (!parts || !parts->userInfo || parts->userInfo->isEmpty())
        throw FormatError(QStringLiteral("vless URI malformed: ") + redactUri(QStringLiteral("vless")));
    const QString type = parts->queryValue(QStringLiteral("type")).value_or(QStringLiteral("tcp")).toLower();
    // Needs to stand before the general transport check, which would otherwise catch these two
    // words and give its less specific message.
    if (type == QLatin1String("xhttp") || type == QLatin1String("splithttp"))
        throw FormatError(QStringLiteral("VLESS \"xhttp\" transport is not supported. Use a REALITY server over TCP "
                                         "(flow=xtls-rprx-vision)."));
    if (type != QLatin1String("tcp"))
        throw FormatError(QStringLiteral("Unsupported VLESS transport \"type=") + type
                          + QStringLiteral("\" \u2014 use type=tcp (REALITY + Vision)."));
    const QString security = parts->queryValue(QStringLiteral("security")).value_or(QStringLiteral("tls")).toLower();
    if (security != QLatin1String("tls") && security != QLatin1String("reality"))
        throw FormatError(QStringLiteral("Unsupported VLESS security \"security=") + security
                          + QStringLiteral("\" \u2014 use security=tls (standard TLS) or security=reality (XTLS Vision)."));
    // An empty pbk counts as missing, so a REALITY link with "pbk=" is refused as well.
    const auto pbk = nonEmpty(parts->queryValue(QStringLiteral("pbk")));
    if (security == QLatin1String("reality") && !pbk)
        throw FormatError(QStringLiteral("VLESS REALITY link is missing the required public-key (pbk) \u2014 connect would "
                                         "silently dial plain TLS instead of REALITY."));

    ParsedVpnUri parsed;
    parsed.kind = VpnProtocolKind::vless;
    VpnProfile &profile = parsed.profile;
    profile.host = parts->host;
    profile.port = portOr(*parts, 443);
    profile.uuid = *parts->userInfo;
    profile.flow = nonEmpty(parts->queryValue(QStringLiteral("flow")));
    // Without an sni parameter the server's own host is used. parseHysteria2 differs here and
    // leaves the field unset.
    profile.sni = parts->queryValue(QStringLiteral("sni")).value_or(parts->host);
    // Entries are trimmed but empty ones are kept, unlike in parseCsvOrNull: "h2, http/1.1" gives
    // "h2" and "http/1.1". Without the parameter the field keeps its default.
    if (const auto alpn = parts->queryValue(QStringLiteral("alpn"))) {
        QStringList entries;
        for (const QString &entry : alpn->split(u','))
            entries.append(entry.trimmed());
        profile.alpn = entries;
    }
    // The security word has no field of its own in the profile. What remains of the choice there
    // is the public key and the short id.
    profile.publicKey = pbk;
    profile.shortId = nonEmpty(parts->queryValue(QStringLiteral("sid")));
    parsed.remark = link_values::decodeFragment(parts->fragment);
    parsed.rawUri = link;
    return parsed;
}

// Writes the tunnel settings as a WireGuard conf text, with host and port also set as fields of
// their own. The keys and the address go into the text alone, so a new link parameter takes effect
// only once a line is added for it below.
ParsedVpnUri parseWireGuard(const QString &link)
{
    const auto parts = splitUri(link);
    if (!parts || !parts->userInfo || parts->userInfo->isEmpty() || parts->host.isEmpty())
        throw FormatError(QStringLiteral("wireguard URI malformed: ") + redactUri(QStringLiteral("wireguard")));
    // The key is base64, whose "+", "/" and "=" are percent-encoded in links such as those of
    // byoWireguardUri. If decoding fails, the user info is used as it stands.
    const QString privateKey = percentDecode(*parts->userInfo).value_or(*parts->userInfo);
    const auto publicKey =
        nonEmpty(parts->firstPresent({QStringLiteral("publickey"), QStringLiteral("public_key"), QStringLiteral("pbk")}));
    const auto address = nonEmpty(parts->firstPresent({QStringLiteral("address"), QStringLiteral("ip")}));
    if (!publicKey || !address)
        throw FormatError(QStringLiteral("WireGuard link needs publickey and address parameters."));
    const int port = portOr(*parts, 51820);
    // An absent or unreadable mtu gives 1280, the smallest MTU that IPv6 permits on a link; "1420"
    // is taken as given.
    const int mtu = link_values::parseIntOrNull(parts->queryValue(QStringLiteral("mtu"))).value_or(1280);
    const auto presharedKey = nonEmpty(parts->firstPresent({QStringLiteral("presharedkey"), QStringLiteral("psk")}));
    // A colon in the host means an IPv6 literal. It needs brackets in the Endpoint line, or the
    // port could not be told from the last group of the address. profile.host below keeps the form
    // without the added brackets.
    const QString endpointHost = parts->host.contains(u':') ? u'[' + parts->host + u']' : parts->host;

    QString conf;
    conf += QStringLiteral("[Interface]\n");
    conf += QStringLiteral("PrivateKey = ") + privateKey + u'\n';
    conf += QStringLiteral("Address = ") + *address + u'\n';
    conf += QStringLiteral("MTU = ") + QString::number(mtu) + u'\n';
    // Position decides meaning in this format: the keys that follow belong to the peer, so
    // interface settings must be written above this line.
    conf += QStringLiteral("[Peer]\n");
    conf += QStringLiteral("PublicKey = ") + *publicKey + u'\n';
    if (presharedKey)
        conf += QStringLiteral("PresharedKey = ") + *presharedKey + u'\n';
    conf += QStringLiteral("Endpoint = ") + endpointHost + u':' + QString::number(port) + u'\n';
    // Sends all IPv4 and IPv6 traffic into the tunnel; no parameter of the link changes that.
    conf += QStringLiteral("AllowedIPs = 0.0.0.0/0, ::/0\n");

    ParsedVpnUri parsed;
    parsed.kind = VpnProtocolKind::wireguard;
    parsed.profile.host = parts->host;
    parsed.profile.port = port;
    parsed.profile.wireGuardConf = conf;
    parsed.remark = link_values::decodeFragment(parts->fragment);
    parsed.rawUri = link;
    return parsed;
}

ParsedVpnUri parseShadowsocks(const QString &link)
{
    const auto parts = splitUri(link);
    if (!parts)
        throw FormatError(QStringLiteral("ss URI malformed: ") + redactUri(QStringLiteral("ss")));
    QString reason;
    // Absent user info is decoded as empty text, which has no colon, so it ends in the same error
    // as undecodable user info. The reason is left out of the message, which names just the part
    // that failed.
    const auto userInfo = decodeBase64Text(parts->userInfo.value_or(QString()), &reason);
    const qsizetype colon = userInfo ? userInfo->indexOf(u':') : -1;
    if (colon < 0)
        throw FormatError(QStringLiteral("ss URI malformed: ") + redactUri(QStringLiteral("ss"), QStringLiteral("userinfo")));
    // The first colon splits, so the password may hold more of them: "m:a:b" gives the method "m"
    // and the password "a:b".
    const QString method = userInfo->left(colon);
    const QString password = userInfo->mid(colon + 1);
    if (parts->host.isEmpty() || method.isEmpty() || password.isEmpty())
        throw FormatError(QStringLiteral("ss URI missing host/method/password: ") + redactUri(QStringLiteral("ss")));

    ParsedVpnUri parsed;
    parsed.kind = VpnProtocolKind::shadowsocks;
    parsed.profile.host = parts->host;
    parsed.profile.port = portOr(*parts, 443);
    parsed.profile.cipher = method;
    parsed.profile.password = password;
    parsed.remark = link_values::decodeFragment(parts->fragment);
    parsed.rawUri = link;
    return parsed;
}

ParsedVpnUri parseHysteria2(const QString &link)
{
    QString readable = link;
    if (readable.startsWith(QLatin1String("hy2://")))
        readable = QStringLiteral("hysteria2://") + readable.mid(6);
    const auto parts = splitUri(readable);
    if (!parts || !parts->userInfo || parts->userInfo->isEmpty())
        throw FormatError(QStringLiteral("hysteria2 URI malformed: ") + redactUri(QStringLiteral("hysteria2")));

    ParsedVpnUri parsed;
    parsed.kind = VpnProtocolKind::hysteria2;
    VpnProfile &profile = parsed.profile;
    profile.host = parts->host;
    profile.port = portOr(*parts, 443);
    profile.hysteriaPassword = percentDecode(*parts->userInfo).value_or(*parts->userInfo);
    profile.hysteriaObfsType = nonEmpty(parts->queryValue(QStringLiteral("obfs")));
    profile.hysteriaObfsPassword = nonEmpty(parts->queryValue(QStringLiteral("obfs-password")));
    // A rate that is absent or not a whole number stays unset rather than becoming 0.
    profile.hysteriaUpMbps = link_values::parseIntOrNull(parts->queryValue(QStringLiteral("upmbps")));
    profile.hysteriaDownMbps = link_values::parseIntOrNull(parts->queryValue(QStringLiteral("downmbps")));
    profile.hysteriaPorts = nonEmpty(parts->firstPresent({QStringLiteral("ports"), QStringLiteral("mport")}));
    // Stays unset when no spelling is present or the word is not recognised, so the profile can
    // tell "not said" from an explicit no.
    profile.skipCertVerify = link_values::parseBoolOrNull(parts->firstPresent(
        {QStringLiteral("skip-cert-verify"), QStringLiteral("allowInsecure"), QStringLiteral("insecure")}));
    profile.sni = nonEmpty(parts->queryValue(QStringLiteral("sni")));
    profile.alpn = link_values::parseCsvOrNull(parts->queryValue(QStringLiteral("alpn")));
    parsed.remark = link_values::decodeFragment(parts->fragment);
    parsed.rawUri = link;
    return parsed;
}

}  // namespace

QString vpnProtocolKindText(VpnProtocolKind kind)
{
    // There is no default label, which lets compilers that check switches over enums point out a
    // new enumerator without a text.
    switch (kind) {
    case VpnProtocolKind::vmessGrpc: return QStringLiteral("VpnProtocolKind.vmessGrpc");
    case VpnProtocolKind::vmessWs: return QStringLiteral("VpnProtocolKind.vmessWs");
    case VpnProtocolKind::vless: return QStringLiteral("VpnProtocolKind.vless");
    case VpnProtocolKind::hysteria2: return QStringLiteral("VpnProtocolKind.hysteria2");
    case VpnProtocolKind::wireguard: return QStringLiteral("VpnProtocolKind.wireguard");
    case VpnProtocolKind::ikev2: return QStringLiteral("VpnProtocolKind.ikev2");
    case VpnProtocolKind::shadowsocks: return QStringLiteral("VpnProtocolKind.shadowsocks");
    }
    // Reached only by a value outside the enumerators.
    return {};
}

ParsedVpnUri parseVpnUri(const QString &input)
{
    const QString link = input.trimmed();
    if (link.startsWith(QLatin1String("vmess://")))
        return parseVmess(link);
    if (link.startsWith(QLatin1String("vless://")))
        return parseVless(link);
    if (link.startsWith(QLatin1String("wireguard://")) || link.startsWith(QLatin1String("wg://")))
        return parseWireGuard(link);
    if (link.startsWith(QLatin1String("ss://")))
        return parseShadowsocks(link);
    if (link.startsWith(QLatin1String("hysteria2://")) || link.startsWith(QLatin1String("hy2://")))
        return parseHysteria2(link);
    throw FormatError(QStringLiteral("Unsupported VPN URI scheme: \"") + link.left(8) + u'"');
}

// Can describe a link that parseVpnUri refuses, such as one with net set to tcp, because it judges
// no member's value.
VmessConfig VmessConfig::parse(const QString &input)
{
    const QString link = input.trimmed();
    if (!link.startsWith(QLatin1String("vmess://")))
        throw FormatError(QStringLiteral("Not a vmess URL: starts with \"") + link.left(16) + u'"');
    const nlohmann::json object = vmessObject(link.mid(8), QStringLiteral("vmess base64 decode failed: "),
                                              QStringLiteral("vmess JSON decode failed: "), true);
    VmessConfig config;
    config.ps = memberText(object, "ps").value_or(QString());
    config.add = memberText(object, "add").value_or(QString());
    config.port = decimalOrZero(memberText(object, "port").value_or(QString()));
    config.net = memberText(object, "net").value_or(QStringLiteral("tcp"));
    config.tls = memberText(object, "tls").value_or(QString());
    return config;
}

// With ps "A", add "b", port 443, net "ws" and tls "tls" this gives "VmessConfig(A · b:443 ·
// ws/tls)". An empty tls leaves the slash at the end.
QString VmessConfig::toString() const
{
    return QStringLiteral("VmessConfig(") + ps + kMiddleDot + add + u':' + QString::number(port) + kMiddleDot + net
        + u'/' + tls + u')';
}

namespace link_values {

std::optional<QStringList> parseCsvOrNull(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    QStringList entries;
    for (const QString &entry : text->split(u',')) {
        const QString trimmed = entry.trimmed();
        if (!trimmed.isEmpty())
            entries.append(trimmed);
    }
    // Text such as " , " is not empty but has no entry left after trimming, and counts as absent
    // like empty text.
    if (entries.isEmpty())
        return std::nullopt;
    return entries;
}

// The text is not trimmed, so "true" with a blank around it is not recognised.
std::optional<bool> parseBoolOrNull(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    const QString lower = text->toLower();
    if (lower == QLatin1String("1") || lower == QLatin1String("true") || lower == QLatin1String("yes"))
        return true;
    if (lower == QLatin1String("0") || lower == QLatin1String("false") || lower == QLatin1String("no"))
        return false;
    return std::nullopt;
}

// Unlike decimalOrZero, this keeps a failure apart from a real 0: "0" gives 0, while "12x" or a
// number too large for an int gives nullopt.
std::optional<int> parseIntOrNull(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    bool ok = false;
    const int value = text->toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

QString decodeFragment(const QString &fragment)
{
    if (fragment.isEmpty())
        return {};
    return percentDecode(fragment).value_or(fragment);
}

}  // namespace link_values

}  // namespace ostrel::vpn
