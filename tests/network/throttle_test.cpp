/*
 * Drives throttle alerts from single rate readings up to the dialog and its answer. The first two
 * tests feed the tracker directly with made-up times; the fixture runs the watcher, queue and
 * dialog host over a real engine with a scripted tunnel. There, a test connects, sets limits, then
 * pushes rate maps stamped with a hand-set clock, and each helper settles events before returning
 * so that state can be checked at once. Mutes live in the preferences store, which outlasts a
 * container. The last tests cover that store and the dialog wording by themselves.
 */
#include "auth_test_support.h"
#include "vpn_engine_doubles.h"

#include "features/auth/application/magic_link_providers.h"
#include "features/network/application/monitor_throttle_alert.h"
#include "features/network/presentation/monitor_throttle_dialog.h"
#include "features/network/presentation/network_screens.h"
#include "features/vpn/application/vpn_engine_providers.h"
#include "features/vpn/application/vpn_log_buffer.h"
#include "features/vpn/data/monitor_throttle_mutes.h"
#include "qml_harness.h"

#include <gtest/gtest.h>

namespace ostrel::network {
namespace {

using ostrel::testing::FakeEngineClock;
using ostrel::testing::ScriptedTunnelBridge;
using ostrel::testing::settleEvents;
using ostrel::testing::waitOrThrow;

// Times are in microseconds, so test steps written in seconds are multiplied by this before they
// reach the tracker or the watcher's clock.
constexpr qint64 kSecond = 1000000;
constexpr qint64 kMiB = 1048576;

// MonitorRate holds download first and upload second, while AppSpeedLimit and MonitorThrottleAlert
// take upload first. Swapping the two still compiles, because all the values are plain integers.
MonitorRates upRate(const QString &app, qint64 up) { return {{app, MonitorRate{0, up}}}; }

struct TrackStep {
    qint64 atSeconds;
    // Upload rate in bytes per second; a negative value means the app has no entry in that step's
    // rate map, which differs from a rate of 0.
    qint64 up;
    bool hits;
};

// 85 % of 1 MiB/s is about 891,290 B/s, so 900,000 counts as being at the limit and 880,000 does
// not. The run is measured from its first qualifying reading: in the second case the dip at 6 s
// makes 7 s the new start, so 16 s is only 9 s in and 17 s hits. The step at 11 s shows that the
// tracker goes on reporting a hit while the rate holds; showing an alert just once is left to the
// watcher.
TEST(MonitorThrottleTracker, TenSecondsAtEightyFivePercent)
{
    struct Case {
        const char *name;
        std::vector<TrackStep> steps;
    };
    const std::vector<Case> cases{
        {"900,000 B/s against 1 MiB/s hits after 10 s",
         {{0, 900000, false}, {5, 900000, false}, {9, 900000, false}, {10, 900000, true}, {11, 900000, true}}},
        {"one reading of 880,000 restarts the count",
         {{0, 900000, false}, {6, 880000, false}, {7, 900000, false}, {16, 900000, false}, {17, 900000, true}}},
        {"a missing rate restarts too", {{0, 900000, false}, {5, -1, false}, {6, 900000, false}, {15, 900000, false}}},
    };
    for (const Case &c : cases) {
        // A fresh tracker for each case, since a run left over from the previous case would move
        // the start time.
        MonitorThrottleTracker tracker;
        const vpn::AppSpeedLimits limits{{QStringLiteral("Zoom"), vpn::AppSpeedLimit{kMiB, 0}}};
        for (const TrackStep &step : c.steps) {
            const MonitorRates rates = step.up < 0 ? MonitorRates{} : upRate(QStringLiteral("Zoom"), step.up);
            const auto hits = tracker.update(limits, step.atSeconds * kSecond, rates, {});
            EXPECT_EQ(!hits.isEmpty(), step.hits) << c.name << " at " << step.atSeconds;
            if (!hits.isEmpty()) {
                // Hits are ordered download, upload, like MonitorRate. The download limit is 0
                // here, meaning none, so that side must stay false.
                EXPECT_EQ(hits[0].second, (MonitorThrottleHits{false, true})) << c.name;
            }
        }
    }
}

TEST(MonitorThrottleTracker, SkipsPseudoAndBlockedAppsAndRestartsOnANewLimit)
{
    MonitorThrottleTracker tracker;
    const vpn::AppSpeedLimit cap{kMiB, kMiB};
    const vpn::AppSpeedLimits limits{{QStringLiteral("Ostrel"), cap},
                                     {QStringLiteral("Others"), cap},
                                     {QStringLiteral("Slack"), cap},
                                     {QStringLiteral("Zoom"), cap}};
    MonitorRates rates;
    // All four apps run at their full cap in both directions, so whatever is missing from the hits
    // was skipped for its name or for being blocked, not for its rate.
    for (const char *app : {"Ostrel", "Others", "Slack", "Zoom"})
        rates.insert(QString::fromUtf8(app), MonitorRate{kMiB, kMiB});
    // The first update only starts the runs; the hit needs a second one at least 10 s later. The
    // last argument is the set of blocked apps.
    tracker.update(limits, 0, rates, {QStringLiteral("Slack")});
    auto hits = tracker.update(limits, 10 * kSecond, rates, {QStringLiteral("Slack")});
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits[0].first, QStringLiteral("Zoom"));
    EXPECT_EQ(hits[0].second, (MonitorThrottleHits{true, true}));

