/*
 * Starts the app's root over the overrides that bootstrap builds and checks what it sets in
 * motion: push registrations, the reactors it keeps alive, what a sign-out clears, the back action
 * and the wait for the first frame. A Root test calls start() first, because session(),
 * `container` and `root` are empty until then. start() builds preferences, transport, container
 * and root in that order, each from the ones before. The rule for sign-in transitions is tested on
 * its own as a plain function that needs no container.
 */
#include "app/app_wide_listeners.h"

#include <gtest/gtest.h>

using namespace ostrel::app;

namespace {

TEST(PushRegistration, RegistersWhenTheSignedInFlagTurnsOnOnly)
{
    // Registration needs `next` to be true and `previous` to be anything but true, so an unknown
    // earlier state counts like signed out.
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
    // This transition asks for a registration, but no callback is given; that must pass quietly.
    EXPECT_NO_THROW(onMagicLinkSignInTransition(std::nullopt, true, {}));
}

}  // namespace

#include "api/offline_snapshot_providers.h"
#include "app/bootstrap.h"
#include "app/ostrel_app.h"
#include "async_test_support.h"
#include "core/platform/in_memory_secure_store.h"
#include "core/platform/well_known_dirs.h"
#include "features/auth/application/magic_link_providers.h"
#include "features/call/application/call_voice.h"
#include "features/mail/application/mail_providers.h"
#include "features/network/application/monitor_history.h"
#include "features/network/application/monitor_throttle_alert.h"
#include "features/network/application/usage_day_history.h"
#include "features/offline/application/offline_since.h"
#include "features/push/application/live_activity.h"
#include "features/push/application/push_providers.h"
#include "features/vpn/application/blocklist_sync.h"
#include "features/vpn/application/vpn_usage_reporter.h"
#include "features/vpn/application/wireguard_pairing.h"
#include "features/auth/application/forced_sign_out.h"

#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest/QTest>

namespace {

using namespace ostrel;

// The tokens are the same for each account, so two bundles differ only in their user id.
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
    void SetUp() override
    {
        // Has to be set before start(), which builds the transport from these hosts.
        qputenv("OSTREL_API_HOSTS", "http://127.0.0.1:9/api");
        platform::WellKnownDirs::setBaseOverride(dir.path());  // files the reactors write stay here
    }
    void TearDown() override
    {
        platform::WellKnownDirs::setBaseOverride({});
        // The root refers to the container, so it goes first. The transport is closed last, once
        // the container, whose overrides were built from it, is gone.
        root.reset();
        container.reset();
        transport.close();
        qunsetenv("OSTREL_API_HOSTS");
    }

    // `restored` is the session found at start-up, with nullopt meaning signed out. `extra` lets a
    // test add its own overrides to those of bootstrap.
    void start(std::optional<api::MobileAuthBundle> restored, std::vector<core::Override> extra = {})
    {
        // Preferences go to a file in the temporary folder and secrets stay in memory, so no test
        // sees what another one stored.
        StartupResult startup{.prefs = std::make_shared<platform::PreferencesStore>(dir.filePath(QStringLiteral("p.json"))),
                              .secureStore = std::make_shared<platform::InMemorySecureStore>(),
                              .bundle = std::move(restored)};
        transport = ApiTransport::build(startup.prefs);
        std::vector<core::Override> overrides = bootstrapOverrides(startup, transport);
        overrides.insert(overrides.end(), extra.begin(), extra.end());
        container = std::make_unique<core::ProviderContainer>(std::move(overrides));
        // The callback takes the place of the real push registration and only counts how often it
        // is asked for.
        root = std::make_unique<OstrelApp>(*container, lifecycle, [this] { ++registrations; });
    }
    std::shared_ptr<auth::MagicLinkSession> session() { return container->read(auth::magicLinkSessionProvider); }

    // Declared first and so destroyed last, after the objects that may still have files in it.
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
    // The count is already 1 when start() returns: a restored session registers while the root is
    // being built, without the event loop having to run.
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
    // The signed-out start may reach /home a little later, so the event loop is run for up to five
    // seconds instead of checking at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return root->router().uri() == QStringLiteral("/home"); }, 5000));
}

TEST_F(Root, SigningOutDropsThePreviousAccountsOfflineSnapshots)
{
    start(bundleOf("u-1"));
    auto store = container->read(app::offlineSnapshotStoreProvider);
    // The snapshot is filed under the area "call" and the user id "u-1", the same pair that
    // hasAny() asks for after the sign-out.
    ostrel::testing::waitOrThrow(store->write(QStringLiteral("call"), QStringLiteral("u-1"), QStringLiteral("/call/v1/numbers"),
                                              QStringLiteral("{}")));
    offline::setOfflineSince(*container, QStringLiteral("call"), QDateTime::currentDateTime());

    ostrel::testing::waitOrThrow(session()->signOut());
    // The snapshots may still be there when signOut() completes, so the store is polled until they
    // are gone.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !ostrel::testing::waitOrThrow(store->hasAny(QStringLiteral("call"), QStringLiteral("u-1"))); }, 5000));
    EXPECT_EQ(container->read(offline::offlineSinceProvider(QStringLiteral("call"))), std::nullopt);
}

