#pragma once

#include "core/router/router.h"
#include "features/entitlement/domain/app_feature_switches.h"

#include <QSet>
#include <QString>

#include <optional>

namespace ostrel::app {

// What the redirect decides from, read from the providers each time it runs.
struct RedirectInputs {
    bool magicLinkSignedIn = false;       // the magic-link session holds a bundle
    bool olderSignInLoading = false;      // the older sign-in state is still loading
    bool olderSignInHasUser = false;      // the older sign-in state has a user
    entitlement::AppFeatureSwitchMap switches = entitlement::forThisDevice({});
    bool deletionPending = false;         // the signed-in account has a pending deletion
    bool inAppCardPayments = false;
    QSet<QString> grantedFeatures;        // empty while the profile is not loaded
};

// The router's top-level redirect: the location to go to instead, or an empty string to stay.
// `state` is the navigation asked for; `router` still shows what it showed before it, which
// tells a refresh (the router re-checking the page it shows) from a navigation.
QString appRouterRedirect(const RedirectInputs &inputs, const core::RouteMatch &state, const core::Router &router);

// The router shows a page and its address is the one asked for.
bool isRefreshOf(const core::Router &router, const core::RouteMatch &state);
// The location of the router's top page.
QString topLocation(const core::Router &router);
// "/settings" and "/vpn" exactly; "/home", "/vpn/locations", "/esim", "/network" and below.
bool isGuestBrowsable(const QString &location);
// The first of "vault", "drive", "identity", "agents" that the location opens, or none.
std::optional<QString> restrictedFeatureFor(const QString &location);
// While in-app card payments are off, where a card-payment link goes instead; none otherwise.
std::optional<QString> cardPaymentLinkRedirect(bool inAppCardPayments, const QString &location);

}  // namespace ostrel::app
