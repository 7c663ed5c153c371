#include "vpn_settings.h"

#include "mihomo_config.h"
#include "smart_route_rules.h"

namespace ostrel::vpn {

QString vpnRoutingModeWire(VpnRoutingMode mode)
{
    switch (mode) {
    case VpnRoutingMode::pac: return QStringLiteral("pac");
    case VpnRoutingMode::smartGlobal: return QStringLiteral("smart_global");
    case VpnRoutingMode::fullGlobal: return QStringLiteral("full_global");
    }
    return QStringLiteral("full_global");
}

VpnRoutingMode vpnRoutingModeFromWire(const QString &word)
{
    if (word == QLatin1String("pac"))
        return VpnRoutingMode::pac;
    if (word == QLatin1String("smart_global"))
        return VpnRoutingMode::smartGlobal;
    return VpnRoutingMode::fullGlobal;
}

bool isUnlimitableApp(const QString &app)
{
    return app.isEmpty() || app == QLatin1String("Ostrel") || app == QLatin1String("Others");
}

bool isProtectedDestination(const QString &normalized)
{
    return normalized == QLatin1String("localhost") || normalized == QLatin1String(kCaptivePortalHost);
}

Json speedLimitsWire(const AppSpeedLimits &limits)
{
    Json wire = Json::object();
    for (const auto &[app, limit] : limits)
        wire[app.toStdString()] = limit.toJson();
    return wire;
}

AppSpeedLimits decodeSpeedLimits(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return {};
    AppSpeedLimits limits;
    try {
        const Json decoded = Json::parse(text->toStdString());
        if (!decoded.is_object())
            return {};
        for (auto it = decoded.begin(); it != decoded.end(); ++it) {
            const QString app = QString::fromStdString(it.key());
            if (isUnlimitableApp(app))
                continue;
            const AppSpeedLimit limit = AppSpeedLimit::fromJson(it.value());
            if ((limit.up != 0 || limit.down != 0) && limits.size() < kMaxSpeedLimitEntries)
                limits.append({app, limit});
        }
    } catch (...) {
        return {};
    }
    return limits;
}

QStringList defaultDnsServers()
{
    return {QStringLiteral("1.1.1.1"), QStringLiteral("1.0.0.1")};
}

QStringList sanitizeDnsServers(const QStringList &servers)
{
    QStringList kept;
    for (const QString &raw : servers) {
        const QString server = raw.trimmed();
        if (server.isEmpty() || kept.contains(server))
            continue;
        if (isIpv4Literal(server) || server.contains(u':'))
            kept.append(server);
    }
    return kept.isEmpty() ? defaultDnsServers() : kept;
}

}  // namespace ostrel::vpn
