/*
 * Shows the monitor's pages, sheets and dialogs offscreen and checks models, QML items and engine
 * together. One provider container with the real engine, a scripted tunnel bridge and fake clocks
 * serves the whole suite; the tests steer it through static fields that the provider overrides
 * read. Traffic enters as JSON telemetry applied to the engine, passes through the providers into
 * the models, and is then checked on the models and on the items found by name. Engine state
 * outlives a test, so tests that set limits or blocks undo them before they end, and a changed
 * static value reaches an already computed provider only after that provider is invalidated.
 */
#include "auth_test_support.h"
#include "qml_harness.h"
#include "network_test_support.h"
#include "row_signals.h"
#include "vpn_engine_doubles.h"

#include "features/network/application/monitor_ban_cards.h"
#include "features/network/application/monitor_regroup.h"
#include "features/network/application/monitor_routing_proof.h"
#include "features/network/application/monitor_speed_limits.h"
#include "features/network/application/usage_day_history.h"
#include "features/network/presentation/monitor_app_sheet.h"
#include "features/network/presentation/monitor_throttle_dialog.h"
#include "features/network/presentation/network_screens.h"
#include "features/vpn/application/vpn_engine_providers.h"
#include "features/vpn/application/vpn_usage_reporter.h"
#include "features/vpn/presentation/vpn_dev_mode.h"

#include <QPointer>
#include <QTest>
#include <QTcpServer>

#include <gtest/gtest.h>

namespace ostrel::network {
namespace {

using ostrel::testing::FakeEngineClock;
using ostrel::testing::ScriptedTunnelBridge;
using ostrel::testing::settleEvents;
using ostrel::testing::waitOrThrow;
using ostrel::testing::waitUntil;

// The address is loopback and the tunnel bridge is scripted, so connecting needs no outside
// server.
const QString kLink = QStringLiteral("vless://u@127.0.0.1:443#Frankfurt");

// The monitor's page and views offscreen over the real engine on a scripted tunnel; no QML
// warning is allowed. Screenshots land in screens/.
class NetworkScreensTest : public auth::test::BackendTest {
public:
    static void TearDownTestSuite()
    {
        // The order matters: the QML engine goes first, since its types were registered with
        // `screens`, then `screens`, which was built on the container, and the container last.
        QmlHarness::shutdownEngine();
        screens.reset();
        shared.reset();
        BackendTest::TearDownTestSuite();
    }

protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // checked here before `backend` is used.
        if (HasFatalFailure())
            return;
        // Built by the first test that runs and then reused. Later tests find the engine as the
        // earlier ones left it, connected or not.
        if (!shared) {
            bridge = std::make_shared<ScriptedTunnelBridge>();
            clock = std::make_shared<FakeEngineClock>();
            // The overrides that take lambdas read static fields at call time instead of capturing
            // values, so one container can serve tests with different proof targets, Wi-Fi states,
            // days and accounts.
            shared = makeContainer({vpn::vpnTunnelBridgeProvider.overrideWithValue(bridge),
                                    vpn::mobileVpnClientProvider.overrideWithValue(
                                        std::make_shared<vpn::MobileVpnClient>(backend->origin(), nullptr)),
                                    vpn::vpnEngineClockProvider.overrideWithValue(clock),
                                    vpn::vpnLatencyProbeProvider.overrideWithValue(nullptr),
                                    monitorRatesClockProvider.overrideWithValue(std::function<qint64()>([] {
                                        return ratesNowUs;
                                    })),
                                    proofTargetsProvider.overrideWith([](core::Ref &) { return proofTargets; }),
                                    wifiInfoServiceProvider.overrideWith([](core::Ref &) { return wifiService; }),
                                    usageDaysProvider.overrideWith([](core::Ref &) -> QCoro::Task<QList<UsageDay>> {
                                        co_return usageDays;
                                    }),
                                    vpn::vpnUsageProvider.overrideWith([](core::Ref &) -> QCoro::Task<api::VpnUsage> {
                                        // An empty `vpnUsage` stands for a signed-out user: the
                                        // provider fails, and the page has to manage without an
                                        // account.
                                        if (!vpnUsage)
                                            throw std::runtime_error("signed out");
                                        co_return *vpnUsage;
                                    })});
            // Navigation is only recorded. canPop is false, so each page acts as the first one,
            // and its back button must fall back to a location or do nothing. push and go record
            // alike, so a test sees where a page went but not by which of the two.
            screens = std::make_unique<NetworkScreens>(
                *shared, core::PageNavigation{.push = [](const QString &l) { visited().push_back(l); },
                                              .pop = [] { visited().push_back(QStringLiteral("pop")); },
                                              .canPop = [] { return false; },
                                              .go = [](const QString &l) { visited().push_back(l); },
                                              .currentPath = [] { return QString(); }});
            registerNetworkQmlTypes(screens.get());
        }
        // A plain pointer that owns nothing; the container stays with the static `shared`.
        container = shared.get();
        visited().clear();
    }

    // A static function with a static list, so the navigation callbacks need no capture and stay
    // valid from one test to the next.
    static std::vector<QString> &visited()
    {
        static std::vector<QString> locations;
        return locations;
    }

    std::shared_ptr<vpn::V2rayEngine> engine() { return container->read(vpn::v2rayEngineProvider); }

    // Does nothing when an earlier test left the engine connected, so a test can call it without
    // knowing what ran before it.
    void connect()
    {
        if (engine()->snapshot().stage != vpn::EngineStage::connected) {
            waitOrThrow(engine()->connectByUri(kLink, QStringLiteral("Frankfurt")));
            settleEvents();
        }
    }

