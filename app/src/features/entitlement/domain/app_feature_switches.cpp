/*
 * Maps a location to the feature that governs it, looks that feature up in the switch map, and
 * picks a landing page when it is off. These are pure functions over the map passed in, so callers
 * supply the current switches each time.
 */
#include "features/entitlement/domain/app_feature_switches.h"

#include <QUrl>

#include <array>
#include <utility>

namespace ostrel::entitlement {

namespace {

struct PrefixFeature {
    const char *prefix;
    const char *feature;
};

// Tried in this order; the first prefix that is the path or is followed in it by "/" wins.
constexpr std::array<PrefixFeature, 17> kLocationFeatures{{
    {"/home", "vpn"},
    {"/vpn", "vpn"},
    {"/network", "vpn"},
    {"/esim", "esim"},
    {"/call", "call"},
    {"/mail", "mail"},
    {"/drive", "drive"},
    {"/vault", "vault"},
    {"/agents", "agents"},
    {"/settings/auto-connect", "vpn"},
    {"/settings/kill-switch", "vpn"},
    {"/settings/blocked-domains", "vpn"},
    {"/settings/vpn-rules", "vpn"},
    {"/settings/vpn-blocklist", "vpn"},
    {"/settings/vpn-diagnostics", "vpn"},
    {"/network-monitor", "vpn"},
    {"/settings/vpn", "vpn"},
}};

}  // namespace

AppFeatureSwitchMap forThisDevice(AppFeatureSwitchMap switches)
{
    // insert replaces an existing entry, so a server answer of true for "esim" ends up false.
    switches.insert(QStringLiteral("esim"), false);
    return switches;
}

bool appFeatureEnabled(const AppFeatureSwitchMap &switches, const QString &feature)
{
    return switches.value(feature, true);
}

std::optional<QString> appFeatureForLocation(const QString &location)
{
    const QString path = QUrl(location).path();
    if (path == QLatin1String("/call/active"))
        return std::nullopt;
    for (const auto &[prefix, feature] : kLocationFeatures) {
        const QLatin1String p(prefix);
        // The character after the prefix must be "/", so "/network" does not claim
        // "/network-monitor" ("-" follows), while "/mail/12" still maps to "mail".
        if (path == p || (path.startsWith(p) && path.size() > p.size() && path.at(p.size()) == QLatin1Char('/')))
            return QString::fromLatin1(feature);
    }
    return std::nullopt;
}

QString appFeatureFallback(const AppFeatureSwitchMap &switches, bool signedIn)
{
    // A missing name counts as on, so an empty map leads to "/home".
    if (appFeatureEnabled(switches, QStringLiteral("vpn")))
        return QStringLiteral("/home");
    if (appFeatureEnabled(switches, QStringLiteral("esim")))
        return QStringLiteral("/esim");
    if (signedIn)
        return QStringLiteral("/settings");
    return QStringLiteral("/onboard/welcome");
}

}  // namespace ostrel::entitlement
