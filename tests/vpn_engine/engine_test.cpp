// The VPN engine on a fake clock and a scripted bridge: the publishing rule, connects and
// their overtaking, failure texts, telemetry, the latency probe, the watchdog, a dead tunnel,
// the server's VPN switch and the logs.

#include "core/platform/preferences_store.h"
#include "core/platform/quit_wait.h"
#include "features/vpn/application/v2ray_engine.h"
#include "features/vpn/domain/engine_snapshot.h"
#include "mihomo_control.h"
#include "vpn_engine_doubles.h"

#include <async_test_support.h>
#include <exceptions.h>

#include <QByteArray>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace ostrel::vpn;
using ostrel::testing::FakeEngineClock;
using ostrel::testing::ScriptedTunnelBridge;
using ostrel::testing::settleEvents;
using ostrel::testing::waitOrThrow;

namespace {

// The two links differ in address and name, so a test can tell from the bridge's calls which
// server a connect went to.
const QString kLink = QStringLiteral("vless://u@127.0.0.1:443#Frankfurt");
const QString kOtherLink = QStringLiteral("vless://u@127.0.0.2:443#Amsterdam");

// Runs a real engine over a fake clock and a scripted bridge. Nothing here waits for real seconds:
// a test moves the clock by hand and then reads the snapshot, the recorded snapshots, the bridge's
// calls or the number of active timers.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { makeEngine(); }

    // May be called again within a test to stand for a restart of the app: the new engine gets the
    // same bridge, clock and log, and the old engine is destroyed by the assignment. It does not
    // clear published, so older snapshots stay in front.
    void makeEngine()
    {
        engine = std::make_unique<V2rayEngine>(V2rayEngine::Dependencies{
            bridge, clock, nullptr, [this]() -> QCoro::Task<int> {
                // The probe takes its time on the fake clock, so probeMs is the latency the engine
                // measures: 42 here gives a latencyMs of 42.
                clock->advance(probeMs);
                co_return probeStatus;
            }});
        engine->setLog(log);
        // Takes a copy of the snapshot at each changed signal, so short-lived stages such as
        // disconnecting can still be checked after the engine has moved on.
        QObject::connect(engine.get(), &V2rayEngine::changed, [this] { published.push_back(engine->snapshot()); });
    }

    // Merges only neighbours with the same stage, since telemetry and latency publish again within
    // connected: connecting, connected, connected becomes connecting, connected. A stage that
    // comes back later is listed again.
    std::vector<EngineStage> stages() const
    {
        std::vector<EngineStage> out;
        for (const auto &s : published) {
            if (out.empty() || out.back() != s.stage)
                out.push_back(s.stage);
        }
        return out;
    }

    // Waits for the connect's task and then lets the remaining events run. Both are needed before
    // a check of the stage, because work can still be queued when the task is done.
    void connectAndSettle(const QString &link = kLink, std::optional<QString> label = QStringLiteral("DE \u00b7 Frankfurt"))
    {
        waitOrThrow(engine->connectByUri(link, label));
        settleEvents();
    }

    // The clock, the bridge and the log stand before the engine, so they are destroyed after it.
    // The bridge also keeps its list of calls when the engine is replaced, which is why some tests
    // compare counts with an earlier value.
    std::shared_ptr<FakeEngineClock> clock = std::make_shared<FakeEngineClock>();
    std::shared_ptr<ScriptedTunnelBridge> bridge = std::make_shared<ScriptedTunnelBridge>();
    std::shared_ptr<VpnLogBuffer> log = std::make_shared<VpnLogBuffer>();
    std::unique_ptr<V2rayEngine> engine;
    std::vector<EngineSnapshot> published;
    // Both are read again at each probe, so a test can change them between two rounds. The
    // defaults give a good answer that takes no time.
    int probeStatus = 204;
    qint64 probeMs = 0;
};

}  // namespace

TEST(EngineSnapshot, CopiesAndStageSets)
{
    EngineSnapshot locked;
    locked.networkLocked = true;
    locked.error = QStringLiteral("e");
    // Going to connected drops the network lock without being asked to. The next two lines show
    // that idle, or a change without a stage, leaves it as it was.
    EXPECT_FALSE(locked.copyWith({.stage = EngineStage::connected}).networkLocked);
    EXPECT_TRUE(locked.copyWith({.stage = EngineStage::idle}).networkLocked);
    EXPECT_TRUE(locked.copyWith({.latencyMs = 5}).networkLocked);
    EXPECT_EQ(locked.copyWith({.latencyMs = 5}).error, QStringLiteral("e"));
    // A field left out of the change keeps its old value, as the error did one line above, so
    // emptying one needs its own flag.
    EXPECT_FALSE(locked.copyWith({.clearError = true}).error);
    // When one change holds both a value and its clear flag, the flag wins: the 80 is not taken.
    EXPECT_FALSE(locked.copyWith({.latencyMs = 80, .clearLatency = true}).latencyMs);
    // Five of these seven stages count as live, disconnecting among them; idle and failed do not.
    // A new stage has to be added to this list by hand to be checked.
    for (const EngineStage stage : {EngineStage::idle, EngineStage::initializing, EngineStage::connecting, EngineStage::reasserting,
                                    EngineStage::connected, EngineStage::disconnecting, EngineStage::failed})
        EXPECT_EQ(isLiveStage(stage), stage != EngineStage::idle && stage != EngineStage::failed) << engineStageName(stage).toStdString();
}