    // Zoom, YouTube and one destination no table names, which stays in "Others".
    void feedWithOthers()
    {
        // The second connection has carried no bytes and goes DIRECT, so the cards also cover an
        // app that is known but silent. The third host matches no app and ends up in "Others".
        const std::string json = R"({"uploadTotal": 4096, "downloadTotal": 1048576, "connections": [
            {"id": "z", "upload": 2048, "download": 700000, "chains": ["PROXY"], "rule": "Match",
             "metadata": {"host": "zoom.us", "destinationIP": "203.0.113.7", "destinationPort": "443", "network": "tcp"}},
            {"id": "y", "upload": 0, "download": 0, "chains": ["DIRECT"], "rule": "GEOIP",
             "metadata": {"host": "www.youtube.com", "destinationIP": "203.0.113.8", "destinationPort": "443", "network": "tcp"}},
            {"id": "o", "upload": 1024, "download": 4096, "chains": ["PROXY"], "rule": "Match",
             "metadata": {"host": "tracker.example", "destinationIP": "203.0.113.9", "destinationPort": "80", "network": "tcp"}}]})";
        // Telemetry goes straight into the engine with the fake clock's time; no running core has
        // to report it.
        engine()->applyDesktopTelemetry(ostrel::api::Json::parse(json), clock->now());
        settleEvents();
    }

    // Takes the first app's running totals. The second connection stays at 10 bytes each way, so
    // its rate is 0 between two feeds. For a rate, move `ratesNowUs` before the second call.
    void feed(qint64 zoomUp, qint64 zoomDown)
    {
        const std::string json = R"({"uploadTotal": 1, "downloadTotal": 1, "connections": [
            {"id": "a", "upload": )" + std::to_string(zoomUp) + R"(, "download": )" + std::to_string(zoomDown)
                                 + R"(, "chains": ["PROXY"], "rule": "Match",
             "metadata": {"host": "zoom.us", "destinationIP": "203.0.113.7", "destinationPort": "443", "network": "tcp"}},
            {"id": "b", "upload": 10, "download": 10, "chains": ["PROXY"], "rule": "Match",
             "metadata": {"host": "www.youtube.com", "destinationIP": "203.0.113.8", "destinationPort": "443", "network": "tcp"}}]})";
        engine()->applyDesktopTelemetry(ostrel::api::Json::parse(json), clock->now());
        settleEvents();
    }

    // The usage page over a month whose one day, today, carried 1000 MB (by `apps` when given).
    static NetworkAnalyzerModel *showUsagePage(QmlHarness &harness, QSize size, QList<UsageApp> apps = {})
    {
        // 300 MB up and 700 MB down. The list has to be set before the page is shown, because the
        // page asks for the days when it loads.
        usageDays = {UsageDay{QDateTime(QDate::currentDate(), QTime(0, 0)), 300 * 1048576LL, 700 * 1048576LL, std::move(apps)}};
        QQuickItem *page = harness.showPage(networkAnalyzerScreenUrl(), {}, size);
        // EXPECT and not ASSERT, which needs a function returning void. The caller gets null on
        // failure and has to check it.
        EXPECT_TRUE(page) << harness.warnings().join('\n').toStdString();
        return page ? pageModel<NetworkAnalyzerModel>(page) : nullptr;
    }

    static inline std::unique_ptr<core::ProviderContainer> shared;
    static inline std::unique_ptr<NetworkScreens> screens;
    static inline std::shared_ptr<ScriptedTunnelBridge> bridge;
    static inline std::shared_ptr<FakeEngineClock> clock;
    // In microseconds: 4000000 is 4 s.
    static inline qint64 ratesNowUs = 0;
    static inline QList<_ProofTarget> proofTargets;
    static inline QList<UsageDay> usageDays;
    // Used in the initializer of `wifiService`, as is `fakeWifi`, so both have to stay declared
    // before it.
    static inline platform::MethodChannelRegistry wifiChannels;
    static inline std::shared_ptr<ostrel::testing::FakeWifi> fakeWifi = std::make_shared<ostrel::testing::FakeWifi>();
    static inline std::shared_ptr<WifiInfoService> wifiService = std::make_shared<WifiInfoService>(fakeWifi, wifiChannels);
    // Empty means signed out; after setting it, invalidate the usage provider to have it read.
    static inline std::optional<api::VpnUsage> vpnUsage;
    core::ProviderContainer *container = nullptr;
};

