/*
 * Checks the work done before the interface appears: choosing the API base from the environment's
 * hosts and the stored preference, building the HTTP client, turning both into provider overrides,
 * and passing the live activity switch to the native side. The tests call these steps directly
 * with `startup`, which keeps its preferences in a temporary folder and its secrets in memory. The
 * hosts must be in the environment before ApiTransport::build() runs, and a test that keeps the
 * transport closes it at its end. The last test covers the window shown when the interface cannot
 * start.
 */
#include "api/api_client_providers.h"
#include "api/api_providers.h"
#include "app/bootstrap.h"
#include "async_test_support.h"
#include "core/platform/in_memory_secure_store.h"
#include "core/platform/method_channel.h"
#include "core/platform/platform_providers.h"
#include "features/auth/application/auth_controller.h"
#include "features/auth/application/magic_link_providers.h"
#include "features/billing/application/billing_providers.h"
#include "features/vpn/application/vpn_engine_providers.h"

#include <retrying_http_client.h>

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ostrel;
using namespace ostrel::app;

namespace {

class Bootstrap : public ::testing::Test {
protected:
    // Two candidates separated by a semicolon, so the tests can tell the default host from the
    // other one.
    void SetUp() override { qputenv("OSTREL_API_HOSTS", "http://127.0.0.1:9/api;http://127.0.0.1:10/api"); }
    void TearDown() override { qunsetenv("OSTREL_API_HOSTS"); }