// The provider itself, built by its own factory, with the moment it is first built noted.
template <typename N>
core::Override notingFirstBuild(const core::BasicProvider<N> &provider, std::shared_ptr<QStringList> built)
{
    using Factory = typename core::BasicProvider<N>::Factory;
    // Keeps the provider's own key and creates its real notifier, so the reactor behaves as usual
    // and only its creation is noted. Each factory call appends the name, so a second entry would
    // reveal a second notifier. The provider is captured by reference and must outlive the
    // container, which holds for the namespace-level providers passed here.
    return core::Override{provider.key(), std::make_shared<const Factory>([&provider, built] {
                              built->append(provider.name());
                              return provider.createNotifier(nullptr);
                          }),
                          false};
}

// Key storage that counts removals, so the WireGuard wipe at a sign-out shows.
class CountingKeyStorage final : public vpn::WireguardKeyStorage {
public:
    // Reports that no key is stored; the sign-out is expected to call remove() even so.
    QCoro::Task<std::optional<QString>> read(QString) override { co_return std::nullopt; }
    QCoro::Task<> write(QString, QString) override { co_return; }
    QCoro::Task<> remove(QString) override
    {
        ++removed;
        co_return;
    }
    int removed = 0;
};

// Works in two halves. First the wrapped factories log the order in which start() creates the
// reactors. Then a single sign-out must show one effect in each of several areas: keys, traffic
// history, push token, calls, offline snapshots and mail.
TEST_F(Root, KeepsEveryAppWideReactorAliveInOrderAndEachReactsToOneSignOut)
{
    // The reactors the root keeps for the whole run, in the order it keeps them.
    const std::vector<const core::ProviderBase *> reactors = {
        &vpn::blocklistSyncProvider,
        &auth::forcedSignOutStartupLogProvider,
        &vpn::wireguardSignOutWipeProvider,
        &vpn::vpnUsageReporterProvider,
        &push::liveActivityBridgeProvider,
        &network::desktopUsageRecorderProvider,
        &network::monitorHistoryProvider,
        &network::monitorHistorySignOutProvider,
        &network::monitorThrottleWatcherProvider,
        &push::liveActivitySyncOnSignInProvider,
        &push::pushLaunchLinkProvider,
        &push::pushSignOutProvider,
        &call::callSignOutProvider,
        &app::offlineSnapshotSignOutProvider,
        &mail::mailSignOutProvider,
        &call::callVoiceStartupProvider,
        &call::callAutoOpenProvider,
    };
    // The expected names come from the providers themselves, so renaming one does not break the
    // comparison.
    QStringList expected;
    for (const core::ProviderBase *reactor : reactors)
        expected.append(reactor->name());

    auto built = std::make_shared<QStringList>();
    auto keys = std::make_shared<CountingKeyStorage>();
    int tokenRemovals = 0;
    int callCleanUps = 0;
    int mailOverviewBuilds = 0;
    // Must wrap the same providers as `reactors` above. One that is listed there but not wrapped
    // here never logs its name, and the order check fails. The overrides after them replace
    // clean-up work and the mail overview with counters.
    start(bundleOf("u-1"),
          {notingFirstBuild(vpn::blocklistSyncProvider, built),
           notingFirstBuild(auth::forcedSignOutStartupLogProvider, built),
           notingFirstBuild(vpn::wireguardSignOutWipeProvider, built),
           notingFirstBuild(vpn::vpnUsageReporterProvider, built),
           notingFirstBuild(push::liveActivityBridgeProvider, built),
           notingFirstBuild(network::desktopUsageRecorderProvider, built),
           notingFirstBuild(network::monitorHistoryProvider, built),
           notingFirstBuild(network::monitorHistorySignOutProvider, built),
           notingFirstBuild(network::monitorThrottleWatcherProvider, built),
           notingFirstBuild(push::liveActivitySyncOnSignInProvider, built),
           notingFirstBuild(push::pushLaunchLinkProvider, built),
           notingFirstBuild(push::pushSignOutProvider, built),
           notingFirstBuild(call::callSignOutProvider, built),
           notingFirstBuild(app::offlineSnapshotSignOutProvider, built),
           notingFirstBuild(mail::mailSignOutProvider, built),
           notingFirstBuild(call::callVoiceStartupProvider, built),
           notingFirstBuild(call::callAutoOpenProvider, built),
           vpn::wireguardDeviceKeyStoreProvider.overrideWithValue(std::make_shared<vpn::WireguardDeviceKeyStore>(keys)),
           push::pushTokenDeleterProvider.overrideWithValue(push::PushTokenDeleter([&]() -> QCoro::Task<void> {
               ++tokenRemovals;
               co_return;
           })),
           call::callSignOutCleanupProvider.overrideWithValue(call::CallSignOutCleanup([&](std::optional<QString>) -> QCoro::Task<void> {
               ++callCleanUps;
               co_return;
           })),
           mail::mailOverviewProvider.overrideWith([&](core::Ref &) -> QCoro::Task<std::optional<api::MailOverview>> {
               ++mailOverviewBuilds;
               co_return std::nullopt;
           })});
    // Takes the first entry of each name, so a repeated creation cannot disturb the order check;
    // repeats are caught by the count at the end of the test.
    QStringList inOrder;
    for (const QString &name : *built) {
        if (expected.contains(name) && !inOrder.contains(name))
            inOrder.append(name);
    }
    EXPECT_EQ(inOrder, expected);

    // What the sign-out should take away: a destination of the month, an offline snapshot.
    auto history = container->read(network::monitorHistoryProvider);
    vpn::VpnTrafficService card;
    vpn::VpnTrafficDestination destination;
    destination.host = QStringLiteral("example.org");
    destination.downBytes = 10;
    card.destinations = {destination};
    history->observe({card}, true);
    // Makes sure there is something to lose, since a size of zero after the sign-out would
    // otherwise prove nothing.
    ASSERT_EQ(history->size(), 1);
    auto store = container->read(app::offlineSnapshotStoreProvider);
    ostrel::testing::waitOrThrow(store->write(QStringLiteral("call"), QStringLiteral("u-1"), QStringLiteral("/call/v1/numbers"),
                                              QStringLiteral("{}")));
    // The subscription is held in a variable so that the overview stays in use. Its first build
    // happens with the listen, and the second one expected below comes from the sign-out.
    auto mailOverview = container->listen(mail::mailOverviewProvider, [](const auto &) {});
    ASSERT_EQ(mailOverviewBuilds, 1);

    ostrel::testing::waitOrThrow(session()->signOut());
    // The key wipe may finish after signOut() completes, so it is awaited; the event loop runs
    // meanwhile.
    EXPECT_TRUE(QTest::qWaitFor([&] { return keys->removed > 0; }, 5000)) << "the WireGuard keys stayed";
    EXPECT_EQ(history->size(), 0);
    // Exactly one: the clean-up is neither skipped nor done twice for one sign-out. The same holds
    // for the call clean-up.
    EXPECT_EQ(tokenRemovals, 1);
    EXPECT_EQ(callCleanUps, 1);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !ostrel::testing::waitOrThrow(store->hasAny(QStringLiteral("call"), QStringLiteral("u-1"))); }, 5000));
    EXPECT_EQ(mailOverviewBuilds, 2);
    // A sign-out makes the reactors act but must not dispose of them, or the next account's
    // sign-out would find nobody listening.
    for (const core::ProviderBase *reactor : reactors)
        EXPECT_TRUE(container->exists(*reactor)) << reactor->name().toStdString();
    for (const QString &name : expected)
        EXPECT_EQ(built->count(name), 1) << name.toStdString();  // none was made again
}

