#include "router/app_router.h"

#include "features/auth/application/auth_controller.h"
#include "features/auth/application/magic_link_providers.h"
#include "features/billing/application/billing_providers.h"
#include "features/entitlement/application/app_feature_switches_provider.h"
#include "features/entitlement/application/granted_features_provider.h"
#include "features/settings/application/profile_providers.h"
#include "features/vpn/presentation/vpn_dev_mode.h"

namespace ostrel::app {

namespace {

// Whether the signed-in account has a pending deletion; its listeners hear only when that
// changes, not when one deletion follows another.
const core::Provider<bool> accountDeletionPendingProvider{
    "accountDeletionPendingProvider", [](core::Ref &ref) { return ref.watch(settings::accountDeletionProvider).has_value(); }};

}  // namespace

RedirectInputs readRedirectInputs(const core::Ref &ref)
{
    RedirectInputs inputs;
    inputs.magicLinkSignedIn = ref.read(auth::magicLinkSignedInProvider);
    // A loading older state counts as no user; while it reloads, its last value stands.
    const auto older = ref.read(auth::authControllerProvider);
    inputs.olderSignInLoading = older.isLoading();
    const auto *olderValue = older.valueOrNull();
    inputs.olderSignInHasUser = olderValue && olderValue->has_value();
    inputs.switches = ref.read(entitlement::appFeatureSwitchesProvider);
    inputs.deletionPending = ref.read(accountDeletionPendingProvider);
    inputs.inAppCardPayments = ref.read(billing::inAppCardPaymentsProvider);
    inputs.grantedFeatures = ref.read(entitlement::grantedFeaturesProvider);
    return inputs;
}

std::shared_ptr<core::Router> buildAppRouter(const core::Ref &ref, AppRouteGuards guards)
{
    auto redirect = [ref](const core::RouteMatch &state, const core::Router &router) {
        return appRouterRedirect(readRedirectInputs(ref), state, router);
    };
    auto router = std::make_shared<core::Router>(appRouterConfig(std::move(redirect), std::move(guards)));

    // The refresh triggers, merged: each re-runs the redirect for the page shown.
    const std::weak_ptr<core::Router> weak = router;
    const auto refresh = [weak](const auto &) {
        if (const auto shown = weak.lock())
            shown->refresh();
    };
    ref.listen(auth::authControllerProvider, refresh);
    ref.listen(auth::magicLinkSignedInProvider, refresh);
    ref.listen(accountDeletionPendingProvider, refresh);
    ref.listen(entitlement::appFeatureSwitchesProvider, refresh);
    // The developer pages' guard follows developer mode as the settings home switches it.
    ref.listen(vpn::devModeProvider, refresh);
    return router;
}

}  // namespace ostrel::app
