/*
 * Checks which page the app's router ends on, depending on the features and the pending deletion
 * in the account's profile. Each test prepares an account on the test back end, builds a provider
 * container for it and then navigates, comparing the resulting address with the one requested. The
 * back end must be prepared before the container is built, so that the first profile load already
 * sees the change.
 */
#include "account_test_support.h"

#include "features/auth/application/auth_controller.h"
#include "features/entitlement/application/app_feature_switches_provider.h"
#include "features/entitlement/application/granted_features_provider.h"
#include "router/app_router.h"

#include <auth_client.h>

namespace ostrel::settings::test {
namespace {

// Switches that never change: everything on but the eSIM marketplace.
class FixedSwitches : public entitlement::AppFeatureSwitches {};

// The app's router over the real profile, deletion and granted-features providers, against
// the test back end.
class AccountRedirect : public AccountBackendTest {
protected:
    // Returns a router that has settled on /home with the profile loaded. Waiting for both
    // matters, since a navigation made earlier would be judged without the granted features.
    std::shared_ptr<core::Router> routerFor(const api::MobileAuthBundle &bundle)
    {
        container = makeContainer(bundle, {
            auth::authClientProvider.overrideWithValue(
                std::make_shared<api::AuthClient>(QUrl(QStringLiteral("http://127.0.0.1:9/api")), nullptr)),
            entitlement::appFeatureSwitchesProvider.overrideWith([] { return std::make_shared<FixedSwitches>(); }),
        });
        auto router = container->read(app::appRouterProvider);
        router->go(QStringLiteral("/"));
        EXPECT_TRUE(waitUntil([&] { return router->uri() == QStringLiteral("/home"); })) << router->uri().toStdString();
        // The profile arrives after the first navigation: its features count from the next one.
        EXPECT_TRUE(waitUntil([&] { return container->read(profileProvider).hasValue(); }));
        return router;
    }
    // Returns the address straight after the call, so it shows redirects made during navigation;
    // later moves need waitUntil().
    static QString go(core::Router &router, const char *location)
    {
        router.go(QString::fromUtf8(location));
        return router.uri();
    }

    // Held by the fixture so that the providers outlive routerFor(). A second call replaces it, so
    // a router from an earlier call should not be used afterwards.
    std::unique_ptr<core::ProviderContainer> container;
};

TEST_F(AccountRedirect, TheGrantedFeaturesComeFromTheProfile)
{
    auto demo = routerFor(demoBundle());
    EXPECT_EQ(go(*demo, "/identity"), "/identity");
    EXPECT_EQ(go(*demo, "/vault"), "/vault");
    EXPECT_EQ(go(*demo, "/agents"), "/agents");

    const api::MobileAuthBundle plain = freshBundle();
    // Neither "vpn" nor the empty name opens the identity or vault pages, while the device
    // settings stay reachable.
    setFeatures(plain.email, nlohmann::json::array({"vpn", ""}));
    auto router = routerFor(plain);
    EXPECT_EQ(go(*router, "/identity"), "/unavailable");
    EXPECT_EQ(go(*router, "/vault"), "/unavailable");
    EXPECT_EQ(go(*router, "/settings/devices"), "/settings/devices");
}

TEST_F(AccountRedirect, APendingDeletionHoldsEverythingButItsPageAndTheVerifyRoute)
{
    const api::MobileAuthBundle bundle = freshBundle();
    control(QStringLiteral("/__control/profile/deletion"),
            {{"email", bundle.email.toStdString()},
             {"erase_at", QDateTime::currentDateTimeUtc().addDays(3).toString(Qt::ISODate).toStdString()}});
    // Built here and not through routerFor(), which expects the router to settle on /home; with a
    // deletion pending it should settle elsewhere.
    container = makeContainer(bundle, {
        auth::authClientProvider.overrideWithValue(
            std::make_shared<api::AuthClient>(QUrl(QStringLiteral("http://127.0.0.1:9/api")), nullptr)),
        entitlement::appFeatureSwitchesProvider.overrideWith([] { return std::make_shared<FixedSwitches>(); }),
    });
    auto router = container->read(app::appRouterProvider);
    router->go(QStringLiteral("/settings"));
    // The deletion arrives with the profile and moves the page shown.
    ASSERT_TRUE(waitUntil([&] { return router->uri() == QStringLiteral("/account/deletion-pending"); }))
        << router->uri().toStdString();
    for (const char *location : {"/home", "/settings/devices", "/identity", "/call/sms/7", "/onboard/welcome"})
        EXPECT_EQ(go(*router, location), "/account/deletion-pending") << location;
    // The query has to survive as well, because the token is part of the address compared.
    EXPECT_EQ(go(*router, "/login/verify?token=abc"), "/login/verify?token=abc");
    EXPECT_EQ(go(*router, "/account/deletion-pending"), "/account/deletion-pending");

    // A cancel reloads the profile, and the refresh leaves the page.
    waitOrThrow(container->read(cancelAccountDeletionProvider)());
    // No navigation is requested here: the reloaded profile alone must move the router.
    ASSERT_TRUE(waitUntil([&] { return router->uri() == QStringLiteral("/home"); })) << router->uri().toStdString();
    // With no deletion pending, the page is no longer reachable and leads home.
    EXPECT_EQ(go(*router, "/account/deletion-pending"), "/home");
}

}  // namespace
}  // namespace ostrel::settings::test