TEST_F(Root, TheBackActionPopsOrGoesHome)
{
    start(bundleOf("u-1"));
    root->router().go(QStringLiteral("/unavailable"));
    root->backOrHome();  // first page of its branch: nothing to pop
    EXPECT_EQ(root->router().uri(), QStringLiteral("/home"));

    root->router().go(QStringLiteral("/settings"));
    // push() keeps /settings underneath, so there is a page to pop back to, whereas the go() above
    // left /unavailable alone in its stack.
    root->router().push(QStringLiteral("/unavailable"));
    ASSERT_EQ(root->router().uri(), QStringLiteral("/unavailable"));
    root->backOrHome();
    EXPECT_EQ(root->router().uri(), QStringLiteral("/settings"));
}

TEST_F(Root, PartsThatShowNothingAtFirstWaitForTheWindowsFirstFrame)
{
    start(std::nullopt);
    EXPECT_TRUE(root->firstFrameShown());  // nothing awaited

    // Starts the wait and clears the flag; until this call the root counts as shown, so a caller
    // that never waits is not held up.
    root->awaitFirstFrame();
    EXPECT_FALSE(root->firstFrameShown());
    QQuickWindow window;
    window.resize(40, 40);
    // Attaching the window is not enough. The flag turns only after the window has been shown and
    // has drawn a frame, which needs the event loop to run.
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