    // A changed limit starts a new run.
    const vpn::AppSpeedLimits lower{{QStringLiteral("Zoom"), vpn::AppSpeedLimit{kMiB / 2, kMiB}}};
    // Only the upload limit changed, yet the download side, still at its unchanged cap since 0 s,
    // must not hit either: a change in one direction restarts both. The new run starts at 11 s and
    // so completes at 21 s.
    EXPECT_TRUE(tracker.update(lower, 11 * kSecond, rates, {}).isEmpty());
    EXPECT_EQ(tracker.update(lower, 21 * kSecond, rates, {}).size(), 1);
}

// Rates pushed by the test instead of counted from the engine's cards.
class ScriptedRates : public MonitorRatesNotifier {
public:
    // Stands in for a measurement: setting the state notifies whoever listens to the rates
    // provider, just as a real reading would.
    void push(MonitorRates rates) { setState(std::move(rates)); }

protected:
    MonitorRates build(core::Ref &) override { return {}; }
};

// Lets a test switch the signed-in user. The fixture's override of the user id provider watches
// this one, so setting it here reaches the watcher as a change of user. It starts with no user.
const core::StateProvider<std::optional<QString>> testUserProvider{"testUserProvider",
                                                                    [](core::Ref &) { return std::optional<QString>(); }};

// The watcher and its host over the real engine on a scripted tunnel; dialogs are answered by
// the test.
class ThrottleAlertsTest : public auth::test::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the container would be built on a half-prepared backend.
        if (HasFatalFailure())
            return;
        nowUs = 0;
        lifecycle = std::make_unique<platform::AppLifecycle>();
        lifecycle->report(platform::AppLifecycleState::Resumed);
        container = build();
    }

    void TearDown() override
    {
        // The host holds a reference to the container, and the subscription belongs to it, so both
        // go first. Events are settled afterwards to let pending work finish before the base class
        // takes down its backend.
        host.reset();
        kept.cancel();
        container.reset();
        settleEvents();
        BackendTest::TearDown();
    }

    // A container as start-up makes it, the watcher kept alive from the start.
    std::unique_ptr<core::ProviderContainer> build()
    {
        // The container gets a raw lifecycle pointer and a clock that reads nowUs through this
        // fixture, so both must outlive it. Bridge, clock and lifecycle are shared by every
        // container built in one test, which lets a second call act as an app restart.
        auto made = makeContainer(
            {vpn::vpnTunnelBridgeProvider.overrideWithValue(bridge),
             vpn::mobileVpnClientProvider.overrideWithValue(std::make_shared<vpn::MobileVpnClient>(backend->origin(), nullptr)),
             vpn::vpnEngineClockProvider.overrideWithValue(clock), vpn::vpnLatencyProbeProvider.overrideWithValue(nullptr),
             monitorRatesProvider.overrideWith([] { return std::make_shared<ScriptedRates>(); }),
             monitorThrottleClockProvider.overrideWithValue(std::function<qint64()>([this] { return nowUs; })),
             monitorThrottleLifecycleProvider.overrideWithValue(lifecycle.get()),
             auth::magicLinkUserIdProvider.overrideWith([](core::Ref &ref) { return ref.watch(testUserProvider); })});
        // The listener does nothing; it is there to keep the watcher running even when no host is
        // attached, so that hits can queue up before a host starts.
        kept = made->listen(monitorThrottleWatcherProvider, [](const MonitorThrottleState &) {});
        return made;
    }

    // These accessors look up the current container on each call, so they stay right after a test
    // replaces it. A pointer kept from before a rebuild would belong to the old one.
    std::shared_ptr<vpn::V2rayEngine> engine() { return container->read(vpn::v2rayEngineProvider); }
    std::shared_ptr<MonitorThrottleWatcher> watcher() { return container->notifier(monitorThrottleWatcherProvider); }
    MonitorThrottleState state() { return container->read(monitorThrottleWatcherProvider); }

    void connect()
    {
        waitOrThrow(engine()->connectByUri(QStringLiteral("vless://u@127.0.0.1:443#Frankfurt"), QStringLiteral("Frankfurt")));
        settleEvents();
    }
    void limit(const QString &app, qint64 up, qint64 down)
    {
        // Upload comes first, and 0 means no limit in that direction. Passing 0 for both clears
        // the app's limit.
        waitOrThrow(engine()->setAppSpeedLimit(app, {up, down}));
        settleEvents();
    }
    // One rate map at `seconds`.
    void rates(qint64 seconds, MonitorRates map)
    {
        // The clock moves before the push, so the watcher sees the new time when it handles the
        // map. The cast holds because build() overrides the provider with ScriptedRates.
        nowUs = seconds * kSecond;
        std::static_pointer_cast<ScriptedRates>(container->notifier(monitorRatesProvider))->push(std::move(map));
        settleEvents();
    }
    // The same map now and 10 s later: every app in it hits.
    void atLimitFor10s(const MonitorRates &map, qint64 from = 0)
    {
        rates(from, map);
        rates(from + 10, map);
    }
    QStringList throttleLog() const
    {
        QStringList out;
        for (const QString &line : container->read(vpn::vpnLogProvider)->lines()) {
            // Cuts off whatever the log buffer puts before the first bracket, so that tests can
            // compare whole messages.
            if (line.contains(QStringLiteral("[monitor-throttle]")))
                out << line.mid(line.indexOf(u'['));
        }
        return out;
    }
    // A host whose dialogs answer with the next scripted choice (none: dismissed).
    void startHost()
    {
        // A test that calls this twice must reset the host first: this assignment destroys the old
        // item, to which the previous host still holds a pointer.
        hostItem = std::make_unique<QQuickItem>();
        host = std::make_unique<MonitorThrottleAlertHost>(
            *container, hostItem.get(),
            [this](QQuickItem *, MonitorThrottleAlert alert) -> QCoro::Task<std::optional<MonitorThrottleChoice>> {
                // Recorded before the failure below, so a dialog that throws still counts as
                // shown. As this lambda is a coroutine, the exception is kept in the task and
                // reaches the host when it awaits the result, not at the call.
                shown.push_back(alert);
                if (failDialog)
                    throw std::runtime_error("no window");
                std::optional<MonitorThrottleChoice> choice;
                if (!choices.empty()) {
                    choice = choices.front();
                    choices.erase(choices.begin());
                }
                co_return choice;
            },
            [this](QQuickItem *, const QString &app) { opened << app; });
        // Alerts queued before the host existed are presented and answered during this call.
        settleEvents();
    }

    std::shared_ptr<ScriptedTunnelBridge> bridge = std::make_shared<ScriptedTunnelBridge>();
    std::shared_ptr<FakeEngineClock> clock = std::make_shared<FakeEngineClock>();
    std::unique_ptr<platform::AppLifecycle> lifecycle;
    std::unique_ptr<core::ProviderContainer> container;
    core::Subscription kept;
    // Declared before the host so that it is destroyed after it; the same order keeps the
    // lifecycle alive longer than the container.
    std::unique_ptr<QQuickItem> hostItem;
    std::unique_ptr<MonitorThrottleAlertHost> host;
    std::vector<MonitorThrottleAlert> shown;
    std::vector<std::optional<MonitorThrottleChoice>> choices;
    QStringList opened;
    bool failDialog = false;
    qint64 nowUs = 0;
};