TEST_F(EngineTest, ConnectPublishesConnectingThenConnectedAndDisconnectGoesIdle)
{
    connectAndSettle();
    EXPECT_EQ(stages(), (std::vector{EngineStage::connecting, EngineStage::connected}));
    EXPECT_EQ(engine->snapshot().activeRemark, QStringLiteral("DE \u00b7 Frankfurt"));
    EXPECT_TRUE(waitOrThrow(engine->readNativeVpnLog()).endsWith(QStringLiteral(" [desktop_vpn] connect start")));
    const qint64 intent = engine->connectIntent();

    waitOrThrow(engine->disconnect(QStringLiteral("home_toggle")));
    EXPECT_EQ(stages(), (std::vector{EngineStage::connecting, EngineStage::connected, EngineStage::disconnecting, EngineStage::idle}));
    // A disconnect raises the connect intent too, by exactly one.
    EXPECT_EQ(engine->connectIntent(), intent + 1);
    EXPECT_EQ(clock->activeTimers(), 0);  // telemetry, latency and watchdog all stopped
    // The line names the stage the disconnect found, connected, so it has to be written before the
    // engine moves to disconnecting.
    EXPECT_TRUE(log->lines().last().endsWith(QStringLiteral("  disconnect requested reason=home_toggle stage=connected")));
}

TEST_F(EngineTest, OvertakenConnectsDropTheirResults)
{
    // Two in a row: the first stops after its yield.
    auto first = engine->connectByUri(kLink, QStringLiteral("first"));
    // No events run between the two calls, so the second one starts while the first still waits at
    // its yield.
    auto second = engine->connectByUri(kOtherLink, QStringLiteral("second"));
    waitOrThrow(std::move(first));
    waitOrThrow(std::move(second));
    settleEvents();
    // The space after connect matters: it keeps calls such as connections out of the count.
    EXPECT_EQ(bridge->count(QStringLiteral("connect ")), 1);
    // Not even a connecting snapshot may carry the label first. An engine that published before
    // its yield would fail here.
    for (const auto &s : published)
        EXPECT_EQ(s.activeRemark, QStringLiteral("second"));

    // A disconnect while the bridge connects: the old connect neither subscribes nor publishes.
    published.clear();
    // Keeps the bridge's connect waiting until releaseConnect(), so that the disconnect can run
    // from start to end in between.
    bridge->holdConnect = true;
    auto held = engine->connectByUri(kLink, QStringLiteral("held"));
    settleEvents();
    waitOrThrow(engine->disconnect(QStringLiteral("home_toggle")));
    // The old connect gets its success only now, when the engine is already idle. If it did not
    // notice that it was overtaken, connected would follow idle in the list below.
    bridge->releaseConnect();
    waitOrThrow(std::move(held));
    settleEvents();
    EXPECT_EQ(stages(), (std::vector{EngineStage::connecting, EngineStage::disconnecting, EngineStage::idle}));
    EXPECT_EQ(engine->snapshot().stage, EngineStage::idle);
}

TEST_F(EngineTest, FailuresArePublishedWithCleanTexts)
{
    // 5 characters of text and 195 of filling make 200. The expected message keeps the first 157
    // and adds three dots, 160 in all, not counting the prefix before them.
    const QString link200 = QStringLiteral("boom ") + QString(195, u'x');
    // The third row shows the cleaning: the whole link up to the next space becomes <link>, the
    // line break and the space after it become one space, and secret=abc becomes <secret>.
    const struct {
        const char *what;
        std::exception_ptr error;
        QString link;
        QString expected;
        // Whether the desktop log gets a line with the word failed. A link that is refused as
        // invalid leaves none there.
        bool desktopLine;
    } rows[] = {
        {"bad link", nullptr, QStringLiteral("trojan://x@h"), QStringLiteral("Server link is invalid"), false},
        {"probe", std::make_exception_ptr(VpnProbeFailed(QStringLiteral("ERR ms=3000 reason=timeout"))), kLink,
         QStringLiteral("connect_probe_failed: the internet isn't reachable through this server (ERR ms=3000 reason=timeout)"), true},
        {"links and secrets", std::make_exception_ptr(StateError(QStringLiteral("dial vless://u@h:1?a=b failed,\n secret=abc"))),
         kLink, QStringLiteral("Connection failed \u00b7 dial <link> failed, <secret>"), true},
        {"long", std::make_exception_ptr(std::runtime_error(link200.toStdString())), kLink,
         QStringLiteral("Connection failed \u00b7 ") + link200.left(157) + QStringLiteral("..."), true},
    };
    // One engine runs through all rows, so from the second row on each connect starts from the
    // failed stage of the row before.
    for (const auto &row : rows) {
        bridge->connectError = row.error;
        // Without this, a failed line left by an earlier row would satisfy the log check of a
        // later one.
        waitOrThrow(engine->clearNativeVpnLog());
        connectAndSettle(row.link, QStringLiteral("label"));
        EXPECT_EQ(engine->snapshot().stage, EngineStage::failed) << row.what;
        EXPECT_EQ(engine->snapshot().error, row.expected) << row.what;
        EXPECT_EQ(engine->snapshot().activeRemark, QStringLiteral("label")) << row.what;
        // With both sides negated this still compares the two plainly: the log contains failed
        // exactly when the row expects it.
        EXPECT_EQ(!waitOrThrow(engine->readNativeVpnLog()).contains(QStringLiteral("failed")), !row.desktopLine) << row.what;
        EXPECT_EQ(clock->activeTimers(), 0) << row.what;  // failed cancels the watchdog
    }
}