TEST_F(NetworkScreensTest, DevSpeedLimitPageListsAppsAndAppliesPicks)
{
    QmlHarness harness;
    QQuickItem *page = harness.showPage(devSpeedLimitScreenUrl(), {}, QSize(400, 780));
    ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
    auto *vm = pageModel<DevSpeedLimitModel>(page);
    ASSERT_TRUE(vm);
    EXPECT_FALSE(vm->connected());
    EXPECT_TRUE(findNamedItem(page, QStringLiteral("dev-speed-not-connected"))->isVisible());
    EXPECT_TRUE(findNamedItem(page, QStringLiteral("dev-speed-empty"))->isVisible());
    EXPECT_TRUE(harness.saveScreenshot(QStringLiteral("network_dev_speed_limits_empty")));

    // A limited app without traffic is listed first; "Ostrel" and "Others" never are.
    waitOrThrow(engine()->setAppSpeedLimit(QStringLiteral("Telegram"), {0, 1048576}));
    connect();
    ratesNowUs = 0;
    feed(0, 0);
    // A rate needs samples at least 3 s apart, so the clock moves 4 s between the two feeds.
    ratesNowUs = 4000000;
    feed(1000000, 2000000);
    harness.waitForFrame();
    EXPECT_TRUE(vm->connected());
    EXPECT_EQ(vm->appNames(), (QStringList{"Telegram", "YouTube", "Zoom"}));
    const QVariantMap zoom = vm->apps()[2].toMap();
    // 1000000 bytes in 4 s are 250000 up, and 2000000 are 500000 down.
    EXPECT_EQ(zoom[QStringLiteral("upRate")].toLongLong(), 250000);
    EXPECT_EQ(zoom[QStringLiteral("downRate")].toLongLong(), 500000);
    QQuickItem *zoomCard = findNamedItem(page, QStringLiteral("dev-speed-Zoom"));
    ASSERT_TRUE(zoomCard);
    // Looked up inside the app's own card, since each card has chips with the same names.
    ASSERT_TRUE(findNamedItem(zoomCard, QStringLiteral("limit-Upload-262144")));

    // A pick in the upload row keeps the download limit; the chip is selected from the engine.
    vm->pickChoice(QStringLiteral("Telegram"), QStringLiteral("up"), 262144);
    settleEvents();
    const auto limits = engine()->appSpeedLimits();
    ASSERT_EQ(limits.size(), 1);
    // The engine takes both directions at once, so the model has to send the existing 1048576
    // along with the new upload limit.
    EXPECT_EQ(limits[0].second, (vpn::AppSpeedLimit{262144, 1048576}));
    harness.waitForFrame();
    QQuickItem *telegram = findNamedItem(page, QStringLiteral("dev-speed-Telegram"));
    ASSERT_TRUE(telegram);
    EXPECT_TRUE(findNamedItem(telegram, QStringLiteral("limit-Upload-262144"))->property("selected").toBool());
    EXPECT_TRUE(findNamedItem(telegram, QStringLiteral("limit-Download-1048576"))->property("selected").toBool());
    EXPECT_TRUE(harness.saveScreenshot(QStringLiteral("network_dev_speed_limits")));

    // The running tunnel refuses: "Not applied: " and the refusal; the limits stay.
    QStringList toasts;
    QObject::connect(vm, &DevSpeedLimitModel::toast, [&toasts](const QString &message) { toasts << message; });
    // The bridge fails the next change as a running core would; the model has to turn the
    // exception into a message.
    bridge->speedLimitsError = std::make_exception_ptr(std::runtime_error("refused by the core"));
    vm->pickChoice(QStringLiteral("Zoom"), QStringLiteral("down"), 5242880);
    settleEvents();
    // The bridge is shared, and the clean-up at the end of this test needs a change that succeeds.
    bridge->speedLimitsError = nullptr;
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_TRUE(toasts[0].startsWith(QStringLiteral("Not applied: "))) << toasts[0].toStdString();
    // Still only the first app's entry: the refused limit for the second app was not kept.
    EXPECT_EQ(engine()->appSpeedLimits().size(), 1);

    vm->back();
    // With nothing to pop, the page goes to the developer settings, its parent.
    EXPECT_EQ(visited(), std::vector<QString>{QStringLiteral("/settings/developer")});
    // Zero in both directions takes the limit away again, so later tests do not list this app.
    waitOrThrow(engine()->setAppSpeedLimit(QStringLiteral("Telegram"), {0, 0}));
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

TEST_F(NetworkScreensTest, LimitRowTagsAndBanButtonComponents)
{
    QmlHarness harness;
    // The components stand alone here with fixed property values. In particular `banned` is not
    // bound to the engine, so the test has to set it by hand after a ban.
    QQuickItem *row = harness.show(R"(
        import QtQuick
        import Ostrel.Ui
        import "qrc:/ostrel/network"
        Column {
            width: 360
            property var picks: []
            MonitorLimitRow { objectName: "row"; width: 360; label: "Upload"; rate: 839680; cap: 65536
                              onPicked: (value) => parent.picks.push(value) }
            MonitorLimitRow { objectName: "disabled"; width: 360; label: "Download"; rate: 900000; cap: 0; disabled: true }
            MonitorLimitTags { objectName: "tags"; width: 360; up: 262144; down: 0 }
            MonitorHostBanButton { objectName: "ban"; target: "tracker.example"; cardLabel: "Zoom"; banned: false }
            MonitorHostBanButton { objectName: "allow"; target: "allowed.example"; cardLabel: "Zoom"; banned: true }
        })");
    ASSERT_TRUE(row) << harness.warnings().join('\n').toStdString();
    harness.waitForFrame();
    ASSERT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
    QQuickItem *limit = findNamedItem(row, QStringLiteral("row"));
    ASSERT_TRUE(limit);
    // 64 KB/s is no choice: no chip selected.
    for (const qint64 choice : limitChoices) {
        QQuickItem *chip = findNamedItem(limit, QStringLiteral("limit-Upload-%1").arg(choice));
        ASSERT_TRUE(chip) << choice;
        EXPECT_FALSE(chip->property("selected").toBool());
    }
    // The chip for 0 is the "Off" choice: it shows as selected, because the cap is 0, but cannot
    // be pressed while the row is disabled.
    QQuickItem *off = findNamedItem(findNamedItem(row, QStringLiteral("disabled")), QStringLiteral("limit-Download-0"));
    ASSERT_TRUE(off);
    EXPECT_TRUE(off->property("selected").toBool());
    EXPECT_FALSE(off->isEnabled());
    ASSERT_TRUE(findNamedItem(row, QStringLiteral("ban")));
    ASSERT_TRUE(findNamedItem(row, QStringLiteral("allow")));
    // The button creates its own model and exposes it as `vm`. The test drives that model
    // directly, without a click.
    auto *ban = qobject_cast<MonitorHostBanModel *>(findNamedItem(row, QStringLiteral("ban"))->property("vm").value<QObject *>());
    auto *allow = qobject_cast<MonitorHostBanModel *>(findNamedItem(row, QStringLiteral("allow"))->property("vm").value<QObject *>());
    ASSERT_TRUE(ban && allow);
    EXPECT_EQ(ban->text(), QStringLiteral("BAN"));
    EXPECT_EQ(allow->text(), QStringLiteral("ALLOW"));
    EXPECT_TRUE(harness.saveScreenshot(QStringLiteral("network_limit_row_tags_ban")));

    // Cancelled: nothing changes. Confirmed: remembered, then blocked.
    bool answer = false;
    int asked = 0;
    // Stands in for the question to the user. It reads `answer` through a reference, so the same
    // function can first decline and then accept, and it counts how often it was asked.
    ban->setConfirm([&answer, &asked](QQuickItem *, QString) -> QCoro::Task<bool> {
        ++asked;
        co_return answer;
    });
    waitOrThrow(ban->run(row));
    EXPECT_FALSE(engine()->blockedDomains().contains(QStringLiteral("tracker.example")));
    answer = true;
    waitOrThrow(ban->run(row));
    settleEvents();
    EXPECT_TRUE(engine()->blockedDomains().contains(QStringLiteral("tracker.example")));
    // The label is stored next to the block, so that a blocked host can later be shown under the
    // card it was banned from.
    EXPECT_EQ(container->read(monitorBanCardsProvider).labelOf(QStringLiteral("tracker.example")), QStringLiteral("Zoom"));
    EXPECT_FALSE(ban->busy());

    // Allowing asks nothing and forgets the label.
    ban->setBanned(true);
    waitOrThrow(ban->run(row));
    // Two questions in all, one declined and one accepted; lifting the ban added none.
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(engine()->blockedDomains().contains(QStringLiteral("tracker.example")));
    EXPECT_EQ(container->read(monitorBanCardsProvider).labelOf(QStringLiteral("tracker.example")), std::nullopt);

    // A block the engine refuses leaves no label and shows the failure.
    QStringList toasts;
    QObject::connect(ban, &MonitorHostBanModel::toast, [&toasts](const QString &message) { toasts << message; });
    ban->setBanned(false);
    // The engine does not accept this name as a domain to block. The confirmation still answers
    // yes, so the refusal comes from the engine and not from the user.
    ban->setTarget(QStringLiteral("localhost"));
    waitOrThrow(ban->run(row));
    EXPECT_EQ(toasts, QStringList{QStringLiteral("Couldn't update the blocklist. Check your connection and try again.")});
    // The label and the block must stand or fall together; a label without a block would name a
    // ban that does not exist.
    EXPECT_EQ(container->read(monitorBanCardsProvider).labelOf(QStringLiteral("localhost")), std::nullopt);
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

TEST_F(NetworkScreensTest, RoutingProofCardOverLoopbackTargets)
{
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    const int open = listener.serverPort();
    // A port nobody listens on, so a connection to it fails at once on loopback.
    const int closed = ostrel::testing::TestBackend::unusedPort();
    // The list is static and may hold an earlier test's targets; the counts below need exactly
    // these eight.
    proofTargets.clear();
    for (int i = 0; i < 6; ++i)
        proofTargets.append({_ProofGroup::cn, QStringLiteral("127.0.0.%1").arg(i + 1), i < 4 ? open : closed,
                             QStringLiteral("Direct-region target")});
    proofTargets.append({_ProofGroup::overseas, QStringLiteral("127.0.0.1"), open, QStringLiteral("Cloudflare")});
    proofTargets.append({_ProofGroup::overseas, QStringLiteral("127.0.0.2"), closed, QStringLiteral("Google DNS")});

    QmlHarness harness;
    auto *vm = screens->routingProofModel(nullptr);
    QQuickItem *frame = harness.show(R"(
        import QtQuick
        import "qrc:/ostrel/network"
        Item {
            property var vm: null
            width: 380
            height: 760
            ExternalProofCard { objectName: "card"; width: 380; vm: parent.vm }
        })", {{QStringLiteral("vm"), QVariant::fromValue<QObject *>(vm)}});
    ASSERT_TRUE(frame) << harness.warnings().join('\n').toStdString();
    QQuickItem *card = findNamedItem(frame, QStringLiteral("card"));
    ASSERT_TRUE(card);
    // Both numbers are 0 before a run, since the total counts results and not configured targets.
    EXPECT_EQ(vm->directStat(), QStringLiteral("0/0"));
    EXPECT_EQ(vm->buttonLabel(), QStringLiteral("Run External Proof"));
    EXPECT_TRUE(harness.saveScreenshot(QStringLiteral("network_proof_idle")));

    // Not connected: no decisions, every row unknown, the note counts all eight.
    vm->run();
    // run() starts the work and returns, so the running state can be seen before the event loop
    // turns.
    EXPECT_TRUE(vm->running());
    EXPECT_EQ(vm->buttonLabel(), QStringLiteral("Testing\u2026"));
    vm->run();  // a second run while one goes does nothing
    ASSERT_TRUE(waitUntil([vm] { return !vm->running(); }, 15000));
    // Exactly 6 + 2 results: had the second run() started as well, there could be more.
    ASSERT_EQ(vm->results().size(), 8);
    EXPECT_EQ(vm->directStat(), QStringLiteral("0/8"));
    EXPECT_EQ(vm->proxyStat(), QStringLiteral("0/8"));
    EXPECT_TRUE(vm->unknownNote().startsWith(QStringLiteral("8 request(s)")));
    EXPECT_TRUE(vm->results()[0].reached);
    EXPECT_FALSE(vm->results()[5].reached);
    EXPECT_EQ(RoutingProofModel::rowLine2(vm->results()[5]), QStringLiteral("UNKNOWN \u00B7 TCP fail"));

    // Connected: the newest decision after the run began decides; older ones are ignored.
    connect();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    bridge->decisions = {
        vpn::VpnRouteDecision{now.addSecs(-30), QString(), QStringLiteral("127.0.0.1"), QStringLiteral("Old"), QString(), {QStringLiteral("PROXY")}},
        vpn::VpnRouteDecision{now.addSecs(5), QString(), QStringLiteral("127.0.0.1"), QStringLiteral("GEOIP"), QStringLiteral("CN"), {QStringLiteral("direct")}},
        vpn::VpnRouteDecision{now.addSecs(4), QString(), QStringLiteral("127.0.0.1"), QStringLiteral("Match"), QString(), {QStringLiteral("PROXY")}},
        vpn::VpnRouteDecision{now.addSecs(5), QStringLiteral("127.0.0.2"), QString(), QStringLiteral("MATCH"), QString(), {QStringLiteral("PROXY")}},
    };
    vm->run();
    ASSERT_TRUE(waitUntil([vm] { return !vm->running(); }, 15000));
    // Cleared only after the run has ended, since the model asks the bridge for decisions while it
    // runs.
    bridge->decisions.clear();
    EXPECT_EQ(vm->results()[0].route, _ProofRoute::direct);
    // The rule and its payload are joined with a slash; the second row's decision has no payload
    // and shows the rule alone.
    EXPECT_EQ(vm->results()[0].ruleText, QStringLiteral("GEOIP/CN"));
    EXPECT_EQ(vm->results()[1].route, _ProofRoute::proxy);
    EXPECT_EQ(vm->results()[1].ruleText, QStringLiteral("MATCH"));
    EXPECT_EQ(vm->results()[2].route, _ProofRoute::unknown);
    EXPECT_TRUE(RoutingProofModel::rowLine2(vm->results()[0]).endsWith(QStringLiteral("ms \u00B7 GEOIP/CN")));
    EXPECT_EQ(vm->directStat(), QStringLiteral("2/8"));  // both rows of 127.0.0.1
    harness.waitForFrame();
    EXPECT_TRUE(findNamedItem(card, QStringLiteral("external-proof-note"))->isVisible());
    EXPECT_TRUE(harness.saveScreenshot(QStringLiteral("network_proof_results")));
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
    delete vm;
}

}  // namespace
}  // namespace ostrel::network

