#include "app/app_wide_listeners.h"

#include <gtest/gtest.h>

using namespace ostrel::app;

namespace {

TEST(PushRegistration, RegistersWhenTheSignedInFlagTurnsOnOnly)
{
    struct Case {
        std::optional<bool> previous;
        bool next;
        bool registers;
    } cases[] = {
        {std::nullopt, true, true},    // a start with a restored session
        {std::nullopt, false, false},  // a start signed out
        {false, true, true},           // a sign-in
        {true, true, false},           // a token refresh
        {true, false, false},          // a sign-out
        {false, false, false},
    };
    for (const Case &c : cases) {
        int registered = 0;
        onMagicLinkSignInTransition(c.previous, c.next, [&] { ++registered; });
        EXPECT_EQ(registered, c.registers ? 1 : 0) << c.previous.value_or(-1) << " -> " << c.next;
    }
    EXPECT_NO_THROW(onMagicLinkSignInTransition(std::nullopt, true, {}));
}

}  // namespace

#include "api/offline_snapshot_providers.h"
#include "app/bootstrap.h"
#include "app/ostrel_app.h"
#include "async_test_support.h"
#include "core/platform/in_memory_secure_store.h"
#include "features/auth/application/magic_link_providers.h"
#include "features/offline/application/offline_since.h"

#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest/QTest>

namespace {

using namespace ostrel;

api::MobileAuthBundle bundleOf(const char *userId)
{
    api::MobileAuthBundle bundle;
    bundle.userId = QString::fromLatin1(userId);
    bundle.tokens.accessToken = QStringLiteral("a");
    bundle.tokens.refreshToken = QStringLiteral("r");
    return bundle;
}

// The root over bootstrap's overrides, with nothing listening on the API hosts.
class Root : public ::testing::Test {
protected:
    void SetUp() override { qputenv("OSTREL_API_HOSTS", "http://127.0.0.1:9/api"); }
    void TearDown() override
    {
        root.reset();
        container.reset();
        transport.close();
        qunsetenv("OSTREL_API_HOSTS");
    }

    void start(std::optional<api::MobileAuthBundle> restored)
    {
        StartupResult startup{.prefs = std::make_shared<platform::PreferencesStore>(dir.filePath(QStringLiteral("p.json"))),
                              .secureStore = std::make_shared<platform::InMemorySecureStore>(),
                              .bundle = std::move(restored)};
        transport = ApiTransport::build(startup.prefs);
        container = std::make_unique<core::ProviderContainer>(bootstrapOverrides(startup, transport));
        root = std::make_unique<OstrelApp>(*container, lifecycle, [this] { ++registrations; });
    }
    std::shared_ptr<auth::MagicLinkSession> session() { return container->read(auth::magicLinkSessionProvider); }

    QTemporaryDir dir;
    platform::AppLifecycle lifecycle;
    ApiTransport transport;
    std::unique_ptr<core::ProviderContainer> container;
    std::unique_ptr<OstrelApp> root;
    int registrations = 0;
};

TEST_F(Root, ARestoredSessionRegistersForPushOnceAndEachLaterSignInAgain)
{
    start(bundleOf("u-1"));
    EXPECT_EQ(registrations, 1);
    EXPECT_EQ(root->router().uri(), QStringLiteral("/home"));

    ostrel::testing::waitOrThrow(session()->signOut());
    EXPECT_EQ(registrations, 1);
    ostrel::testing::waitOrThrow(session()->signIn(bundleOf("u-2")));
    EXPECT_EQ(registrations, 2);
}

TEST_F(Root, AStartSignedOutRegistersNothing)
{
    start(std::nullopt);
    EXPECT_EQ(registrations, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return root->router().uri() == QStringLiteral("/home"); }, 5000));
}

TEST_F(Root, SigningOutDropsThePreviousAccountsOfflineSnapshots)
{
    start(bundleOf("u-1"));
    auto store = container->read(app::offlineSnapshotStoreProvider);
    ostrel::testing::waitOrThrow(store->write(QStringLiteral("call"), QStringLiteral("u-1"), QStringLiteral("/call/v1/numbers"),
                                              QStringLiteral("{}")));
    offline::setOfflineSince(*container, QStringLiteral("call"), QDateTime::currentDateTime());

    ostrel::testing::waitOrThrow(session()->signOut());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !ostrel::testing::waitOrThrow(store->hasAny(QStringLiteral("call"), QStringLiteral("u-1"))); }, 5000));
    EXPECT_EQ(container->read(offline::offlineSinceProvider(QStringLiteral("call"))), std::nullopt);
}

TEST_F(Root, TheBackActionPopsOrGoesHome)
{
    start(bundleOf("u-1"));
    root->router().go(QStringLiteral("/unavailable"));
    root->backOrHome();  // first page of its branch: nothing to pop
    EXPECT_EQ(root->router().uri(), QStringLiteral("/home"));

    root->router().go(QStringLiteral("/settings"));
    root->router().push(QStringLiteral("/unavailable"));
    ASSERT_EQ(root->router().uri(), QStringLiteral("/unavailable"));
    root->backOrHome();
    EXPECT_EQ(root->router().uri(), QStringLiteral("/settings"));
}

TEST_F(Root, PartsThatShowNothingAtFirstWaitForTheWindowsFirstFrame)
{
    start(std::nullopt);
    EXPECT_TRUE(root->firstFrameShown());  // nothing awaited

    root->awaitFirstFrame();
    EXPECT_FALSE(root->firstFrameShown());
    QQuickWindow window;
    window.resize(40, 40);
    root->attachWindow(&window);
    EXPECT_FALSE(root->firstFrameShown());  // not drawn yet
    window.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return root->firstFrameShown(); }, 5000));

    // No window to wait for.
    root->awaitFirstFrame();
    root->attachWindow(nullptr);
    EXPECT_TRUE(root->firstFrameShown());
}

}  // namespace