TEST_F(EngineTest, TelemetryGivesTotalsRatesDurationAndCards)
{
    // One open connection that carries all 10000 bytes of the total, so the traffic card below
    // must show the same number.
    bridge->connections = ostrel::api::Json::parse(R"({"uploadTotal": 10000, "downloadTotal": 0, "connections": [
        {"id": "c1", "upload": 10000, "download": 0, "chains": ["PROXY"], "rule": "Match",
         "metadata": {"host": "www.youtube.com", "destinationIP": "142.250.1.1", "destinationPort": "443", "network": "tcp"}}]})");
    connectAndSettle();
    ASSERT_EQ(engine->snapshot().stage, EngineStage::connected);
    // The first sample: totals, no rates, zero time.
    EXPECT_EQ(engine->snapshot().uploadBytes, 10000);
    // A rate needs two samples. Taking the 10000 bytes sent so far as traffic of this moment would
    // show a false peak at each connect.
    EXPECT_EQ(engine->snapshot().uploadBps, 0);
    EXPECT_EQ(engine->snapshot().duration, QStringLiteral("00:00:00"));
    ASSERT_FALSE(engine->snapshot().trafficServices.isEmpty());
    EXPECT_EQ(engine->snapshot().trafficServices[0].upBytes, 10000);

    // The next sample has no list of connections and a text in place of a number; the upload total
    // must still be used.
    bridge->connections = ostrel::api::Json::parse(R"({"uploadTotal": 60000, "downloadTotal": "x"})");
    clock->advance(1000);
    // 60000 - 10000 = 50000 bytes within 1000 ms, so the rates are in bytes per second.
    EXPECT_EQ(engine->snapshot().uploadBps, 50000);
    EXPECT_EQ(engine->snapshot().downloadBytes, 0);  // not a number counts as 0
    EXPECT_EQ(engine->snapshot().duration, QStringLiteral("00:00:01"));

    // Applied by hand: 400 ms apart, and totals that fall give no rate.
    const QDateTime at = clock->now();
    // Sets the base for the next sample: upload 60000 and download 0 at a known time.
    engine->applyDesktopTelemetry(ostrel::api::Json::parse(R"({"uploadTotal": 60000, "downloadTotal": 0})"), at);
    engine->applyDesktopTelemetry(ostrel::api::Json::parse(R"({"uploadTotal": 100, "downloadTotal": 1000})"), at.addMSecs(400));
    // 1000 bytes in 400 ms are 2500 per second, so the rate follows the real gap between samples
    // and does not assume one second.
    EXPECT_EQ(engine->snapshot().downloadBps, 2500);
    // Upload fell from 60000 to 100. The rate is held at 0 and does not go negative, while the
    // total itself takes the new, lower value.
    EXPECT_EQ(engine->snapshot().uploadBps, 0);
    EXPECT_EQ(engine->snapshot().uploadBytes, 100);
    // Totals past 64 bits count as 0, never as a negative number.
    engine->applyDesktopTelemetry(ostrel::api::Json::parse(R"({"uploadTotal": 1e300, "downloadTotal": 18446744073709551615})"),
                                  at.addMSecs(800));
    // 1e300 and 2^64 - 1 both lie above the largest signed 64-bit number. A plain conversion of
    // the second could come out as -1.
    EXPECT_EQ(engine->snapshot().uploadBytes, 0);
    EXPECT_EQ(engine->snapshot().downloadBytes, 0);

    // 3725 seconds are 1 hour, 2 minutes and 5 seconds; the argument is in milliseconds.
    EXPECT_EQ(V2rayEngine::formatDuration(3725 * 1000), QStringLiteral("01:02:05"));
    // Hours run on past 24 and past two digits, with no days and no wrap to zero.
    EXPECT_EQ(V2rayEngine::formatDuration(100LL * 3600 * 1000), QStringLiteral("100:00:00"));
}