TEST_F(ThrottleAlertsTest, QueuedAppsAreShownOneAfterAnother)
{
    connect();
    limit(QStringLiteral("Zoom"), kMiB, 0);
    limit(QStringLiteral("Slack"), 0, kMiB);
    limit(QStringLiteral("Steam"), kMiB, kMiB);
    ASSERT_TRUE(watcher()->active());
    atLimitFor10s({{QStringLiteral("Zoom"), MonitorRate{0, 900000}},
                   {QStringLiteral("Slack"), MonitorRate{900000, 0}},
                   {QStringLiteral("Steam"), MonitorRate{900000, 0}}});
    // The order is that in which the limits were set and the rates listed, not alphabetical. No
    // host is running yet, so nothing leaves the queue.
    EXPECT_EQ(state()->queue, (QStringList{"Zoom", "Slack", "Steam"}));

    // One answer per alert, in queue order: Zoom is acknowledged, Slack asks to change its limit,
    // Steam is dismissed. Only Slack may therefore open the limit screen.
    choices = {MonitorThrottleChoice::ok, MonitorThrottleChoice::changeLimit, std::nullopt};
    startHost();
    ASSERT_EQ(shown.size(), 3u);
    // Upload only for Zoom; Steam is reported in the direction it hit.
    EXPECT_EQ(shown[0], (MonitorThrottleAlert{QStringLiteral("Zoom"), kMiB, 0}));
    EXPECT_EQ(shown[1], (MonitorThrottleAlert{QStringLiteral("Slack"), 0, kMiB}));
    EXPECT_EQ(shown[2], (MonitorThrottleAlert{QStringLiteral("Steam"), 0, kMiB}));
    // The number logged is how many alerts still wait behind the one being shown, so three queued
    // apps give 2, 1, 0.
    EXPECT_EQ(throttleLog(), (QStringList{"[monitor-throttle] alert shown queued=2", "[monitor-throttle] alert shown queued=1",
                                          "[monitor-throttle] alert shown queued=0"}));
    EXPECT_EQ(opened, QStringList{QStringLiteral("Slack")});
    EXPECT_FALSE(state()->showing);
    EXPECT_FALSE(host->presenting());

    // Answered once: no second alert this connection, however long the apps stay at their caps.
    atLimitFor10s({{QStringLiteral("Zoom"), MonitorRate{0, 900000}}}, 20);
    EXPECT_EQ(shown.size(), 3u);
    // A new connection may alert again.
    waitOrThrow(engine()->disconnect(QStringLiteral("test")));
    settleEvents();
    connect();
    // The limit is not set again, so this also relies on the engine keeping it across a
    // disconnect. The scripted choices are used up, so the fourth dialog counts as dismissed.
    atLimitFor10s({{QStringLiteral("Zoom"), MonitorRate{0, 900000}}}, 40);
    EXPECT_EQ(shown.size(), 4u);
}

