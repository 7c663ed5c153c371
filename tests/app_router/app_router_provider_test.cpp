/*
 * Runs the router as its provider builds it and checks that changes in sign-in and feature
 * switches move the user off a page that is no longer allowed. The container supplies the state,
 * the test changes it through the session notifier or the switches stub, and the router then
 * reacts without a new go().
 */
#include "core/platform/in_memory_secure_store.h"
#include "core/platform/platform_providers.h"
#include "features/auth/application/auth_controller.h"
#include "features/auth/application/magic_link_providers.h"
#include "router/app_router.h"
#include "router_fixture.h"

#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace ostrel;
using namespace ostrel::app;

namespace {

// The router over the real sign-in providers: no stored sessions, no sign-in client.
class AppRouterProvider : public ::testing::Test {
protected:
    // Comes before router, which is read from it during construction.
    core::ProviderContainer container{{
        platform::secureStoreProvider.overrideWithValue(std::make_shared<platform::InMemorySecureStore>()),
        auth::magicLinkClientProvider.overrideWithValue(nullptr),
        auth::authClientProvider.overrideWithValue(std::make_shared<api::AuthClient>(
            QUrl(QStringLiteral("http://127.0.0.1:9/api")), nullptr)),
        entitlement::appFeatureSwitchesProvider.overrideWith([] { return std::make_shared<routes_test::SwitchesStub>(); }),
    }};
    std::shared_ptr<core::Router> router = container.read(appRouterProvider);

    // A state change reaches the router through the event loop, so the address is polled for up to
    // 5 seconds instead of being compared at once.
    bool arrivesAt(const char *uri)
    {
        return QTest::qWaitFor([&] { return router->uri() == QString::fromUtf8(uri); }, 5000);
    }
    void signIn()
    {
        api::MobileAuthBundle bundle;
        bundle.userId = QStringLiteral("u-1");
        bundle.email = QStringLiteral("a@example.com");
        bundle.tokens.accessToken = QStringLiteral("access");
        bundle.tokens.refreshToken = QStringLiteral("refresh");
        QCoro::waitFor(container.read(auth::magicLinkSessionProvider)->signIn(bundle));
    }
};

TEST_F(AppRouterProvider, TheSplashWaitsForTheOlderSessionThenTheRedirectMovesOn)
{
    // The router shows no page until the first go().
    EXPECT_TRUE(router->pages().isEmpty());
    router->go(QStringLiteral("/"));
    // No stored older session: once its state settles the refresh leaves the splash.
    EXPECT_TRUE(arrivesAt("/home")) << router->uri().toStdString();
}

TEST_F(AppRouterProvider, SignInSignOutAndSwitchesReRunTheRedirectForThePageShown)
{
    router->go(QStringLiteral("/"));
    ASSERT_TRUE(arrivesAt("/home"));
    signIn();
    router->go(QStringLiteral("/call/sms/7"));
    ASSERT_EQ(router->uri(), QStringLiteral("/call/sms/7"));

    // The phone page needs a signed-in user, so signing out must leave it with no further call
    // here.
    QCoro::waitFor(container.read(auth::magicLinkSessionProvider)->signOut());
    EXPECT_TRUE(arrivesAt("/home")) << router->uri().toStdString();

    signIn();
    router->go(QStringLiteral("/call?tab=sms"));
    ASSERT_EQ(router->uri(), QStringLiteral("/call?tab=sms"));
    // The cast relies on the override above, which creates a SwitchesStub for this provider.
    std::static_pointer_cast<routes_test::SwitchesStub>(container.notifier(entitlement::appFeatureSwitchesProvider))
        ->publish({{QStringLiteral("call"), false}});
    EXPECT_TRUE(arrivesAt("/home")) << router->uri().toStdString();
}

}  // namespace