TEST_F(EngineTest, OnePollInFlightAndRouteDecisionsOnlyWhileConnected)
{
    // While idle the answer is an empty list and not an error, so a caller need not check the
    // stage first.
    EXPECT_TRUE(waitOrThrow(engine->readRecentRouteDecisions()).isEmpty());
    bridge->holdConnect = true;
    auto connecting = engine->connectByUri(kLink, QStringLiteral("x"));
    settleEvents();
    EXPECT_TRUE(waitOrThrow(engine->readRecentRouteDecisions()).isEmpty());
    EXPECT_EQ(bridge->count(QStringLiteral("routes")), 0);  // no call while connecting
    bridge->releaseConnect();
    waitOrThrow(std::move(connecting));
    settleEvents();
    // One decision with default values is enough, as only the size of the list is checked.
    bridge->decisions = {VpnRouteDecision{}};
    EXPECT_EQ(waitOrThrow(engine->readRecentRouteDecisions()).size(), 1);
}

TEST_F(EngineTest, LatencyCountsAnswersFrom200To399)
{
    probeMs = 42;
    connectAndSettle();
    // The first probe runs on connecting, with no move of the clock by the test.
    EXPECT_EQ(engine->snapshot().latencyMs, 42);
    probeStatus = 404;
    // A different time together with the bad status: if the 404 were counted, the latency would
    // read 90 in the check below.
    probeMs = 90;
    // Probes are 10 seconds apart, so this step brings on the next one.
    clock->advance(10000);
    EXPECT_EQ(engine->snapshot().latencyMs, 42);  // unchanged
    probeStatus = 204;
    clock->advance(10000);
    EXPECT_EQ(engine->snapshot().latencyMs, 90);
    // Never published outside connected.
    waitOrThrow(engine->disconnect(QStringLiteral("home_toggle")));
    // Goes through every recorded snapshot, also those of the disconnect. The latency was 90 just
    // before it, so the engine has to clear it on leaving connected.
    for (const auto &s : published) {
        if (s.stage != EngineStage::connected) {
            EXPECT_FALSE(s.latencyMs) << engineStageName(s.stage).toStdString();
        }
    }
}

TEST_F(EngineTest, WatchdogEndsAStuckConnectAndThePreflight)
{
    // The bridge's connect succeeds but reports only connecting, so nothing but the watchdog can
    // end this attempt.
    bridge->stateAfterConnect = DesktopVpnState::connecting;
    connectAndSettle(kLink, QStringLiteral("stuck"));
    ASSERT_EQ(engine->snapshot().stage, EngineStage::connecting);
    // The limit is 35000 ms: one millisecond earlier nothing may have changed, and the next step
    // reaches it exactly.
    clock->advance(34999);
    EXPECT_EQ(engine->snapshot().stage, EngineStage::connecting);
    clock->advance(1);
    // The watchdog takes the tunnel down by way of disconnecting and idle and publishes failed
    // last, so the timeout message is what stays on the snapshot.
    EXPECT_EQ(stages(), (std::vector{EngineStage::connecting, EngineStage::disconnecting, EngineStage::idle, EngineStage::failed}));
    EXPECT_EQ(engine->snapshot().error, QStringLiteral("Connection timed out \u2014 server did not respond"));
    EXPECT_EQ(engine->snapshot().activeRemark, QStringLiteral("stuck"));

    // A pre-flight that nothing follows still ends in failed.
    published.clear();
    engine->markConnectingPreflight(QStringLiteral("pre"));
    // The pre-flight starts the same 35-second watchdog although no connect was called.
    clock->advance(35000);
    EXPECT_EQ(engine->snapshot().stage, EngineStage::failed);
    EXPECT_EQ(engine->snapshot().activeRemark, QStringLiteral("pre"));

    // Reaching connected in time cancels it.
    published.clear();
    bridge->stateAfterConnect = DesktopVpnState::connected;
    connectAndSettle();
    // Goes past the 35 seconds, so a watchdog that was still running would have ended the good
    // connection.
    clock->advance(40000);
    EXPECT_EQ(engine->snapshot().stage, EngineStage::connected);
}

