/*
 * Turns four lists of links into one list of test servers with negative ids. The vmess and hy2
 * links are parsed to fill in the host, port and label, while vless and ss links are taken as they
 * are, with fixed values in those fields. devTestServers runs this once over the build's lists and
 * shares the result.
 */
#include "dev_test_servers.h"

#include "vpn_uri.h"

#include <ostrel/build_settings.h>

namespace ostrel::vpn {

namespace {

// Takes any list whose items convert to string_view. The size is passed along, so an item needs no
// terminating zero.
template <typename List>
QStringList linksOf(const List &list)
{
    QStringList links;
    for (const std::string_view link : list)
        links.append(QString::fromUtf8(link.data(), qsizetype(link.size())));
    return links;
}

}  // namespace

QList<DevTestServer> buildDevTestServers(const QStringList &vmess, const QStringList &vless, const QStringList &ss,
                                         const QStringList &hy2)
{
    QList<DevTestServer> servers;
    // Drops by one only when a server is appended. With a broken first vmess link and a good
    // second one, the second gets -1. Ids therefore depend on the links before them and shift when
    // the lists change.
    int nextId = -1;
    for (const QString &link : vmess) {
        VmessConfig config;
        try {
            config = VmessConfig::parse(link);
        } catch (const FormatError &) {
            continue;
        }
        servers.append({nextId--, QStringLiteral("vmess"), link, config.ps, config.add, config.port, config.net,
                        config.tls});
    }
    // Without parsing, the link itself serves as the label and the host stays empty.
    for (const QString &link : vless)
        servers.append({nextId--, QStringLiteral("vless"), link, link, QString(), 443, QStringLiteral("?"), QStringLiteral("?")});
    for (const QString &link : ss)
        servers.append({nextId--, QStringLiteral("ss"), link, link, QString(), 0, QStringLiteral("ss"), QString()});
    for (const QString &link : hy2) {
        ParsedVpnUri parsed;
        try {
            parsed = parseVpnUri(link);
        } catch (const FormatError &) {
            continue;
        }
        // A link can parse and still lack a usable host or port; it is skipped before an id is
        // taken.
        if (parsed.profile.host.isEmpty() || parsed.profile.port < 1)
            continue;
        // An absent flag counts as false, so the server is shown as plain "tls".
        const bool insecure = parsed.profile.skipCertVerify.value_or(false);
        servers.append({nextId--, QStringLiteral("hy2"), link,
                        parsed.remark.isEmpty() ? parsed.profile.host : parsed.remark, parsed.profile.host,
                        parsed.profile.port, QStringLiteral("hysteria2"),
                        insecure ? QStringLiteral("tls insecure") : QStringLiteral("tls")});
    }
    return servers;
}

const QList<DevTestServer> &devTestServers()
{
    // A function-local static is initialized once even when threads race to the first call, and
    // the returned reference stays valid until static objects are destroyed at exit.
    static const QList<DevTestServer> servers =
        buildDevTestServers(linksOf(build::kDevVmessServers), linksOf(build::kDevVlessServers),
                            linksOf(build::kDevSsServers), linksOf(build::kDevHy2Servers));
    return servers;
}

}  // namespace ostrel::vpn