TEST_F(ThrottleAlertsTest, MutesLastAcrossRestartsUntilTheLimitOrTheUserChanges)
{
    container->set(testUserProvider, std::optional<QString>(QStringLiteral("u1")));
    connect();
    limit(QStringLiteral("Zoom"), kMiB, 0);
    choices = {MonitorThrottleChoice::mute};
    startHost();
    atLimitFor10s(upRate(QStringLiteral("Zoom"), 900000));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(vpn::MonitorThrottleMutes::read(prefs), QStringList{QStringLiteral("Zoom")});

    // A restart of the app: the mute holds.
    host.reset();
    // The preferences store belongs to the fixture and is not rebuilt, so the mute can be found by
    // the new container.
    kept.cancel();
    container = build();
    // A new container starts without a user. The mute must survive that gap and the return of the
    // same user; only a different user clears it.
    container->set(testUserProvider, std::optional<QString>(QStringLiteral("u1")));
    startHost();
    connect();
    atLimitFor10s(upRate(QStringLiteral("Zoom"), 900000));
    EXPECT_EQ(shown.size(), 1u);

    // Another user: the mutes go.
    container->set(testUserProvider, std::optional<QString>(QStringLiteral("u2")));
    settleEvents();
    EXPECT_TRUE(vpn::MonitorThrottleMutes::read(prefs).isEmpty());

    // A changed limit lifts a mute too (the engine does it).
    waitOrThrow(vpn::MonitorThrottleMutes::add(prefs, QStringLiteral("Zoom")));
    limit(QStringLiteral("Zoom"), 2 * kMiB, 0);
    EXPECT_TRUE(vpn::MonitorThrottleMutes::read(prefs).isEmpty());
}