namespace ostrel::network {
namespace {

// A missing item gives a text that names it, so a failed comparison tells a wrong label from an
// absent one.
QString labelText(QQuickItem *root, const QString &name)
{
    QQuickItem *item = findNamedItem(root, name);
    return item ? item->property("text").toString() : QStringLiteral("<missing %1>").arg(name);
}

// The sheet of an app over the live cards and the month's history.
TEST_F(NetworkScreensTest, AppSheetLimitsAndDestinations)
{
    connect();
    // The test owns both models and deletes them at its end. The inner block destroys the harness
    // first, so no QML item is left bound to a deleted model.
    auto *zoom = new MonitorAppSheetModel(*container, QStringLiteral("Zoom"));
    auto *others = new MonitorAppSheetModel(*container, QStringLiteral("Others"));
    {
    QmlHarness harness;
    QQuickItem *frame = harness.show(R"(
        import QtQuick
        import "qrc:/ostrel/network"
        Column {
            property var zoom: null
            property var others: null
            width: 400
            MonitorAppSheet { objectName: "zoom"; width: 400; height: 520; vm: parent.zoom }
            MonitorAppSheet { objectName: "others"; width: 400; height: 300; vm: parent.others }
        })", {{QStringLiteral("zoom"), QVariant::fromValue<QObject *>(zoom)},
              {QStringLiteral("others"), QVariant::fromValue<QObject *>(others)}});
    ASSERT_TRUE(frame) << harness.warnings().join('\n').toStdString();

    // zoom.us and api.zoom.us in one session, zoom.us alone in the next: api.zoom.us is a row
    // of the month's history.
    const auto feedZoom = [this](bool withApi) {
        std::string json = R"({"uploadTotal": 1, "downloadTotal": 1, "connections": [
            {"id": "z", "upload": 900, "download": 9000, "chains": ["PROXY"], "rule": "Match",
             "metadata": {"host": "zoom.us", "destinationIP": "203.0.113.7", "destinationPort": "443", "network": "tcp"}})";
        if (withApi)
            json += R"(, {"id": "za", "upload": 5, "download": 5, "chains": ["DIRECT"], "rule": "Match",
             "metadata": {"host": "api.zoom.us", "destinationIP": "203.0.113.17", "destinationPort": "443", "network": "tcp"}})";
        json += R"(, {"id": "o", "upload": 1, "download": 1, "chains": ["PROXY"], "rule": "Match",
             "metadata": {"host": "tracker.example", "destinationIP": "203.0.113.9", "destinationPort": "80", "network": "tcp"}}]})";
        engine()->applyDesktopTelemetry(ostrel::api::Json::parse(json), clock->now());
        settleEvents();
    };
    feedZoom(true);
    // Ending the session moves its destinations into the history. After reconnecting, the sheet
    // lists the live host first and then the one known only from before.
    waitOrThrow(engine()->disconnect(QStringLiteral("test")));
    settleEvents();
    connect();
    feedZoom(false);
    harness.waitForFrame();
    const QList<MonitorSheetItem> rows = zoom->rows()->rows();
    QStringList shown;
    for (const auto &row : rows)
        shown << row.host + (row.earlierBefore ? "|band" : "");
    // The band marks where the earlier destinations begin, so it sits on the first of them.
    EXPECT_EQ(shown, (QStringList{"zoom.us", "api.zoom.us|band"}));
    EXPECT_NE(rows.last().lastSeen, QString());
    EXPECT_EQ(rows.first().line2, QStringLiteral("203.0.113.7 · PROXY"));
    // The count covers live and earlier destinations together, one of each here.
    EXPECT_EQ(zoom->countText(), QStringLiteral("2 DESTINATIONS"));
    EXPECT_TRUE(zoom->canLimit());
    EXPECT_EQ(rows.first().banCard, QStringLiteral("Zoom"));
    // An app's own sheet offers a ban for each host, which the app's card on the usage page does
    // not.
    EXPECT_TRUE(findNamedItem(findNamedItem(frame, QStringLiteral("zoom")), QStringLiteral("ban-zoom.us")));
    EXPECT_TRUE(findNamedItem(frame, QStringLiteral("sheet-earlier"))->isVisible());
    // "Others" has no limits and no ban tags.
    EXPECT_FALSE(others->canLimit());
    for (const auto &row : others->rows()->rows())
        EXPECT_EQ(row.banCard, QString());
    EXPECT_FALSE(findNamedItem(findNamedItem(frame, QStringLiteral("others")), QStringLiteral("sheet-limit-up"))->isVisible());
    EXPECT_TRUE(harness.saveScreenshot(QStringLiteral("network_app_sheet")));

    // A pick while another is in flight is ignored; the engine's limit reaches the chips.
    bridge->holdSpeedLimits = true;
    zoom->pickUp(262144);
    EXPECT_TRUE(zoom->limitBusy());
    zoom->pickDown(1048576);
    // Switched off before the release, so later changes in this test go through without being
    // held.
    bridge->holdSpeedLimits = false;
    bridge->releaseSpeedLimits();
    settleEvents();
    EXPECT_FALSE(zoom->limitBusy());
    EXPECT_EQ(zoom->upCap(), 262144);
    // Still 0 after everything has settled: the second pick was dropped, not queued until the
    // first one finished.
    EXPECT_EQ(zoom->downCap(), 0);

    // A refused change toasts and keeps the limit.
    QStringList toasts;
    QObject::connect(zoom, &MonitorAppSheetModel::toast, [&toasts](const QString &m) { toasts << m; });
    // The hold is off, so this pick reaches the bridge and fails there.
    bridge->speedLimitsError = std::make_exception_ptr(std::runtime_error("refused"));
    zoom->pickDown(1048576);
    settleEvents();
    bridge->speedLimitsError = nullptr;
    // The sheet shows the same general text as the ban button, not the reason "refused" from the
    // exception.
    EXPECT_EQ(toasts, QStringList{QStringLiteral("Couldn't update the blocklist. Check your connection and try again.")});
    EXPECT_EQ(zoom->downCap(), 0);

    // A blocked app: every row blocked, no ban tags, the limit rows disabled.
    waitOrThrow(engine()->setAppBlocked(QStringLiteral("Zoom"), true));
    settleEvents();
    EXPECT_TRUE(zoom->appBlocked());
    for (const auto &row : zoom->rows()->rows()) {
        EXPECT_TRUE(row.dimmed);
        EXPECT_TRUE(row.line2.endsWith(QStringLiteral("BLOCKED")));
        // An empty target is what removes the tag; a single host needs no ban while its whole app
        // is blocked.
        EXPECT_EQ(row.banTarget, QString());
    }
    harness.waitForFrame();
    // Passes when the row is disabled, dimmed or both; only a row that is enabled and fully opaque
    // fails.
    EXPECT_FALSE(findNamedItem(findNamedItem(frame, QStringLiteral("zoom")), QStringLiteral("sheet-limit-up"))->isEnabled() &&
                 findNamedItem(findNamedItem(frame, QStringLiteral("zoom")), QStringLiteral("sheet-limit-up"))->opacity() == 1);
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
    // The engine is shared by the suite, so the block and the limit are both taken back.
    waitOrThrow(engine()->setAppBlocked(QStringLiteral("Zoom"), false));
    waitOrThrow(engine()->setAppSpeedLimit(QStringLiteral("Zoom"), {0, 0}));
    }
    delete zoom;
    delete others;
}