TEST_F(EngineTest, ASlowWatchdogDisconnectLeavesANewerConnectAlone)
{
    bridge->stateAfterConnect = DesktopVpnState::connecting;
    connectAndSettle(kLink, QStringLiteral("stuck"));
    // Stops the watchdog halfway: its disconnect waits at the bridge, and the steps after it, idle
    // and failed, are still to come.
    bridge->holdDisconnect = true;
    clock->advance(35000);
    ASSERT_EQ(engine->snapshot().stage, EngineStage::disconnecting);

    // The user connects again while the watchdog's disconnect still waits.
    bridge->stateAfterConnect = DesktopVpnState::connected;
    bridge->connections = ostrel::api::Json::parse(R"({"uploadTotal": 1, "downloadTotal": 1})");
    connectAndSettle(kOtherLink, QStringLiteral("new"));
    ASSERT_EQ(engine->snapshot().stage, EngineStage::connected);
    // The watchdog's old disconnect ends now. If it went on as usual it would publish idle and the
    // timeout over the new connection.
    bridge->releaseDisconnect();
    settleEvents();
    EXPECT_EQ(engine->snapshot().stage, EngineStage::connected);
    EXPECT_EQ(engine->snapshot().activeRemark, QStringLiteral("new"));
    EXPECT_FALSE(engine->snapshot().error);

    // Telemetry and the latency probe still run.
    const int polls = bridge->count(QStringLiteral("connections"));
    clock->advance(1000);
    EXPECT_EQ(bridge->count(QStringLiteral("connections")), polls + 1);
    // Telemetry and latency. The watchdog's timer is gone because connected was reached.
    EXPECT_EQ(clock->activeTimers(), 2);
}

TEST_F(EngineTest, ACancelDuringTheYieldOfAListConnectStopsIt)
{
    // The lambdas below hold this by reference, so it has to stay alive until the last row's
    // connect has ended.
    const ostrel::api::OstrelVpnConfig config{.uris = {kLink}};
    const struct {
        const char *what;
        std::function<QCoro::Task<>(V2rayEngine &)> connect;
        std::function<QCoro::Task<>(V2rayEngine &)> cancel;
    } rows[] = {
        {"uris, disconnect", [](V2rayEngine &e) { return e.connectByUris({kLink}, QStringLiteral("x")); },
         [](V2rayEngine &e) { return e.disconnect(QStringLiteral("home_toggle")); }},
        {"uris, reset", [](V2rayEngine &e) { return e.connectByUris({kLink}, QStringLiteral("x")); },
         [](V2rayEngine &e) { return e.resetVpn(); }},
        {"config, disconnect", [&config](V2rayEngine &e) { return e.connectByConfig(config, QStringLiteral("x")); },
         [](V2rayEngine &e) { return e.disconnect(QStringLiteral("home_toggle")); }},
        {"config, reset", [&config](V2rayEngine &e) { return e.connectByConfig(config, QStringLiteral("x")); },
         [](V2rayEngine &e) { return e.resetVpn(); }},
    };
    for (const auto &row : rows) {
        bridge->calls.clear();
        // The task starts at once and stops at its yield, so the cancel on the next line finds a
        // connect under way that has not reached the bridge.
        QCoro::Task<> connecting = row.connect(*engine);
        waitOrThrow(row.cancel(*engine));
        waitOrThrow(std::move(connecting));
        settleEvents();
        EXPECT_EQ(bridge->count(QStringLiteral("connect ")), 0) << row.what;
        EXPECT_EQ(engine->snapshot().stage, EngineStage::idle) << row.what;
        // A cancelled connect must not leave its watchdog behind, or the idle engine would turn to
        // failed 35 seconds later.
        EXPECT_EQ(clock->activeTimers(), 0) << row.what;
    }
}

TEST_F(EngineTest, AtStartTheTunnelOfTheLastSessionIsTakenOver)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The store is shared by all engines that restart() makes, so what one session saves can be
    // read by the next.
    auto prefs = std::make_shared<ostrel::platform::PreferencesStore>(dir.filePath(QStringLiteral("prefs.json")));
    // Stands for a new start of the app. Unlike makeEngine() it passes the store, gives no latency
    // probe and forgets the snapshots of the session before.
    const auto restart = [&] {
        published.clear();
        engine = std::make_unique<V2rayEngine>(V2rayEngine::Dependencies{bridge, clock, nullptr, {}, prefs});
        QObject::connect(engine.get(), &V2rayEngine::changed, [this] { published.push_back(engine->snapshot()); });
    };
    restart();
    bridge->connections = ostrel::api::Json::parse(R"({"uploadTotal": 5, "downloadTotal": 7})");
    connectAndSettle(kLink, QStringLiteral("DE \u00b7 Frankfurt"));
    ASSERT_EQ(engine->snapshot().stage, EngineStage::connected);

    // The app ends with the tunnel up; the next start finds the core of its own session.
    bridge->runningAtStart = RunningTunnel::Owner::thisApp;
    restart();
    // Taking over is a step of its own: the start of the engine alone does not do it.
    waitOrThrow(engine->attachRunningTunnel());
    settleEvents();
    EXPECT_TRUE(bridge->calls.contains(QStringLiteral("attach session-1"))) << bridge->calls.join(u' ').toStdString();
    EXPECT_EQ(engine->snapshot().stage, EngineStage::connected);
    // Nobody gave the new engine this label; it has to come back from what outlived the old one.
    EXPECT_EQ(engine->snapshot().activeRemark, QStringLiteral("DE \u00b7 Frankfurt"));
    clock->advance(1000);
    EXPECT_EQ(engine->snapshot().downloadBytes, 7);  // telemetry runs
    waitOrThrow(engine->disconnect(QStringLiteral("home_toggle")));
    EXPECT_EQ(engine->snapshot().stage, EngineStage::idle);

    // A core of another session: reported, and a disconnect stops it.
    bridge->runningAtStart = RunningTunnel::Owner::otherSession;
    restart();
    waitOrThrow(engine->attachRunningTunnel());
    EXPECT_EQ(engine->snapshot().stage, EngineStage::failed);
    EXPECT_EQ(engine->snapshot().error, QStringLiteral("A tunnel of another session is running"));
    // The calls of the earlier parts are still in the list, so only the difference counts.
    const int stops = bridge->count(QStringLiteral("disconnect"));
    waitOrThrow(engine->disconnect(QStringLiteral("home_toggle")));
    // The engine is in failed here, yet a disconnect still has to reach the bridge, since a tunnel
    // is running.
    EXPECT_EQ(bridge->count(QStringLiteral("disconnect")), stops + 1);
    EXPECT_EQ(engine->snapshot().stage, EngineStage::idle);

    // No core, or a connect that began first: nothing changes.
    bridge->runningAtStart = RunningTunnel::Owner::none;
    restart();
    waitOrThrow(engine->attachRunningTunnel());
    EXPECT_TRUE(published.empty());
    bridge->runningAtStart = RunningTunnel::Owner::thisApp;
    bridge->holdConnect = true;
    auto connecting = engine->connectByUri(kOtherLink, QStringLiteral("new"));
    settleEvents();
    // The user's connect is waiting at the bridge at this moment. Taking over the running core now
    // would replace the newer choice, so the label new must survive.
    waitOrThrow(engine->attachRunningTunnel());
    bridge->releaseConnect();
    waitOrThrow(std::move(connecting));
    settleEvents();
    EXPECT_EQ(engine->snapshot().activeRemark, QStringLiteral("new"));
}