TEST_F(ThrottleAlertsTest, QueueFollowsLimitsForegroundAndConnection)
{
    connect();
    limit(QStringLiteral("Zoom"), kMiB, 0);
    limit(QStringLiteral("Slack"), kMiB, 0);
    limit(QStringLiteral("Steam"), kMiB, 0);
    limit(QStringLiteral("Ostrel"), kMiB, 0);  // refused by the engine: never limited
    waitOrThrow(engine()->setAppBlocked(QStringLiteral("Steam"), true));
    settleEvents();
    // Every app reports the same high upload, but Steam is blocked, Ostrel's limit was refused and
    // Others never had one, leaving Zoom and Slack.
    MonitorRates all;
    for (const char *app : {"Zoom", "Slack", "Steam", "Ostrel", "Others"})
        all.insert(QString::fromUtf8(app), MonitorRate{0, 900000});
    atLimitFor10s(all);
    EXPECT_EQ(state()->queue, (QStringList{"Zoom", "Slack"}));

    // A limit cleared while queued leaves the queue.
    limit(QStringLiteral("Slack"), 0, 0);
    EXPECT_EQ(state()->queue, QStringList{QStringLiteral("Zoom")});

    // Minimised: the queue empties and the runs restart.
    lifecycle->report(platform::AppLifecycleState::Hidden);
    settleEvents();
    EXPECT_TRUE(state()->queue.isEmpty());
    EXPECT_FALSE(watcher()->active());
    // Sent while hidden, so it must not start a run. If it did, the reading at 30 s would complete
    // 10 s and the check below would fail.
    rates(20, all);
    EXPECT_TRUE(state()->queue.isEmpty());
    lifecycle->report(platform::AppLifecycleState::Inactive);  // visible, not focused
    settleEvents();
    EXPECT_TRUE(watcher()->active());
    rates(21, all);
    rates(30, all);
    EXPECT_TRUE(state()->queue.isEmpty());  // 9 s into the new run
    // The run began at 21 s, so 31 s is the first reading that completes it. Zoom can queue again
    // because its earlier entry was dropped without being shown; Slack no longer has a limit.
    rates(31, all);
    EXPECT_EQ(state()->queue, QStringList{QStringLiteral("Zoom")});

    // Disconnected: the same.
    waitOrThrow(engine()->disconnect(QStringLiteral("test")));
    settleEvents();
    EXPECT_TRUE(state()->queue.isEmpty());
    EXPECT_FALSE(watcher()->active());
}

TEST_F(ThrottleAlertsTest, AFailingDialogStillFinishesItsAlert)
{
    connect();
    limit(QStringLiteral("Zoom"), kMiB, 0);
    limit(QStringLiteral("Slack"), kMiB, 0);
    failDialog = true;
    // Started before the hits, unlike in the queue test, so alerts are presented as they arrive.
    startHost();
    atLimitFor10s({{QStringLiteral("Zoom"), MonitorRate{0, 900000}}, {QStringLiteral("Slack"), MonitorRate{0, 900000}}});
    // Both came, one after the other: the failure did not stop the second.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_FALSE(state()->showing);
    EXPECT_FALSE(host->presenting());
    // A failed dialog gives no answer, and that must not be stored as a mute.
    EXPECT_TRUE(vpn::MonitorThrottleMutes::read(prefs).isEmpty());
}

TEST_F(ThrottleAlertsTest, AQueuedHitIsReportedAfterTheRateDrops)
{
    connect();
    limit(QStringLiteral("Steam"), kMiB, kMiB);
    // Steam has limits both ways but only its upload is high, so the alert expected below carries
    // 0 for download.
    atLimitFor10s({{QStringLiteral("Steam"), MonitorRate{0, 900000}}});
    // The latest reading has no hit for Steam; the hit it was queued with stands.
    rates(11, {{QStringLiteral("Steam"), MonitorRate{0, 0}}});
    startHost();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], (MonitorThrottleAlert{QStringLiteral("Steam"), kMiB, 0}));
}