// One app's sheet alone, 400 by 800, as tall as its content.
QQuickItem *showSheet(QmlHarness &harness, MonitorAppSheetModel *sheet)
{
    return harness.show(R"(
        import QtQuick
        import "qrc:/ostrel/network"
        Item {
            property var sheet: null
            width: 400
            height: 800
            MonitorAppSheet { width: 400; height: implicitHeight; vm: parent.sheet }
        })", {{QStringLiteral("sheet"), QVariant::fromValue<QObject *>(sheet)}});
}

// An app with 3,000 destinations: its sheet builds about two screens of rows, and a
// destination that changes or goes away changes its own row, the others keep their items.
TEST_F(NetworkScreensTest, AppSheetBuildsTheDestinationsOnScreen)
{
    // Static, because the provider override below captures nothing and reads the list each time it
    // is computed.
    static QList<vpn::VpnTrafficService> cards;
    const auto card = [](int from, bool firstDirect) {
        vpn::VpnTrafficService zoom;
        zoom.name = QStringLiteral("Zoom");
        for (int i = from; i < 3000; ++i) {
            vpn::VpnTrafficDestination destination;
            destination.host = QStringLiteral("edge-%1.zoom.us").arg(i);
            destination.ip = QStringLiteral("203.0.%1.%2").arg(i / 250).arg(i % 250);
            destination.route = firstDirect && i == 1 ? QStringLiteral("direct") : QStringLiteral("proxy");
            destination.downBytes = 10'000'000 - i;
            zoom.destinations.append(destination);
        }
        return QList<vpn::VpnTrafficService>{zoom};
    };
    cards = card(0, false);
    // A container of its own keeps the made-up cards away from the suite's shared one; only the
    // engine is the same.
    auto own = makeContainer({vpn::v2rayEngineProvider.overrideWithValue(engine()),
                              monitorSheetServicesProvider.overrideWith([](core::Ref &) { return cards; })});
    auto *zoom = new MonitorAppSheetModel(*own, QStringLiteral("Zoom"));
    {
    QmlHarness harness;
    QQuickItem *frame = showSheet(harness, zoom);
    ASSERT_TRUE(frame) << harness.warnings().join('\n').toStdString();
    harness.waitForFrame();
    EXPECT_EQ(zoom->rows()->rowCount(), 3000);
    QQuickItem *list = findNamedItem(frame, QStringLiteral("sheet-destinations"));
    ASSERT_TRUE(list);
    // Counts the items the list has really created. The model holds 3000 rows, so a number under
    // 40 shows that delegates are built for the visible part and a margin, not for all of them.
    const int built = int(list->property("contentItem").value<QQuickItem *>()->childItems().size());
    EXPECT_GT(built, 5);
    EXPECT_LT(built, 40);
    EXPECT_EQ(labelText(findNamedItem(frame, QStringLiteral("sheet-row-live:edge-1.zoom.us")), QStringLiteral("line2")),
              QStringLiteral("203.0.0.1 · PROXY"));
    EXPECT_TRUE(harness.saveScreenshot(QStringLiteral("network_app_sheet_long")));

    // The first destination goes, the second turns direct: the third keeps its item.
    const QPointer<QQuickItem> third = findNamedItem(frame, QStringLiteral("sheet-row-live:edge-2.zoom.us"));
    ASSERT_TRUE(third);
    // Starts recording the model's signals before the change, so that the first update is not
    // missed.
    ostrel::testing::RowSignals told(zoom->rows());
    cards = card(1, true);
    // Assigning `cards` notifies nobody; invalidating makes the provider compute again and the
    // sheet receive the new list.
    own->invalidate(monitorSheetServicesProvider);
    settleEvents();
    harness.waitForFrame();
    // A reset would rebuild every delegate and lose the scroll position. The update has to be told
    // as one removal, for edge-0, while edge-1 changes in place.
    EXPECT_EQ(told.reset.size(), 0);
    EXPECT_EQ(told.removed.size(), 1);
    EXPECT_FALSE(findNamedItem(frame, QStringLiteral("sheet-row-live:edge-0.zoom.us")));
    EXPECT_EQ(labelText(findNamedItem(frame, QStringLiteral("sheet-row-live:edge-1.zoom.us")), QStringLiteral("line2")),
              QStringLiteral("203.0.0.1 · DIRECT"));
    EXPECT_EQ(findNamedItem(frame, QStringLiteral("sheet-row-live:edge-2.zoom.us")), third.data());
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
    }
    delete zoom;
}

