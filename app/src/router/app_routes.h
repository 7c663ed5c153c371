#pragma once

#include "core/router/route.h"

#include <functional>

namespace ostrel::app {

// What the route-level guards read at each navigation.
struct AppRouteGuards {
    std::function<bool()> devMode;             // developer mode is on
    std::function<bool()> killSwitchTestMode;  // the kill-switch test mode is on
};

// The guards over the process's developer switches.
AppRouteGuards devConfigGuards();

// The app's route table: the top-level pages, then the shell of five tab branches (VPN,
// eSIM, phone line, affiliate programme, settings and the remaining areas), with each page's
// arguments and the route-level redirects. `redirect` is the top-level redirect.
core::RouterConfig appRouterConfig(core::Redirect redirect, AppRouteGuards guards = devConfigGuards());

// The tab branches' initial locations, in branch order.
inline constexpr const char *kBranchInitialLocations[] = {"/home", "/esim", "/call", "/affiliate", "/settings"};

}  // namespace ostrel::app