// Blocked destinations that change while the tunnel comes up reach it once it is connected;
// a tunnel taken over at start gets the desktop log and the next change of the list.
TEST_F(EngineTest, BlockedDestinationsReachATunnelThatWasConnectingOrTakenOver)
{
    bridge->connections = ostrel::api::Json::object();
    // Holds the connect so that the list of blocked destinations changes after the connect has
    // begun and before the tunnel is up.
    bridge->holdConnect = true;
    auto connecting = engine->connectByUri(kLink, QStringLiteral("a"));
    settleEvents();
    waitOrThrow(engine->blockDomain(QStringLiteral("late.example")));
    EXPECT_EQ(bridge->count(QStringLiteral("blocked ")), 0);  // nothing runs yet to reload
    bridge->releaseConnect();
    waitOrThrow(std::move(connecting));
    settleEvents();
    ASSERT_EQ(engine->snapshot().stage, EngineStage::connected);
    // The list is still empty here although the calls show late.example: the change went out in a
    // call of its own, not with the connect.
    EXPECT_EQ(bridge->lastBlocked, QStringList());
    EXPECT_TRUE(bridge->calls.contains(QStringLiteral("blocked late.example"))) << bridge->calls.join(u' ').toStdString();
    // The list the tunnel has is not sent again.
    bridge->feed->push(DesktopVpnState::connected);
    // A repeated connected state is where the list could be sent twice, so the count must stay at
    // 1.
    settleEvents();
    EXPECT_EQ(bridge->count(QStringLiteral("blocked ")), 1);

    // The next start takes the tunnel over: its session lines reach the desktop log.
    bridge->runningAtStart = RunningTunnel::Owner::thisApp;
    // Emptied so that the check below proves that the takeover hands the bridge a log function,
    // and not that one is left from the first connect.
    bridge->log = nullptr;
    makeEngine();
    waitOrThrow(engine->attachRunningTunnel());
    settleEvents();
    ASSERT_EQ(engine->snapshot().stage, EngineStage::connected);
    ASSERT_TRUE(bridge->log);
    bridge->log(QStringLiteral("[desktop_vpn] speed limits applied apps=0 closed=0"));
    EXPECT_TRUE(waitOrThrow(engine->readNativeVpnLog()).contains(QStringLiteral("speed limits applied")));
    waitOrThrow(engine->blockDomain(QStringLiteral("next.example")));
    // The whole call is compared, so the list holds next.example alone: this engine was made
    // without a store and knows nothing of late.example.
    EXPECT_EQ(bridge->calls.last(), QStringLiteral("blocked next.example"));
}

