#pragma once

#include "core/providers/providers.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace ostrel::vpn {

// The round trip of a small plain-HTTP request through the tunnel, and its jitter.
struct TunnelPingSample {
    int lastMs = 0;
    std::optional<int> jitterMs;  // from two answered samples on
    friend bool operator==(const TunnelPingSample &, const TunnelPingSample &) = default;
};

// The plain-HTTP trace page on a public resolver's IPv4 address (a build setting), named by
// address so that a sample needs no name lookup.
QUrl tunnelPingUrl();
inline constexpr std::chrono::milliseconds kTunnelPingPeriod{10000};
inline constexpr std::chrono::milliseconds kTunnelPingLimit{4000};
inline constexpr int kTunnelPingWindow = 10;

// The mean step between neighbouring times of the last 10, rounded half away from zero; none
// with fewer than 2.
std::optional<int> jitterOf(const QList<int> &times);

// The seconds of "s", "m:s" or "h:m:s"; none for anything else.
std::optional<qint64> uptimeSeconds(const QString &uptime);
// The countdown "m:ss" to the next WireGuard rekey (every 120 s).
QString wireguardRekeyIn(qint64 seconds);

// What a platform reports of the running tunnel; the desktop reports nothing.
struct VpnPlatformFacts {
    std::optional<int> mtu;
    std::optional<QString> dns;
    std::optional<bool> ipv6;
    friend bool operator==(const VpnPlatformFacts &, const VpnPlatformFacts &) = default;
};
VpnPlatformFacts vpnPlatformFacts(const QString &dohLabel, const QStringList &dnsServers, bool ipv6);

// One probe: the whole milliseconds of an answer with a status of 200 to 399 within the limit,
// none on anything else. Tests override it.
using TunnelPingProbe = std::function<QCoro::Task<std::optional<int>>()>;
// GET `url` through a plain client of its own, kept as long as the probe.
TunnelPingProbe tunnelPingProbeTo(QUrl url);
extern const core::Provider<TunnelPingProbe> tunnelPingProbeProvider;

// The latest sample, none before the first answer: a sample at once and one every 10 s while
// watched (the drawer is open); its times are dropped when nothing watches it.
class TunnelPingNotifier : public core::Notifier<std::optional<TunnelPingSample>> {
protected:
    std::optional<TunnelPingSample> build(core::Ref &ref) override;

private:
    struct Run;
    static QCoro::Task<> sample(std::weak_ptr<TunnelPingNotifier> weak, std::shared_ptr<Run> run, TunnelPingProbe probe);
};
extern const core::NotifierProvider<TunnelPingNotifier> tunnelPingProvider;

}  // namespace ostrel::vpn
