#pragma once

#include "speed_limits.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <utility>

namespace ostrel::vpn {

// How traffic is routed; stored and shown only on this platform.
enum class VpnRoutingMode { pac, smartGlobal, fullGlobal };

// "pac", "smart_global", "full_global".
QString vpnRoutingModeWire(VpnRoutingMode mode);
// The mode of a stored word; anything else is fullGlobal.
VpnRoutingMode vpnRoutingModeFromWire(const QString &word);

// A list of the VPN settings is at its limit. The text is the same whichever limit was hit.
class BlocklistFull : public std::runtime_error {
public:
    BlocklistFull() : std::runtime_error("BlocklistFull(1000)") {}
    QString toString() const { return QStringLiteral("BlocklistFull(1000)"); }
};

inline constexpr int kMaxBlockedDomains = 1000;
inline constexpr int kMaxBlockedApps = 32;

// The app's own traffic and the catch-all card: never blocked nor limited.
bool isUnlimitableApp(const QString &app);

// Destinations that blocking would cut the system off from: "localhost" and the system's
// captive-portal check host.
bool isProtectedDestination(const QString &normalized);

// The per-app limits in the order they were set.
using AppSpeedLimits = QList<std::pair<QString, AppSpeedLimit>>;

// {"app": {"up": n, "down": n}, ...} in the list's order.
Json speedLimitsWire(const AppSpeedLimits &limits);
// The stored wire text back into limits: clamped, empty ones dropped, at most 32; anything
// malformed gives no limits at all.
AppSpeedLimits decodeSpeedLimits(const std::optional<QString> &text);

// The DNS list as kept: trimmed, no duplicates, IPv4 literals and anything holding ":";
// nothing left gives the default pair.
QStringList sanitizeDnsServers(const QStringList &servers);
QStringList defaultDnsServers();

}  // namespace ostrel::vpn
