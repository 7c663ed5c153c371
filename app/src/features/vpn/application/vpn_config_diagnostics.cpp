/*
 * Builds diagnostic reports about the account's VPN links, in a form that names settings without
 * printing most of their values. vpnDiagnosticNode is the centre: it splits and parses one link
 * and stores the outcome, a one-line summary and any error in a node. One provider does this for
 * the configuration of each subscription, the other for the links of a single service, where it
 * also looks for a target remark. The asSafeText methods then put the stored summaries together as
 * plain text and do no parsing of their own.
 */
#include "features/vpn/application/vpn_config_diagnostics.h"

#include "features/vpn/application/vpn_account_providers.h"
#include "features/vpn/data/mobile_vpn_models.h"
#include "uri_parts.h"
#include "vpn_errors.h"

#include <ostrel/build_settings.h>

#include <QByteArray>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace ostrel::vpn {

namespace {

using OrderedJson = nlohmann::ordered_json;

// Reports presence, not content; an empty string counts as absent. Summary fields that may hold a
// secret go through this.
QString setOrDash(const std::optional<QString> &value)
{
    return value && !value->isEmpty() ? QStringLiteral("set") : QStringLiteral("-");
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// A link whose whole body is Base64 (vmess, and the older Shadowsocks form) has no host of its
// own: what stands there encodes the credentials.
bool isBase64Body(const QString &scheme, const std::optional<UriParts> &uri)
{
    // User info tells the two Shadowsocks forms apart: with it, the host part is a real host;
    // without it, the body is treated as encoded. The uri test must come before the access to
    // userInfo.
    return (scheme == QLatin1String("vmess") || scheme == QLatin1String("ss")) && uri && !uri->userInfo;
}

// A link that cannot be split and one with an empty scheme both read as "unknown".
QString schemeOf(const std::optional<UriParts> &uri)
{
    return uri && !uri->scheme.isEmpty() ? uri->scheme : QStringLiteral("unknown");
}

// The link reader may quote the start of a link it cannot place; a safe text keeps only the
// scheme of it.
QString scrubbedError(const QString &message, const QString &link)
{
    const qsizetype marker = link.indexOf(QLatin1String("://"));
    // Keeps the scheme and its three separator characters. Without a separator nothing is kept, so
    // the quoted start is replaced entirely.
    const qsizetype keep = marker < 0 ? 0 : marker + 3;
    QString text = message;
    // Goes from the longest possible quote to the shortest; the other way round, a short match
    // would leave the rest of the quote in the text. With an 8-character scheme part and a message
    // quoting 12 characters, lengths 16 to 13 miss and 12 matches. It stops before a length that
    // would match the scheme alone.
    for (qsizetype length = std::min<qsizetype>(link.size(), 16); length > keep; --length) {
        const QString quoted = link.left(length);
        if (text.contains(quoted)) {
            text.replace(quoted, link.left(keep) + QStringLiteral("<link>"));
            break;
        }
    }
    return text;
}

}  // namespace

QString diagnosticProtocolWord(VpnProtocolKind kind)
{
    switch (kind) {
    case VpnProtocolKind::vmessGrpc: return QStringLiteral("vmess_grpc");
    case VpnProtocolKind::vmessWs: return QStringLiteral("vmess_ws");
    case VpnProtocolKind::vless: return QStringLiteral("vless");
    case VpnProtocolKind::hysteria2: return QStringLiteral("hysteria2");
    case VpnProtocolKind::wireguard: return QStringLiteral("wireguard");
    case VpnProtocolKind::ikev2: return QStringLiteral("ikev2");
    case VpnProtocolKind::shadowsocks: return QStringLiteral("shadowsocks");
    }
    // Reached just for a value without a case above, so a new kind needs its own case or it shows
    // up as "unknown".
    return QStringLiteral("unknown");
}

// A missing key, an empty value and an unreadable link all give a dash. Values are printed as they
// are up to 32 characters, and 33 or more become "set", so pass keys whose short values may be
// shown, such as type, security and fp.
QString safeQueryValue(const QString &link, const QString &key)
{
    const std::optional<UriParts> uri = splitUri(link.trimmed());
    const std::optional<QString> value = uri ? uri->queryValue(key) : std::nullopt;
    if (!value || value->isEmpty())
        return QStringLiteral("-");
    return value->size() <= 32 ? *value : QStringLiteral("set");
}

// Enough to tell two ids apart without printing them: "abcdefgh" becomes an ellipsis and "efgh". A
// text of four characters or fewer comes back whole.
QString lastFour(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("none");
    if (text.size() <= 4)
        return text;
    return QStringLiteral("\u2026") + text.right(4);
}

// Makes remarks comparable despite case and spacing: "  DE   Node 1 " becomes "de node 1".
// Trimming first keeps a blank from remaining at either end.
QString normalizeRemark(const QString &text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.trimmed().toLower().replace(blanks, QStringLiteral(" "));
}

bool vpnRemarkMatchesTarget(const QString &remark, const QString &target)
{
    const QString mine = normalizeRemark(remark);
    const QString wanted = normalizeRemark(target);
    // Each string contains the empty one, so without this check a node with no remark would match
    // whatever the target is.
    if (mine.isEmpty())
        return false;
    // Containment counts in both directions: target "de 1" matches remark "DE 1 fast", and target
    // "de 1 fast" matches remark "DE 1". An empty target therefore matches any remark that is not
    // empty.
    return mine == wanted || mine.contains(wanted) || wanted.contains(mine);
}

// Gives one line of space-separated name=value fields in a fixed order. The first six are present
// for each link; the rest follow when the link was parsed.
QString vpnRemoteNodeSummary(const QString &link, const std::optional<ParsedVpnUri> &parsed)
{
    const std::optional<UriParts> uri = splitUri(link.trimmed());
    const QString scheme = schemeOf(uri);
    const bool base64Body = isBase64Body(scheme, uri);
    QString host = QStringLiteral("-");
    QString port = QStringLiteral("-");
    // The parsed profile comes first, as it has the real host even when the link encodes its whole
    // body. An unparsed link falls back on its split parts, except that an encoded body keeps the
    // dashes, because its host part would reveal credentials.
    if (parsed) {
        host = parsed->profile.host;
        port = QString::number(parsed->profile.port);
    } else if (uri && !base64Body) {
        if (!uri->host.isEmpty())
            host = uri->host;
        // Port 0 is treated the same as no port.
        if (uri->port.value_or(0) != 0)
            port = QString::number(*uri->port);
    }
    QStringList keys;
    if (uri) {
        // Just the names of the parameters are collected, not their values, and a repeated name is
        // listed once.
        for (const auto &[key, value] : uri->query) {
            if (!keys.contains(key))
                keys.append(key);
        }
    }
    // Sorted, so links with the same parameters in a different order give the same field.
    keys.sort();
    QStringList fields{
        QStringLiteral("scheme=") + scheme,
        QStringLiteral("host=") + host,
        QStringLiteral("port=") + port,
        QStringLiteral("userinfo=") + (uri && uri->userInfo ? QStringLiteral("yes") : QStringLiteral("no")),
        QStringLiteral("fragment=") + (uri && !uri->fragment.isEmpty() ? QStringLiteral("yes") : QStringLiteral("no")),
        QStringLiteral("query_keys=") + (keys.isEmpty() ? QStringLiteral("-") : keys.join(u',')),
    };
    if (parsed) {
        const VpnProfile &p = parsed->profile;
        // Kind, port, ALPN and the certificate flag appear with their values, and type, security
        // and fp through safeQueryValue. The others are reduced to "set" or a dash; give a new
        // field that can hold a key or password the same treatment.
        fields << QStringLiteral("parse=OK") << QStringLiteral("kind=") + diagnosticProtocolWord(parsed->kind)
               << QStringLiteral("type=") + safeQueryValue(link, QStringLiteral("type"))
               << QStringLiteral("security=") + safeQueryValue(link, QStringLiteral("security"))
               << QStringLiteral("fp=") + safeQueryValue(link, QStringLiteral("fp"))
               << QStringLiteral("profile_host=") + (p.host.isEmpty() ? QStringLiteral("-") : QStringLiteral("set"))
               << QStringLiteral("profile_port=") + QString::number(p.port)
               << QStringLiteral("sni=") + setOrDash(p.sni)
               << QStringLiteral("alpn=") + (p.alpn && !p.alpn->isEmpty() ? p.alpn->join(u',') : QStringLiteral("-"))
               << QStringLiteral("transport_path=") + setOrDash(p.transportPath)
               << QStringLiteral("transport_host=") + setOrDash(p.transportHost)
               << QStringLiteral("cipher=") + setOrDash(p.cipher) << QStringLiteral("flow=") + setOrDash(p.flow)
               << QStringLiteral("reality_pbk=") + setOrDash(p.publicKey)
               << QStringLiteral("reality_sid=") + setOrDash(p.shortId)
               << QStringLiteral("hy2_obfs=") + setOrDash(p.hysteriaObfsType)
               << QStringLiteral("hy2_obfs_password=") + setOrDash(p.hysteriaObfsPassword)
               << QStringLiteral("hy2_ports=") + setOrDash(p.hysteriaPorts)
               << QStringLiteral("skip_cert_verify=") + (p.skipCertVerify ? boolText(*p.skipCertVerify) : QStringLiteral("-"));
    }
    return fields.join(u' ');
}

// Gives the readable body of a vmess link with its id shortened, or none when the link has another
// scheme or any decoding step fails.
std::optional<QString> decodeVmessJson(const QString &link)
{
    const QString trimmed = link.trimmed();
    if (!trimmed.startsWith(QLatin1String("vmess://")))
        return std::nullopt;
    // Skips the 8 characters of the scheme prefix checked above.
    QString payload = trimmed.mid(8);
    // Accepts the URL form of Base64 by mapping its two special characters to the standard ones,
    // then restores dropped padding: a payload of 10 characters gets two equals signs.
    payload.replace(u'-', u'+').replace(u'_', u'/');
    while (payload.size() % 4 != 0)
        payload.append(u'=');
    // The abort option makes a stray character a failure; by default Qt skips it and decodes the
    // remainder.
    const auto bytes = QByteArray::fromBase64Encoding(payload.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes)
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Converting to QString does the actual decoding, so hasError has a meaning only after this
    // line. Without that check, invalid UTF-8 would pass as replacement characters.
    const QString text = utf8.decode(*bytes);
    if (utf8.hasError())
        return std::nullopt;
    // The false argument turns parse exceptions off, so bad input gives a discarded value. The
    // ordered JSON type keeps the fields in the order of the link.
    OrderedJson value = OrderedJson::parse(text.toStdString(), nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    // Valid JSON that is not an object has no id field to shorten, so the text is returned
    // unchanged.
    if (!value.is_object())
        return text;
    // An id that is not a string, such as a number, is first written out as JSON text. Either way
    // the field ends up as a string with at most the last four characters and an ellipsis.
    if (const auto id = value.find("id"); id != value.end()) {
        const QString whole = id->is_string() ? QString::fromStdString(id->get<std::string>()) : QString::fromStdString(id->dump());
        *id = lastFour(whole).toStdString();
    }
    return QString::fromStdString(value.dump(2));
}

// A link that cannot be parsed still gives a node, with error set; that field is what the counts
// and the report text use to tell a failure. Exceptions other than FormatError go on to the
// caller.
VpnConfigDiagnosticNode vpnDiagnosticNode(int index, const QString &link, bool fragmentRemark)
{
    VpnConfigDiagnosticNode node;
    node.index = index;
    // The complete link, credentials included. Neither asSafeText prints this field, and it must
    // stay out of the summary.
    node.raw = link;
    const QString trimmed = link.trimmed();
    const std::optional<UriParts> uri = splitUri(trimmed);
    node.scheme = schemeOf(uri);
    try {
        const ParsedVpnUri parsed = parseVpnUri(link);
        node.remark = parsed.remark;
        node.host = parsed.profile.host;
        node.port = parsed.profile.port;
        node.protocol = diagnosticProtocolWord(parsed.kind);
        node.summary = vpnRemoteNodeSummary(link, parsed);
    } catch (const FormatError &e) {
        // When asked for, the link's fragment stands in for the remark, so a node that fails to
        // parse can still be matched to the target by name.
        node.remark = fragmentRemark && uri ? uri->fragment : QString();
        // The same rule as in the summary: the host part of an encoded body is left empty here,
        // which also keeps it out of label().
        node.host = uri && !isBase64Body(node.scheme, uri) ? uri->host : QString();
        node.port = uri ? uri->port.value_or(0) : 0;
        node.summary = vpnRemoteNodeSummary(link, std::nullopt);
        node.error = scrubbedError(e.message(), trimmed);
    }
    return node;
}

// Picks the most telling name available: the remark, then scheme with host and port, then scheme
// and position, as in "vless node 3".
QString VpnConfigDiagnosticNode::label() const
{
    if (!remark.isEmpty())
        return remark;
    if (!host.isEmpty() && port > 0)
        return scheme + u' ' + host + u':' + QString::number(port);
    return scheme + QStringLiteral(" node ") + QString::number(index);
}

int VpnConfigDiagnosticsReport::totalNodes() const
{
    int total = 0;
    for (const auto &subscription : subscriptions)
        total += int(subscription.nodes.size());
    return total;
}

// Counts nodes with an error. A subscription whose configuration could not be fetched has no
// nodes, so it adds nothing here or to totalNodes; its own error field tells of it.
int VpnConfigDiagnosticsReport::parseFailures() const
{
    int failures = 0;
    for (const auto &subscription : subscriptions)
        failures += int(std::count_if(subscription.nodes.begin(), subscription.nodes.end(),
                                      [](const VpnConfigDiagnosticNode &node) { return node.error.has_value(); }));
    return failures;
}

// One line per subscription, followed by an indented line per node. The subscription id is cut to
// its last four characters, while its name is printed in full. A dash marks a value that was not
// received, and "fetch=" holds either OK or the error.
QString VpnConfigDiagnosticsReport::asSafeText() const
{
    if (subscriptions.isEmpty())
        return QStringLiteral("No VPN subscriptions returned.");
    QStringList lines;
    for (const auto &s : subscriptions) {
        lines.append(QStringLiteral("sub=") + lastFour(s.subId) + QStringLiteral(" name=") + s.name.value_or(QStringLiteral("-"))
                     + QStringLiteral(" sub_enabled=") + boolText(s.enabled) + QStringLiteral(" sub_expired=")
                     + boolText(s.expired) + QStringLiteral(" config_enabled=")
                     + (s.configEnabled ? boolText(*s.configEnabled) : QStringLiteral("-")) + QStringLiteral(" count=")
                     + (s.count ? QString::number(*s.count) : QStringLiteral("-")) + QStringLiteral(" fetch=")
                     + s.error.value_or(QStringLiteral("OK")));
        for (const auto &node : s.nodes) {
            lines.append(QStringLiteral("  #") + QString::number(node.index) + u' '
                         + (node.error ? QStringLiteral("FAIL") : QStringLiteral("OK")) + u' ' + node.summary
                         + (node.error ? QStringLiteral(" error=") + *node.error : QString()));
        }
    }
    return lines.join(u'\n');
}

QString VpnSublinkNodeDiagnosticReport::asSafeText() const
{
    QStringList lines{QStringLiteral("service_id=") + QString::number(serviceId) + QStringLiteral(" target=") + target
                      + QStringLiteral(" lines=") + QString::number(lineCount) + QStringLiteral(" found=")
                      + boolText(match.has_value())};
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        const VpnConfigDiagnosticNode &node = candidates[i].node;
        // The match is a zero-based position in candidates, while the printed number starts at 1,
        // so match 0 marks node #1. With no match the comparison is false for each candidate.
        lines.append(u'#' + QString::number(node.index) + QStringLiteral(" match=") + boolText(match == int(i)) + u' '
                     + node.summary);
    }
    return lines.join(u'\n');
}

const core::Provider<VpnDiagnosticTarget> vpnDiagnosticTargetProvider{"vpnDiagnosticTargetProvider", [](core::Ref &) {
    return VpnDiagnosticTarget{
        build::kDiagnosticServiceId,
        QString::fromUtf8(build::kDiagnosticTargetRemark.data(), qsizetype(build::kDiagnosticTargetRemark.size()))};
}};

const core::AsyncProvider<VpnConfigDiagnosticsReport> vpnConfigDiagnosticsProvider{
    "vpnConfigDiagnosticsProvider",
    [](core::Ref &ref) -> QCoro::Task<VpnConfigDiagnosticsReport> {
        // Goes through the shared subscription provider, so the list may be a cached one. If this
        // fails the whole report fails, unlike a failure of a single configuration below.
        QCoro::Task<QList<api::OstrelVpnSubscription>> listing = ref.future(myVpnSubscriptionsProvider);
        const QList<api::OstrelVpnSubscription> subscriptions = co_await std::move(listing);
        VpnConfigDiagnosticsReport report;
        for (const api::OstrelVpnSubscription &subscription : subscriptions) {
            VpnConfigDiagnosticSubscription entry;
            entry.subId = subscription.subId;
            entry.name = subscription.name;
            entry.enabled = subscription.enabled;
            entry.expired = subscription.expired;
            // Without an id there is no configuration to ask for, so the entry records that and
            // the loop goes on.
            if (subscription.subId.isEmpty()) {
                entry.error = QStringLiteral("empty subId");
                report.subscriptions.append(std::move(entry));
                continue;
            }
            std::exception_ptr failure;
            try {
                QCoro::Task<api::OstrelVpnConfig> fetching = ref.future(vpnConfigProvider(subscription.subId));
                const api::OstrelVpnConfig config = co_await std::move(fetching);
                // Nodes are gathered in a local list and moved into the entry at the end, so a
                // failure halfway leaves an entry with an error and no partial list.
                QList<VpnConfigDiagnosticNode> nodes;
                for (qsizetype i = 0; i < config.uris.size(); ++i)
                    nodes.append(vpnDiagnosticNode(int(i + 1), config.uris[i]));
                entry.configEnabled = config.enabled;
                entry.count = config.count;
                entry.nodes = std::move(nodes);
            } catch (...) {
                failure = std::current_exception();
            }
            // The message of a MobileVpnException is put in the report. Any other exception is
            // reduced to its type name, which keeps its message out of the text.
            if (failure) {
                try {
                    std::rethrow_exception(failure);
                } catch (const MobileVpnException &e) {
                    entry.error = e.message();
                } catch (...) {
                    entry.error = exceptionTypeName(failure);
                }
            }
            report.subscriptions.append(std::move(entry));
        }
        co_return report;
    },
    {.autoDispose = true}};

// Covers one service, so a failed sublink fetch is not recorded in the report but fails the
// provider.
const core::AsyncProvider<VpnSublinkNodeDiagnosticReport> vpnTargetSublinkNodeDiagnosticProvider{
    "vpnTargetSublinkNodeDiagnosticProvider",
    [](core::Ref &ref) -> QCoro::Task<VpnSublinkNodeDiagnosticReport> {
        const VpnDiagnosticTarget target = ref.watch(vpnDiagnosticTargetProvider);
        QCoro::Task<MobileSublink> fetching = ref.future(serviceSublinkProvider(target.serviceId));
        const MobileSublink sublink = co_await std::move(fetching);
        VpnSublinkNodeDiagnosticReport report;
        report.serviceId = target.serviceId;
        report.target = target.remark;
        const QStringList &lines = sublink.uriLines();
        report.lineCount = int(lines.size());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            VpnSublinkNodeDiagnosticCandidate candidate;
            candidate.node = vpnDiagnosticNode(int(i + 1), lines[i], true);
            // Tried just for links that parsed; for schemes other than vmess the result is none.
            if (!candidate.node.error)
                candidate.vmessJson = decodeVmessJson(lines[i]);
            report.candidates.append(std::move(candidate));
            // The candidate was moved into the list above, so its remark is read from there. The
            // first match is kept and later ones are ignored, though their candidates are still
            // listed.
            if (!report.match && vpnRemarkMatchesTarget(report.candidates.last().node.remark, report.target))
                report.match = int(report.candidates.size() - 1);
        }
        co_return report;
    },
    {.autoDispose = true}};

}  // namespace ostrel::vpn