    // Must come before `startup`, whose initializer already asks it for a file path.
    QTemporaryDir dir;
    StartupResult startup{.prefs = std::make_shared<platform::PreferencesStore>(dir.filePath(QStringLiteral("p.json"))),
                          .secureStore = std::make_shared<platform::InMemorySecureStore>()};
};

TEST_F(Bootstrap, TheApiBaseIsTheStoredLastGoodHostWhenItIsACandidate)
{
    // With nothing stored, the first candidate in the list is used.
    EXPECT_EQ(ApiTransport::build(startup.prefs).base, QUrl(QStringLiteral("http://127.0.0.1:9/api")));
    // The stored value is an origin without a path. It is matched to a candidate, and the base
    // takes that candidate's full address: ":10" is stored and ":10/api" comes out.
    startup.prefs->setString(api::kLastGoodHostKey, QStringLiteral("http://127.0.0.1:10"));
    const ApiTransport transport = ApiTransport::build(startup.prefs);
    EXPECT_EQ(transport.base, QUrl(QStringLiteral("http://127.0.0.1:10/api")));
    transport.close();
}

TEST_F(Bootstrap, TheSharedClientTakesOnlyTheApiHostsAsApiOrigins)
{
    const ApiTransport transport = ApiTransport::build(startup.prefs);
    // The transport exposes its client through a more general type, and isApiHost() belongs to the
    // retrying one.
    const auto client = std::dynamic_pointer_cast<api::RetryingHttpClient>(transport.client);
    ASSERT_TRUE(client);
    // The base in use is the host on port 9, yet the second candidate counts as an API host as
    // well.
    EXPECT_TRUE(client->isApiHost(QUrl(QStringLiteral("http://127.0.0.1:10/api/vpn/nodes"))));
    // A page of the web site is fetched from the web site, not rewritten to an API host.
    QUrl page = api::productWebOrigin();
    page.setPath(QStringLiteral("/auth/magic"));
    EXPECT_FALSE(client->isApiHost(page)) << page.toString().toStdString();
    transport.close();
}

TEST_F(Bootstrap, EveryProviderThatHasNoDefaultIsOverriddenBeforeTheFirstFrame)
{
    api::MobileAuthBundle bundle;
    bundle.userId = QStringLiteral("u-7");
    bundle.tokens.accessToken = QStringLiteral("a");
    bundle.tokens.refreshToken = QStringLiteral("r");
    // Has to be in place before bootstrapOverrides() runs, because the session's first read must
    // already find it.
    startup.bundle = bundle;
    const ApiTransport transport = ApiTransport::build(startup.prefs);
    core::ProviderContainer container(bootstrapOverrides(startup, transport));

    // These four compare pointers: the container must hand out the very objects made at start-up,
    // not equal copies, so that its users share one state.
    EXPECT_EQ(container.read(platform::sharedPreferencesProvider), startup.prefs);
    EXPECT_EQ(container.read(platform::secureStoreProvider), startup.secureStore);
    EXPECT_EQ(container.read(apiHostResolverProvider), transport.resolver);
    EXPECT_EQ(container.read(apiHttpClientProvider), transport.client);
    EXPECT_EQ(container.read(auth::authClientProvider)->base(), transport.base);
    EXPECT_EQ(container.read(esimClientProvider)->base(), transport.base);
    EXPECT_EQ(container.read(billing::billingClientProvider)->base(), transport.base);
    EXPECT_EQ(container.read(ticketsClientProvider)->base(), transport.base);
    EXPECT_EQ(container.read(affiliateClientProvider)->base(), transport.base);
    EXPECT_EQ(container.read(agentClientProvider)->base(), transport.base);
    EXPECT_EQ(container.read(vaultClientProvider)->base(), transport.base);
    EXPECT_EQ(container.read(mailClientProvider)->base(), transport.base);
    // For these clients the check is only that reading the provider yields an object; their base
    // is not compared.
    EXPECT_TRUE(container.read(driveClientProvider));
    EXPECT_TRUE(container.read(devicesClientProvider));
    EXPECT_TRUE(container.read(vpnClientProvider));
    EXPECT_TRUE(container.read(pushClientProvider));
    EXPECT_TRUE(container.read(profileClientProvider));
    EXPECT_TRUE(container.read(driveP2pClientProvider));
    EXPECT_TRUE(container.read(configClientProvider));
    EXPECT_TRUE(container.read(blocklistClientProvider));
    EXPECT_TRUE(container.read(auth::magicLinkClientProvider));
    // The account VPN calls (the usage report among them) go to an API host, not the web site.
    const QUrl vpnOrigin = container.read(vpn::mobileVpnClientProvider)->baseOrigin();
    EXPECT_EQ(vpnOrigin, QUrl(QStringLiteral("http://127.0.0.1:9")));
    EXPECT_TRUE(std::dynamic_pointer_cast<api::RetryingHttpClient>(transport.client)->isApiHost(vpnOrigin));
    // The session holds the restored bundle from its first read on.
    const auto session = container.read(auth::magicLinkSessionProvider);
    ASSERT_TRUE(session->isSignedIn());
    EXPECT_EQ(session->userId(), QStringLiteral("u-7"));
    transport.close();
}

TEST_F(Bootstrap, TheLiveActivitySwitchGoesToTheNativeSideAbsentMeaningOff)
{
    QVariantList sent;
    // The registry is shared by the whole process and the handler writes to the local `sent`, so
    // the handler has to be removed before this test ends.
    auto &registry = platform::MethodChannelRegistry::global();
    registry.setHandler(QString::fromLatin1(platform::channels::kLiveActivityPrefs),
                        [&sent](QString method, QVariant arguments) -> QCoro::Task<QVariant> {
                            EXPECT_EQ(method, QStringLiteral("setEnabled"));
                            sent.append(arguments.toMap().value(QStringLiteral("enabled")));
                            co_return QVariant();
                        });
    // Nothing is stored yet, so this push sends false. The one after setBool() sends true, which
    // gives the pair compared below.
    ostrel::testing::waitOrThrow(pushLiveActivitySwitch(startup.prefs));
    startup.prefs->setBool(QStringLiteral("ostrel.live_activity.enabled"), true);
    ostrel::testing::waitOrThrow(pushLiveActivitySwitch(startup.prefs));
    EXPECT_EQ(sent, (QVariantList{false, true}));

    // Without a native side (this build) the push counts as done.
    registry.setHandler(QString::fromLatin1(platform::channels::kLiveActivityPrefs), nullptr);
    EXPECT_NO_THROW(ostrel::testing::waitOrThrow(pushLiveActivitySwitch(startup.prefs)));
}

}  // namespace

#include "app/startup_failure_window.h"
#include "core/platform/analytics.h"

#include <stdexcept>

namespace {

TEST(StartupFailure, AnInterfaceThatCannotStartSaysWhyInAWindowAndIsReported)
{
    // The analytics object is shared by the whole process; exceptions captured earlier would
    // otherwise upset the count of one.
    platform::ProductAnalytics::instance().reset();
    // The text inside the exception is the one thing passed in, and it must turn up twice: as the
    // window's reason and as the reported message.
    const auto window =
        showStartupFailure(std::make_exception_ptr(std::runtime_error("the main window could not be loaded")));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->reason(), QStringLiteral("the main window could not be loaded"));
    const auto captured = platform::ProductAnalytics::instance().capturedExceptions();
    // Stops the test if nothing was captured, because first() may not be called on an empty list.
    ASSERT_EQ(captured.size(), 1);
    EXPECT_EQ(captured.first().message, QStringLiteral("the main window could not be loaded"));
}

}  // namespace
