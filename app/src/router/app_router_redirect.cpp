/*
 * Decides from a snapshot of session and feature state whether a navigation must go elsewhere; an
 * empty result names no target. The rules run top to bottom and the first match wins, so their
 * order matters: feature switches come before the guest rules, and a pending deletion before
 * payment links and granted features. New navigations and refreshes of the shown page take the
 * same path but can end differently.
 */
#include "router/app_router_redirect.h"

#include <QRegularExpression>
#include <QUrl>

namespace ostrel::app {

namespace {

using entitlement::appFeatureEnabled;
using entitlement::appFeatureFallback;
using entitlement::appFeatureForLocation;

// Matches whole path segments: under "/esim", "/esim/review/7" matches and "/esimple" does not.
bool isOrUnder(const QString &location, const QString &prefix)
{
    return location == prefix || (location.startsWith(prefix) && location.size() > prefix.size() &&
                                  location.at(prefix.size()) == QLatin1Char('/'));
}

}  // namespace

bool isRefreshOf(const core::Router &router, const core::RouteMatch &state)
{
    return !router.rootPages().isEmpty() && router.uri() == state.uri;
}

QString topLocation(const core::Router &router)
{
    return router.topPage().location;
}

bool isGuestBrowsable(const QString &location)
{
    // These two match exactly, so "/settings/profile" stays closed to guests, while
    // "/vpn/locations" is opened by the list below.
    if (location == QLatin1String("/settings") || location == QLatin1String("/vpn"))
        return true;
    for (const char *prefix : {"/home", "/vpn/locations", "/esim", "/network"}) {
        if (isOrUnder(location, QString::fromLatin1(prefix)))
            return true;
    }
    return false;
}

std::optional<QString> restrictedFeatureFor(const QString &location)
{
    for (const char *feature : {"vault", "drive", "identity", "agents"}) {
        if (isOrUnder(location, QLatin1Char('/') + QString::fromLatin1(feature)))
            return QString::fromLatin1(feature);
    }
    return std::nullopt;
}

std::optional<QString> cardPaymentLinkRedirect(bool inAppCardPayments, const QString &location)
{
    if (inAppCardPayments)
        return std::nullopt;
    static const QRegularExpression ownedTopup(QStringLiteral("^/esim/owned/[^/]+/topup$"));
    // Only the path is compared, so "/call/auto-top-up?x=1" still goes to "/call".
    const QString path = QUrl(location).path();
    if (path.startsWith(QLatin1String("/esim/review/")) || ownedTopup.match(path).hasMatch())
        return QStringLiteral("/esim");
    if (path == QLatin1String("/call/auto-top-up") || isOrUnder(path, QStringLiteral("/call/get-number")))
        return QStringLiteral("/call");
    return std::nullopt;
}

QString appRouterRedirect(const RedirectInputs &inputs, const core::RouteMatch &state, const core::Router &router)
{
    const QString &location = state.location;
    if (location.startsWith(QLatin1String("/dev/")))
        return QStringLiteral("/");
    if (location == QLatin1String("/vpn"))
        return QStringLiteral("/home");

    bool signedIn = inputs.magicLinkSignedIn;
    // Until the older sign-in has loaded, the user waits at "/"; a verify link goes on, since it
    // does not need that state.
    if (!signedIn && inputs.olderSignInLoading && !location.startsWith(QLatin1String("/login/verify")))
        return QStringLiteral("/");
    if (inputs.olderSignInHasUser)
        signedIn = true;

    const bool inSignInFlow =
        location.startsWith(QLatin1String("/login/verify")) || location.startsWith(QLatin1String("/onboard/"));
    const bool refresh = isRefreshOf(router, state);
    // On a refresh the state describes the root location, but another page may lie on top, and
    // that one must obey the switches.
    const QString shown = refresh ? topLocation(router) : location;

    if (const auto feature = appFeatureForLocation(shown); feature && !appFeatureEnabled(inputs.switches, *feature))
        return appFeatureFallback(inputs.switches, signedIn);

    if (!signedIn && !inSignInFlow && location != QLatin1String("/")) {
        if (isGuestBrowsable(location)) {
            // With "/settings" as root and "/settings/profile" on top, a refresh after signing out
            // goes to "/home", though the root alone would be allowed.
            if (!refresh || isGuestBrowsable(topLocation(router)))
                return {};
            return QStringLiteral("/home");
        }
        return refresh ? QStringLiteral("/home") : QStringLiteral("/onboard/welcome");
    }

    if (signedIn && inputs.deletionPending) {
        if (location == QLatin1String("/account/deletion-pending") || location.startsWith(QLatin1String("/login/verify")))
            return {};
        return QStringLiteral("/account/deletion-pending");
    }
    // Reached here only when signed in with no deletion pending, so the page is left once the
    // deletion is withdrawn.
    if (location == QLatin1String("/account/deletion-pending"))
        return QStringLiteral("/home");
    if (signedIn && inSignInFlow && !location.startsWith(QLatin1String("/login/verify")))
        return appFeatureFallback(inputs.switches, signedIn);
    if (location == QLatin1String("/"))
        return appFeatureFallback(inputs.switches, signedIn);

    if (const auto target = cardPaymentLinkRedirect(inputs.inAppCardPayments, location))
        return *target;
    if (const auto feature = restrictedFeatureFor(location); feature && !inputs.grantedFeatures.contains(*feature))
        return QStringLiteral("/unavailable");
    return {};
}

}  // namespace ostrel::app
