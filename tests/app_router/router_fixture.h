#pragma once

#include "features/entitlement/application/app_feature_switches_provider.h"
#include "router/app_router_redirect.h"
#include "router/app_routes.h"

#include <gtest/gtest.h>

#include <memory>

namespace ostrel::app::routes_test {

// Feature switches that a test publishes.
class SwitchesStub : public entitlement::AppFeatureSwitches {
public:
    void publish(entitlement::AppFeatureSwitchMap switches) { setState(entitlement::forThisDevice(std::move(switches))); }
};

// The app's route table over a redirect that reads `inputs`, and guards over two flags.
struct AppRoutes : ::testing::Test {
    RedirectInputs inputs;
    bool devMode = false;
    bool killSwitchTestMode = false;
    std::unique_ptr<core::Router> router = std::make_unique<core::Router>(appRouterConfig(
        [this](const core::RouteMatch &state, const core::Router &r) { return appRouterRedirect(inputs, state, r); },
        AppRouteGuards{.devMode = [this] { return devMode; }, .killSwitchTestMode = [this] { return killSwitchTestMode; }}));

    void signIn()
    {
        inputs.magicLinkSignedIn = true;
    }
    // Every switch on, eSIM included, and card payments offered: every page can be reached.
    void openEverything()
    {
        signIn();
        inputs.switches = {};
        inputs.inAppCardPayments = true;
        inputs.grantedFeatures = {QStringLiteral("vault"), QStringLiteral("drive"), QStringLiteral("identity"),
                                  QStringLiteral("agents")};
    }
    QString go(const char *location, const QVariant &extra = {})
    {
        router->go(QString::fromUtf8(location), extra);
        return router->uri();
    }
};

}  // namespace ostrel::app::routes_test