TEST(MonitorThrottleMutes, KeepsTheLatest32)
{
    QTemporaryDir dir;
    auto prefs = std::make_shared<platform::PreferencesStore>(dir.filePath(QStringLiteral("prefs.json")));
    for (int i = 0; i < 33; ++i)
        waitOrThrow(vpn::MonitorThrottleMutes::add(prefs, QStringLiteral("app%1").arg(i)));
    QStringList apps = vpn::MonitorThrottleMutes::read(prefs);
    ASSERT_EQ(apps.size(), 32);
    // Adding app0 to app32 makes 33 entries, one over the cap, so the oldest, app0, is dropped and
    // the order of the rest is kept.
    EXPECT_EQ(apps.first(), QStringLiteral("app1"));
    EXPECT_EQ(apps.last(), QStringLiteral("app32"));
    // Muting again moves the app to the newest end; an empty name is ignored.
    waitOrThrow(vpn::MonitorThrottleMutes::add(prefs, QStringLiteral("app1")));
    waitOrThrow(vpn::MonitorThrottleMutes::add(prefs, QString()));
    // app1 was the oldest entry and is now the last, which shows both the move and that the empty
    // name added after it was not stored.
    EXPECT_EQ(vpn::MonitorThrottleMutes::read(prefs).last(), QStringLiteral("app1"));
    waitOrThrow(vpn::MonitorThrottleMutes::clear(prefs));
    // Clearing removes the key itself instead of storing an empty list.
    EXPECT_FALSE(prefs->contains(QString::fromLatin1(vpn::MonitorThrottleMutes::kKey)));
    // Without a store nothing happens.
    waitOrThrow(vpn::MonitorThrottleMutes::add(nullptr, QStringLiteral("x")));
    EXPECT_FALSE(vpn::MonitorThrottleMutes::contains(nullptr, QStringLiteral("x")));
    // A value of the wrong kind reads as empty.
    prefs->setString(QString::fromLatin1(vpn::MonitorThrottleMutes::kKey), QStringLiteral("Zoom"));
    EXPECT_TRUE(vpn::MonitorThrottleMutes::read(prefs).isEmpty());
}

TEST(MonitorThrottleTexts, BodiesAndNames)
{
    // A direction with limit 0 is left out of the sentence. Units are powers of 1024: 262144 /
    // 1024 gives 256 KB/s, and 1048576 gives 1 MB/s.
    EXPECT_EQ(monitorThrottleBody({QStringLiteral("Zoom"), kMiB, 0}),
              QStringLiteral("It's using all of the 1 MB/s upload limit you set in Network › Usage."));
    EXPECT_EQ(monitorThrottleBody({QStringLiteral("Zoom"), 0, 262144}),
              QStringLiteral("It's using all of the 256 KB/s download limit you set in Network › Usage."));
    EXPECT_EQ(monitorThrottleBody({QStringLiteral("Zoom"), kMiB, 262144}),
              QStringLiteral("It's using all of the 1 MB/s upload and 256 KB/s download limits you set in Network › Usage."));
    EXPECT_EQ(toString(MonitorThrottleAlert{QStringLiteral("Zoom"), 0, 5}), QStringLiteral("MonitorThrottleAlert(Zoom, up: 0, down: 5)"));
    EXPECT_EQ(toString(MonitorThrottleChoice::changeLimit), QStringLiteral("MonitorThrottleChoice.changeLimit"));
    // Inactive means visible without focus, so a dialog can still be seen; hidden and paused stop
    // the alerts.
    EXPECT_TRUE(monitorThrottleCountsAsForeground(platform::AppLifecycleState::Inactive));
    EXPECT_FALSE(monitorThrottleCountsAsForeground(platform::AppLifecycleState::Hidden));
    EXPECT_FALSE(monitorThrottleCountsAsForeground(platform::AppLifecycleState::Paused));
}

}  // namespace
}  // namespace ostrel::network
