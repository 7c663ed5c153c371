#pragma once

#include "core/providers/providers.h"
#include "core/router/router.h"
#include "router/app_router_redirect.h"
#include "router/app_routes.h"

#include <memory>

namespace ostrel::app {

// What the redirect reads, at the moment it runs.
RedirectInputs readRedirectInputs(const core::Ref &ref);

// Builds the app's one router over `guards`: the route table, the redirect over the
// providers, and the refresh triggers: a change of the older sign-in state, of the
// magic-link signed-in flag, of whether an account deletion is pending, or of the feature
// switches (every successful refresh counts) re-runs the redirect for the page shown. The
// triggers end with the provider. The router starts with no page: the root opens "/".
std::shared_ptr<core::Router> buildAppRouter(const core::Ref &ref, AppRouteGuards guards = devConfigGuards());

inline const core::Provider<std::shared_ptr<core::Router>> appRouterProvider{
    "appRouterProvider", [](core::Ref &ref) { return buildAppRouter(ref); }};

}  // namespace ostrel::app