// A card that the monitor made from the core's "Others", by the owner of its addresses: the
// sheet shows the card's own rate, and offers no cap, which the core could not tell apart.
TEST_F(NetworkScreensTest, AppSheetOfACardGroupedByItsAddressesOwner)
{
    static QList<vpn::VpnTrafficService> cards;
    // The card's total equals its only destination's, so the rate can be worked out from the one
    // number passed in.
    const auto google = [](qint64 down) {
        vpn::VpnTrafficService card;
        card.name = QStringLiteral("Google");
        card.downBytes = down;
        vpn::VpnTrafficDestination destination;
        destination.host = QStringLiteral("edge.example");
        destination.ip = QStringLiteral("142.250.0.1");
        destination.route = QStringLiteral("proxy");
        destination.downBytes = down;
        card.destinations.append(destination);
        return QList<vpn::VpnTrafficService>{card};
    };
    cards = google(1'000'000);
    // The static clock may still hold another test's time, so it starts from 0 before the new
    // container takes its first sample.
    ratesNowUs = 0;
    const auto liveCards = [](core::Ref &) { return cards; };
    // Both lists of cards come from the same source here: one feeds the rates, the other the
    // sheet's rows. The clock is overridden again because this container does not inherit the
    // suite's overrides.
    auto own = makeContainer({vpn::v2rayEngineProvider.overrideWithValue(engine()),
                              monitorServicesProvider.overrideWith(liveCards),
                              monitorSheetServicesProvider.overrideWith(liveCards),
                              monitorRatesClockProvider.overrideWithValue(std::function<qint64()>([] {
                                  return ratesNowUs;
                              }))});
    auto *sheet = new MonitorAppSheetModel(*own, QStringLiteral("Google"));
    {
    QmlHarness harness;
    QQuickItem *frame = showSheet(harness, sheet);
    ASSERT_TRUE(frame) << harness.warnings().join('\n').toStdString();
    // 10 MB more in 5 s.
    ratesNowUs = 5'000'000;
    cards = google(11'000'000);
    own->invalidate(monitorServicesProvider);
    own->invalidate(monitorSheetServicesProvider);
    settleEvents();
    harness.waitForFrame();
    // (11000000 - 1000000) / 5 s is 2000000 bytes per second.
    EXPECT_EQ(sheet->downRate(), 2'000'000);
    EXPECT_FALSE(sheet->canLimit());
    QQuickItem *down = findNamedItem(frame, QStringLiteral("sheet-limit-down"));
    ASSERT_TRUE(down);
    // The row stays on the sheet because it still shows the rate; only its choices are withheld.
    EXPECT_TRUE(down->isVisible());
    QQuickItem *chip = findNamedItem(down, monitorLimitChipKey(sheet->downloadLabel(), 262144));
    // Either way of withholding the choice is accepted: the chip may be absent or merely hidden.
    EXPECT_TRUE(!chip || !chip->isVisible()) << "a cap is offered";
    // Calls the model directly, past the hidden chips: the model itself has to ignore the pick,
    // and the engine's limits must not gain this name.
    sheet->pickDown(262144);
    settleEvents();
    for (const auto &[name, limit] : engine()->appSpeedLimits())
        EXPECT_NE(name, QStringLiteral("Google"));
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
    }
    delete sheet;
}

TEST_F(NetworkScreensTest, ThrottleDialogOffersItsThreeChoices)
{
    // The name contains markup characters, and the title and the mute text must return them
    // unchanged, neither stripped nor escaped.
    auto *texts = new MonitorThrottleDialogTexts({QStringLiteral("Zoom <b>x</b>"), 1048576, 262144});
    {
    QmlHarness harness;
    QQuickItem *frame = harness.show(R"(
        import QtQuick
        import "qrc:/ostrel/network"
        Item {
            property var texts: null
            width: 420
            height: 260
            MonitorThrottleDialog { objectName: "dialog"; width: 420; height: 260; texts: parent.texts }
        })", {{QStringLiteral("texts"), QVariant::fromValue<QObject *>(texts)}});
    ASSERT_TRUE(frame) << harness.warnings().join('\n').toStdString();
    EXPECT_EQ(texts->title(), QStringLiteral("Zoom <b>x</b> is being slowed down"));
    EXPECT_EQ(texts->mute(), QStringLiteral("Don't remind me for Zoom <b>x</b>"));
    // The three buttons are found by their object names, so their visible texts can change without
    // breaking this.
    for (const char *key : {"monitor-throttle-ok", "monitor-throttle-mute", "monitor-throttle-change"})
        EXPECT_TRUE(findNamedItem(frame, QString::fromUtf8(key))) << key;
    EXPECT_TRUE(harness.saveScreenshot(QStringLiteral("network_throttle_dialog")));
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
    }
    delete texts;
}

TEST_F(NetworkScreensTest, DeveloperSignalAndTransportPages)
{
    struct Case {
        const char *name;
        bool on;
        std::optional<int> rssi;
        const char *shown;
    };
    // Three states of the same page: a reading, Wi-Fi without a reading, and Wi-Fi off. Each names
    // the one item that must be visible.
    for (const Case &c : {Case{"network_dev_signal", true, -54, "signal-rssi"},
                          Case{"network_dev_signal_no_rssi", true, std::nullopt, "signal-unavailable"},
                          Case{"network_dev_signal_off", false, std::nullopt, "wifi-off"}}) {
        fakeWifi->on = c.on;
        if (c.rssi) {
            // Copied into the handler, which stays registered after this block has ended.
            const int rssi = *c.rssi;
            wifiChannels.setHandler(QStringLiteral("ostrel.network/wifi"), [rssi](QString, QVariant) -> QCoro::Task<QVariant> {
                co_return QVariant(rssi);
            });
        } else {
            // Removes the handler of the round before, so the channel has no reading to give.
            wifiChannels.setHandler(QStringLiteral("ostrel.network/wifi"), nullptr);
        }
        // A new harness for each state, so each page is built with that state already in place and
        // its warnings are counted alone.
        QmlHarness harness;
        QQuickItem *page = harness.showPage(devNetworkPanelScreenUrl(), {{QStringLiteral("panel"), QStringLiteral("signal")}},
                                            QSize(400, 760));
        ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
        settleEvents();
        harness.waitForFrame();
        QQuickItem *shown = findNamedItem(page, QString::fromUtf8(c.shown));
        ASSERT_TRUE(shown) << c.name;
        EXPECT_TRUE(shown->isVisible()) << c.name;
        EXPECT_TRUE(harness.saveScreenshot(QString::fromUtf8(c.name)));
        EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
    }
    // These two are static, so they go back to Wi-Fi on and no handler for the tests that follow.
    fakeWifi->on = true;
    wifiChannels.setHandler(QStringLiteral("ostrel.network/wifi"), nullptr);

    // The transport page against loopback targets.
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    QmlHarness harness;
    QQuickItem *page = harness.showPage(devNetworkPanelScreenUrl(), {{QStringLiteral("panel"), QStringLiteral("transport")}},
                                        QSize(400, 900));
    ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
    auto *screen = pageModel<DevNetworkPanelModel>(page);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->title(), QStringLiteral("TCP/UDP transport"));
    QQuickItem *panelItem = findNamedItem(page, QStringLiteral("transport-panel"));
    ASSERT_TRUE(panelItem);
    auto *transport = qobject_cast<TransportPanelModel *>(panelItem->property("vm").value<QObject *>());
    ASSERT_TRUE(transport);
    EXPECT_TRUE(findNamedItem(page, QStringLiteral("transport-hint"))->isVisible());
    // Nothing answers on the UDP port, so that half can fail only by error or timeout; a short
    // limit keeps the test quick.
    transport->setTimeoutMs(300);
    transport->setTcpHost(QStringLiteral("127.0.0.1"));
    transport->setTcpPort(QString::number(listener.serverPort()));
    transport->setUdpHost(QStringLiteral("127.0.0.1"));
    transport->setUdpPort(QString::number(ostrel::testing::TestBackend::unusedPort()));
    waitOrThrow(transport->runTransportTest());
    harness.waitForFrame();
    // One result per protocol, TCP first: the listener accepts the connection, while the UDP probe
    // gets no answer.
    ASSERT_EQ(transport->results().size(), 2);
    EXPECT_TRUE(transport->results()[0].ok);
    EXPECT_FALSE(transport->results()[1].ok);
    EXPECT_TRUE(findNamedItem(page, QStringLiteral("transport-summary"))->isVisible());
    EXPECT_TRUE(harness.saveScreenshot(QStringLiteral("network_dev_transport")));
    // A first page: back does nothing.
    screen->back();
    // Unlike the speed limit page, this one has no location to fall back to when there is nothing
    // to pop.
    EXPECT_TRUE(visited().empty());
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

