#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace ostrel::vpn {

// A developer test server of the build's fixed lists.
struct DevTestServer {
    int id = 0;          // -1 for the first built, -2 for the next, ...
    QString protocol;    // "vmess", "vless", "ss" or "hy2"
    QString rawUri;
    QString label;
    QString host;
    int port = 0;
    QString network;
    QString security;    // empty means none

    friend bool operator==(const DevTestServer &, const DevTestServer &) = default;
};

// The servers of the four lists, in the order vmess, vless, Shadowsocks, Hysteria 2. Links
// that do not read (FormatError) are skipped and take no id; other errors pass on.
QList<DevTestServer> buildDevTestServers(const QStringList &vmess, const QStringList &vless, const QStringList &ss,
                                         const QStringList &hy2);

// The build's lists, built once on first use (empty in this build).
const QList<DevTestServer> &devTestServers();

}  // namespace ostrel::vpn