TEST_F(EngineTest, ADeadTunnelIsFailedNeverConnected)
{
    bridge->connections = ostrel::api::Json::parse(R"({"uploadTotal": 1, "downloadTotal": 1})");
    connectAndSettle();
    ASSERT_EQ(engine->snapshot().stage, EngineStage::connected);
    // The feed is the way the bridge reports its states to the engine; it is used further down to
    // send a late one.
    ASSERT_TRUE(bridge->feed) << bridge->calls.join(u' ').toStdString();
    // A slow answer but a running tunnel: nothing changes. Every poll asks whose tunnel runs.
    bridge->connections.reset();
    clock->advance(1000);
    // One health question from the first poll at connect and one from this poll.
    EXPECT_EQ(bridge->count(QStringLiteral("health")), 2);
    EXPECT_EQ(engine->snapshot().stage, EngineStage::connected);

    bridge->health = TunnelHealth{false, QStringLiteral("vpn.mihomo.spawn_failed"), QStringLiteral("the VPN service reports state=error")};
    clock->advance(1000);
    EXPECT_EQ(engine->snapshot().stage, EngineStage::failed);
    // The message puts the readable detail first and the error code in brackets after it.
    EXPECT_EQ(engine->snapshot().error,
              QStringLiteral("Connection failed \u00b7 the VPN service reports state=error (vpn.mihomo.spawn_failed)"));
    EXPECT_EQ(bridge->calls.last(), QStringLiteral("disconnect"));  // the bridge is taken down
    // A late connected state of the dead tunnel counts no more.
    bridge->feed->push(DesktopVpnState::connected);
    // The pushed state is delivered here. The engine must no longer listen to this tunnel, or
    // failed would turn back into connected with nothing running.
    settleEvents();
    EXPECT_EQ(engine->snapshot().stage, EngineStage::failed);
    EXPECT_EQ(clock->activeTimers(), 0);

    // A new connect works.
    bridge->health = TunnelHealth{};
    // The health answer had to be restored as well, since the first poll of a new connect asks for
    // it too.
    bridge->connections = ostrel::api::Json::parse(R"({"uploadTotal": 1, "downloadTotal": 1})");
    connectAndSettle();
    EXPECT_EQ(engine->snapshot().stage, EngineStage::connected);
}

TEST_F(EngineTest, AnUnconfirmedDisconnectIsFailedAndThrows)
{
    connectAndSettle();
    bridge->disconnectError = std::make_exception_ptr(VpnServiceException(QStringLiteral("vpn.internal"), QStringLiteral("pipe open failed (2)")));
    // The caller gets the exception and the snapshot turns to failed. Idle would claim that the
    // tunnel is down when nobody has confirmed it.
    EXPECT_THROW(waitOrThrow(engine->disconnect(QStringLiteral("home_toggle"))), VpnServiceException);
    EXPECT_EQ(engine->snapshot().stage, EngineStage::failed);
    EXPECT_EQ(engine->snapshot().error,
              QStringLiteral("Disconnect failed \u00b7 VpnServiceException(vpn.internal): pipe open failed (2)"));
}

TEST_F(EngineTest, SwitchServerAndTheListOfLinks)
{
    bridge->connections = ostrel::api::Json::object();
    // Not live: connects at once.
    waitOrThrow(engine->switchServer(kLink, QStringLiteral("a")));
    settleEvents();
    EXPECT_EQ(bridge->calls.first(), QStringLiteral("connect ") + kLink);
    // An engine that is idle has nothing to stop, so there is neither a disconnect nor a pause.
    EXPECT_EQ(bridge->count(QStringLiteral("disconnect")), 0);

    // Live: disconnect, a 300 ms pause, then the new link.
    auto switching = engine->switchServer(kOtherLink, QStringLiteral("b"));
    settleEvents();
    EXPECT_EQ(bridge->count(QStringLiteral("disconnect")), 1);
    // One millisecond short of the pause: the count of 1 is still the connect of the first switch.
    clock->advance(299);
    EXPECT_EQ(bridge->count(QStringLiteral("connect ")), 1);
    clock->advance(1);
    // Only now can the task end. Waiting for it before the clock has moved would wait for a pause
    // that never passes.
    waitOrThrow(std::move(switching));
    settleEvents();
    EXPECT_EQ(bridge->count(QStringLiteral("connect ") + kOtherLink), 1);
    EXPECT_EQ(engine->snapshot().activeRemark, QStringLiteral("b"));

    published.clear();
    // Written as a try block because the reason inside the exception is checked, not only its
    // type.
    try {
        waitOrThrow(engine->connectByUris({}, QStringLiteral("empty")));
        ADD_FAILURE() << "an empty list was not refused";
    } catch (const EngineRefusedException &e) {
        EXPECT_EQ(e.reason(), EngineRefusedReason::emptyUris);
        EXPECT_EQ(e.toString(), QStringLiteral("EngineRefusedException(emptyUris)"));
    }
    // The refusal is also published, so the user sees a message even if the caller drops the
    // exception.
    EXPECT_EQ(engine->snapshot().error, QStringLiteral("No tunnels in subscription"));
}