// The usage page opens at its top, heading and all, also once live cards and the month's
// history arrive under it and after a round of the other tabs.
TEST_F(NetworkScreensTest, UsagePageStaysAtItsTopAsTheCardsArrive)
{
    QmlHarness harness;
    auto *vm = showUsagePage(harness, QSize(400, 700));
    ASSERT_TRUE(vm);
    QQuickItem *page = harness.window()->contentItem();
    // Connects and feeds only after the page is up, since the test is about content that arrives
    // under a page already shown.
    connect();
    feedWithOthers();
    settleEvents();
    harness.waitForFrame();
    QQuickItem *list = findNamedItem(page, QStringLiteral("network-scroll"));
    ASSERT_TRUE(list);
    // Compared with originY and not with 0, because a list view may move its origin when rows
    // change above the visible part. The extra 1 allows for fractions of a pixel.
    const auto atTop = [&] { return list->property("contentY").toReal() <= list->property("originY").toReal() + 1; };
    // Makes sure the cards did arrive; without them, staying at the top would prove nothing.
    EXPECT_GT(vm->panel()->cards()->keys().size(), 0);
    EXPECT_TRUE(atTop()) << list->property("contentY").toReal() << " " << list->property("originY").toReal();
    // The other tabs follow the tab bar with no band between.
    for (const char *tab : {"ping", "traceroute", "monitor"}) {
        SCOPED_TRACE(tab);
        vm->selectTab(QString::fromLatin1(tab));
        settleEvents();
        harness.waitForFrame();
        QQuickItem *tabs = findNamedItem(page, QStringLiteral("network-tab-ping"));
        QQuickItem *panel = findNamedItem(page, QString::fromLatin1(tab == std::string("ping") ? "ping-panel" : "trace-panel"));
        if (tab != std::string("monitor")) {
            ASSERT_TRUE(tabs && panel);
            // The distance in scene coordinates from the bottom edge of a tab to the top of the
            // panel below it; 40 pixels leave room for normal spacing but not for an empty band.
            EXPECT_LE(panel->mapToScene(QPointF()).y() - tabs->mapToScene(QPointF(0, tabs->height())).y(), 40);
        }
    }
    EXPECT_TRUE(atTop()) << list->property("contentY").toReal() << " " << list->property("originY").toReal();
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

// Tab goes from the tabs to the month's days below them, in reading order; a day of the bars and
// an app of the table keep the keyboard when the month is drawn again: after Return picks the
// day, and as the live counts refresh it every second.
TEST_F(NetworkScreensTest, TheMonthsDaysAndRowsKeepTheKeyboardAsTheMonthRefreshes)
{
    QmlHarness harness;
    // The height of 1500 leaves room for the month's section too, and the single app gives the
    // table a row that can take the focus.
    auto *vm = showUsagePage(harness, QSize(400, 1500), {UsageApp{QStringLiteral("Zoom"), 300 * 1048576LL, 700 * 1048576LL}});
    ASSERT_TRUE(vm);
    settleEvents();
    QQuickWindow &window = *harness.window();
    // Key events and focus need an active window, offscreen as well.
    window.requestActivate();
    harness.waitForFrame();
    UsageMonthModel *month = vm->month();
    QStringList walked;
    // Presses Tab at most 50 times and notes the names it passes. Day 1 exists in every month, so
    // the test does not depend on today's date.
    ASSERT_TRUE(tabTo(window, QStringLiteral("usage-day-1"), 50, &walked)) << walked.join(' ').toStdString();
    // The tab buttons were passed on the way, which shows that they come before the days in the
    // focus order.
    EXPECT_TRUE(walked.contains(QStringLiteral("network-tab-traceroute"))) << walked.join(' ').toStdString();
    for (const QString &name : {QStringLiteral("usage-day-1"), QStringLiteral("usage-app-Zoom")}) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(tabTo(window, name, 50, &walked)) << walked.join(' ').toStdString();
        if (name == QStringLiteral("usage-day-1")) {
            QTest::keyClick(&window, Qt::Key_Return);
            settleEvents();
            EXPECT_EQ(month->selectedDay(), 1);
            EXPECT_EQ(focusedName(window), name);
        }
        // Stands for the refresh that live traffic causes, without waiting for it. If the rebuild
        // replaced the focused item, the focus would be lost and the name would no longer match.
        month->rebuild();
        settleEvents();
        harness.waitForFrame();
        EXPECT_EQ(focusedName(window), name);
    }
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

TEST_F(NetworkScreensTest, UsagePageTabsLiveCardsAndMonth)
{
    const QDateTime now = QDateTime::currentDateTime();
    usageDays = {UsageDay{QDateTime(now.date(), QTime(0, 0)), 300 * 1048576LL, 700 * 1048576LL, {}}};
    vpnUsage.reset();
    // Earlier tests may have left the shared engine connected, and the first half of this test
    // needs it idle.
    if (engine()->snapshot().stage != vpn::EngineStage::idle) {
        waitOrThrow(engine()->disconnect(QStringLiteral("test")));
        settleEvents();
    }
    QmlHarness harness;
    QQuickItem *page = harness.showPage(networkAnalyzerScreenUrl(), {}, QSize(400, 1500));
    ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
    auto *vm = pageModel<NetworkAnalyzerModel>(page);
    ASSERT_TRUE(vm);
    settleEvents();
    harness.waitForFrame();

    // A new page starts on USAGE; the tunnel is off.
    EXPECT_EQ(vm->tab(), NetworkTab::monitor);
    EXPECT_EQ(toString(vm->tab()), QStringLiteral("NetworkTab.monitor"));
    EXPECT_TRUE(vm->eyebrow().startsWith(QStringLiteral("LIVE DATA • "))) << vm->eyebrow().toStdString();
    ASSERT_TRUE(findNamedItem(page, QStringLiteral("network-live-now")));
    MonitorPanelModel *panel = vm->panel();
    // While idle, the tile shows a dash instead of 0, so that "no tunnel" is not taken for "no
    // traffic".
    EXPECT_EQ(panel->uploadValue(), QStringLiteral("—"));
    EXPECT_EQ(panel->uploadUnit(), QStringLiteral("idle"));
    EXPECT_EQ(panel->blockedValue(), QStringLiteral("0"));
    EXPECT_EQ(panel->blockedText(), QStringLiteral("0 dests"));
    EXPECT_TRUE(findNamedItem(page, QStringLiteral("monitor-empty"))->isVisible());
    EXPECT_EQ(vm->month()->state(), QStringLiteral("panel"));
    // 1000 MB are about 0.98 GB, which this line rounds to 1 GB; the table below keeps the finer
    // "1000.0 MB". Without an account the total is that of this device.
    EXPECT_EQ(vm->month()->capRest(), QStringLiteral("1 GB this month · this device"));
    ASSERT_TRUE(findNamedItem(page, QStringLiteral("usage-day-%1").arg(now.date().day())));
    EXPECT_EQ(labelText(findNamedItem(page, QStringLiteral("usage-app-all")), QStringLiteral("month")), QStringLiteral("1000.0 MB"));
    // Without an account there is no quota to measure against, so the bar is hidden.
    EXPECT_FALSE(findNamedItem(page, QStringLiteral("usage-month-cap-bar"))->isVisible());
    EXPECT_TRUE(harness.saveScreenshot(QStringLiteral("network_usage_idle")));

    // PING, TRACE, then USAGE again; the trace notice lasts while its tab is shown.
    vm->selectTab(QStringLiteral("ping"));
    harness.waitForFrame();
    ASSERT_TRUE(findNamedItem(page, QStringLiteral("ping-panel")));
    EXPECT_FALSE(findNamedItem(page, QStringLiteral("network-live-now")));
    auto *ping = qobject_cast<PingPanelModel *>(findNamedItem(page, QStringLiteral("ping-panel"))->property("vm").value<QObject *>());
    ASSERT_TRUE(ping);
    EXPECT_EQ(ping->host(), QStringLiteral("1.1.1.1"));
    // Kept to compare with after the run: here ping starts nothing, and the hint must not change
    // either.
    const QVariantList hintBefore = ping->hintRuns();
    ping->runPing();
    EXPECT_FALSE(ping->running());
    EXPECT_EQ(ping->hintRuns(), hintBefore);
    EXPECT_TRUE(harness.saveScreenshot(QStringLiteral("network_ping")));
    vm->selectTab(QStringLiteral("traceroute"));
    harness.waitForFrame();
    QQuickItem *tracePanel = findNamedItem(page, QStringLiteral("trace-panel"));
    ASSERT_TRUE(tracePanel);
    auto *trace = qobject_cast<TraceroutePanelModel *>(tracePanel->property("vm").value<QObject *>());
    ASSERT_TRUE(trace);
    EXPECT_FALSE(findNamedItem(page, QStringLiteral("trace-vpn-note"))->isVisible());
    trace->runTrace();
    // Run twice to show that the notice stays and does not toggle.
    trace->runTrace();
    EXPECT_TRUE(trace->notSupported());
    EXPECT_EQ(trace->hintRuns().first().toMap().value("text").toString(), QStringLiteral("Traceroute "));
    vm->selectTab(QStringLiteral("ping"));
    vm->selectTab(QStringLiteral("traceroute"));
    harness.waitForFrame();
    // The panel was built again with its tab, so the model is looked up afresh; the old pointer
    // must not be used. The new model starts without the notice.
    trace = qobject_cast<TraceroutePanelModel *>(findNamedItem(page, QStringLiteral("trace-panel"))->property("vm").value<QObject *>());
    ASSERT_TRUE(trace);
    EXPECT_FALSE(trace->notSupported());
    vm->selectTab(QStringLiteral("monitor"));
    harness.waitForFrame();
    ASSERT_TRUE(findNamedItem(page, QStringLiteral("network-live-now")));

    // Connected, with a blocked app without traffic, a capped app and developer mode.
    waitOrThrow(engine()->setAppBlocked(QStringLiteral("Slack"), true));
    waitOrThrow(engine()->setAppSpeedLimit(QStringLiteral("Zoom"), {262144, 0}));
    // Developer mode is what the external proof card, looked for further down, depends on.
    container->set(vpn::devModeProvider, true);
    connect();
    feedWithOthers();
    vpnUsage = api::VpnUsage{};
    // 12 GB used of a 10 GB quota. The LL suffix is needed, since 12 << 30 does not fit in an int.
    vpnUsage->bytesUsed = 12LL << 30;
    vpnUsage->quotaBytes = 10LL << 30;
    // The provider still holds its earlier failure; without this it would not read the new usage.
    container->invalidate(vpn::vpnUsageProvider);
    settleEvents();
    harness.waitForFrame();

    const QStringList cards = panel->cards()->keys();
    ASSERT_GE(cards.size(), 3) << cards.join(',').toStdString();
    // Slack's card was listed while idle, so it keeps the first place; "Others" stays last.
    EXPECT_EQ(cards.first(), QStringLiteral("Slack"));
    EXPECT_EQ(cards.last(), QStringLiteral("Others"));
    EXPECT_TRUE(cards.contains(QStringLiteral("Zoom")));
    // Blocked apps are counted apart from blocked destinations, so the app adds "1 app" and leaves
    // "0 dests" alone.
    EXPECT_EQ(panel->blockedText(), QStringLiteral("0 dests · 1 app"));
    EXPECT_NE(panel->uploadValue(), QStringLiteral("—"));
    QQuickItem *slack = findNamedItem(page, QStringLiteral("monitor-card-Slack"));
    ASSERT_TRUE(slack);
    EXPECT_TRUE(findNamedItem(slack, QStringLiteral("monitor-no-flow"))->isVisible());
    // Ban tags only on the rows of "Others".
    EXPECT_TRUE(findNamedItem(page, QStringLiteral("ban-tracker.example")));
    EXPECT_FALSE(findNamedItem(page, QStringLiteral("ban-zoom.us")));
    MonitorDestinationRows *zoomRows = panel->hostsOf(QStringLiteral("Zoom"));
    ASSERT_TRUE(zoomRows);
    ASSERT_EQ(zoomRows->count(), 1);
    EXPECT_EQ(zoomRows->rows()[0].routeTag, QStringLiteral("PROXY"));
    EXPECT_EQ(zoomRows->rows()[0].ip, QStringLiteral("203.0.113.7"));
    EXPECT_TRUE(findNamedItem(page, QStringLiteral("external-proof-card")));

    // The order survives a rebuild with the same traffic; the rows keep their delegates.
    QQuickItem *zoomCard = findNamedItem(page, QStringLiteral("monitor-card-Zoom"));
    feedWithOthers();
    harness.waitForFrame();
    EXPECT_EQ(panel->cards()->keys(), cards);
    EXPECT_EQ(findNamedItem(page, QStringLiteral("monitor-card-Zoom")), zoomCard);

    // The month against a cap of 10 GB with 12 GB used.
    UsageMonthModel *month = vm->month();
    EXPECT_TRUE(month->hasAccount());
    EXPECT_EQ(month->capUsed(), QStringLiteral("12 GB"));
    EXPECT_EQ(month->capRest(), QStringLiteral("/ 10 GB · 120%"));
    // 12 / 10 would be 1.2; the ratio is held at 1 so the bar does not run past its end, while the
    // text still says 120%.
    EXPECT_DOUBLE_EQ(month->capRatio(), 1.0);
    // The tick stops just short of the right edge, so it stays visible on the last day of a month.
    EXPECT_LE(month->tickRatio(), 0.99);
    EXPECT_TRUE(findNamedItem(page, QStringLiteral("usage-month-cap-bar"))->isVisible());
    EXPECT_TRUE(harness.saveScreenshot(QStringLiteral("network_usage_connected")));

    // A tap on a card asks for its sheet; "Others" has none.
    QStringList opened;
    panel->setOpenApp([&opened](const QString &label) { opened << label; });
    panel->openApp(QStringLiteral("Zoom"));
    panel->openApp(QStringLiteral("Others"));
    EXPECT_EQ(opened, QStringList{QStringLiteral("Zoom")});
    // The callback refers to the local `opened`, so it is removed before that list goes out of
    // scope.
    panel->setOpenApp({});

    vm->back();
    EXPECT_EQ(visited(), std::vector<QString>{QStringLiteral("/home")});
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();

    // Developer mode, the block, the limit and the account all live in shared state, so each is
    // set back for the tests that follow.
    container->set(vpn::devModeProvider, false);
    waitOrThrow(engine()->setAppBlocked(QStringLiteral("Slack"), false));
    waitOrThrow(engine()->setAppSpeedLimit(QStringLiteral("Zoom"), {0, 0}));
    vpnUsage.reset();
}

}  // namespace
}  // namespace ostrel::network