// A quit that comes while a switch has stopped the old tunnel waits for the new one: the next
// start finds a tunnel to attach to.
TEST_F(EngineTest, AQuitDuringTheSwitchesPauseWaitsForTheNewTunnel)
{
    bridge->connections = ostrel::api::Json::object();
    connectAndSettle();
    auto switching = engine->switchServer(kOtherLink, QStringLiteral("b"));
    settleEvents();
    ASSERT_EQ(bridge->count(QStringLiteral("disconnect")), 1);
    // drain() below holds up the test, so the clock has to be moved from inside the event loop
    // that it runs.
    QTimer::singleShot(0, [this] { clock->advance(300); });
    EXPECT_TRUE(ostrel::platform::QuitWait::instance().drain(std::chrono::seconds(5)));
    // Checked before the task is awaited: the new connect must already have been made while
    // drain() was waiting.
    EXPECT_EQ(bridge->count(QStringLiteral("connect ") + kOtherLink), 1);
    waitOrThrow(std::move(switching));
}

TEST_F(EngineTest, TheServersVpnSwitch)
{
    bool vpnOn = true;
    // The engine is given a question to ask, not a fixed value, so the test can flip vpnOn later.
    engine->setVpnSwitchCheck([&vpnOn] { return vpnOn; });
    connectAndSettle();
    ASSERT_EQ(engine->snapshot().stage, EngineStage::connected);
    vpnOn = false;
    // Flipping the value does nothing to a running tunnel; this call makes the engine ask again
    // and disconnect.
    engine->enforceVpnServiceSwitch();
    settleEvents();
    EXPECT_EQ(engine->snapshot().stage, EngineStage::idle);
    EXPECT_TRUE(log->asText().contains(QStringLiteral("[vpn] service turned off by Ostrel -> disconnect")));
    EXPECT_TRUE(log->asText().contains(QStringLiteral("reason=service_suspended")));
    published.clear();
    EXPECT_THROW(waitOrThrow(engine->connectByUri(kLink, {})), EngineRefusedException);
    // Unlike an empty list of links, this refusal leaves the snapshot untouched: the caller learns
    // of it only from the exception.
    EXPECT_TRUE(published.empty());
}

TEST(VpnLogBuffer, KeepsTheLast1000LinesWithTheirTime)
{
    // A fixed time with one-digit parts shows that hours, minutes and seconds are padded to two
    // digits.
    VpnLogBuffer log([] { return QDateTime(QDate(2026, 1, 5), QTime(9, 5, 3)); });
    log.add(QStringLiteral("x"));
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("09:05:03  x")});
    // Kept to show that lines() gives a copy: it still has one line after a thousand more have
    // been added.
    const QStringList before = log.lines();
    for (int i = 0; i < 1000; ++i)
        log.add(QString::number(i));
    EXPECT_EQ(before.size(), 1);
    // 1 + 1000 lines were added and the limit is 1000, so the oldest, x, is gone and 0 is now the
    // first.
    EXPECT_EQ(log.lines().size(), 1000);
    EXPECT_EQ(log.lines().first(), QStringLiteral("09:05:03  0"));
}

// A tunnel of another session found at start is watched while the home shows it: once no
// tunnel runs, the engine is idle and offers no Disconnect of it; a service that does not
// answer changes nothing.
TEST_F(EngineTest, AnotherSessionsTunnelFoundAtStartIsWatchedUntilItEnds)
{
    bridge->runningAtStart = RunningTunnel::Owner::otherSession;
    // This answer says that a tunnel is running but that another session has it.
    bridge->health = TunnelHealth{false, QStringLiteral("vpn.internal"), QStringLiteral("the VPN service reports state=connected"),
                                  TunnelHealth::Other::tookOver, true};
    waitOrThrow(engine->attachRunningTunnel());
    clock->advance(5000);
    EXPECT_EQ(engine->snapshot().otherSession, OtherSessionTunnel::running);
    EXPECT_GE(bridge->count(QStringLiteral("health")), 2);
    bridge->health = TunnelHealth{false, QStringLiteral("vpn.ipc.timeout"), QStringLiteral("the VPN service did not answer")};
    // A service that does not answer says nothing about the tunnel. Going to idle here would hide
    // one that may still run.
    clock->advance(5000);
    EXPECT_EQ(engine->snapshot().otherSession, OtherSessionTunnel::running);

    // The other session disconnects.
    bridge->health = TunnelHealth{false, QStringLiteral("vpn.internal"), QStringLiteral("the VPN service reports state=idle"),
                                  TunnelHealth::Other::stopped, false};
    clock->advance(5000);
    EXPECT_EQ(engine->snapshot().stage, EngineStage::idle);
    EXPECT_EQ(engine->tunnelFoundAtStart(), RunningTunnel::Owner::none);
    // The engine lets go of the bridge with a release and not with a disconnect, as there is no
    // tunnel of its own to stop.
    EXPECT_EQ(bridge->count(QStringLiteral("release")), 1);
    EXPECT_EQ(bridge->count(QStringLiteral("disconnect")), 0);
    // Two more rounds of 5 seconds pass after this; the same count afterwards proves that the
    // watch has ended.
    const int asked = bridge->count(QStringLiteral("health"));
    clock->advance(10000);
    EXPECT_EQ(bridge->count(QStringLiteral("health")), asked);  // idle costs nothing
}
