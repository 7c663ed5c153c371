#include "auth_test_support.h"
#include "qml_harness.h"
#include "vpn_engine_doubles.h"

#include "features/network/application/monitor_ban_cards.h"
#include "features/network/application/monitor_routing_proof.h"
#include "features/network/application/monitor_speed_limits.h"
#include "features/network/presentation/network_screens.h"
#include "features/vpn/application/vpn_engine_providers.h"

#include <QTcpServer>

#include <gtest/gtest.h>

namespace ostrel::network {
namespace {

using ostrel::testing::FakeEngineClock;
using ostrel::testing::ScriptedTunnelBridge;
using ostrel::testing::settleEvents;
using ostrel::testing::waitOrThrow;
using ostrel::testing::waitUntil;

const QString kLink = QStringLiteral("vless://u@127.0.0.1:443#Frankfurt");

// The monitor's page and views offscreen over the real engine on a scripted tunnel; no QML
// warning is allowed. Screenshots land in screens/.
class NetworkScreensTest : public auth::test::BackendTest {
public:
    static void TearDownTestSuite()
    {
        QmlHarness::shutdownEngine();
        screens.reset();
        shared.reset();
        BackendTest::TearDownTestSuite();
    }

protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (HasFatalFailure())
            return;
        if (!shared) {
            bridge = std::make_shared<ScriptedTunnelBridge>();
            clock = std::make_shared<FakeEngineClock>();
            shared = makeContainer({vpn::vpnTunnelBridgeProvider.overrideWithValue(bridge),
                                    vpn::mobileVpnClientProvider.overrideWithValue(
                                        std::make_shared<vpn::MobileVpnClient>(backend->origin(), nullptr)),
                                    vpn::vpnEngineClockProvider.overrideWithValue(clock),
                                    vpn::vpnLatencyProbeProvider.overrideWithValue(nullptr),
                                    monitorRatesClockProvider.overrideWithValue(std::function<qint64()>([] {
                                        return ratesNowUs;
                                    })),
                                    proofTargetsProvider.overrideWith([](core::Ref &) { return proofTargets; })});
            screens = std::make_unique<NetworkScreens>(
                *shared, core::PageNavigation{.push = [](const QString &l) { visited().push_back(l); },
                                              .pop = [] { visited().push_back(QStringLiteral("pop")); },
                                              .canPop = [] { return false; },
                                              .go = [](const QString &l) { visited().push_back(l); },
                                              .currentPath = [] { return QString(); }});
            registerNetworkQmlTypes(screens.get());
        }
        container = shared.get();
        visited().clear();
    }

    static std::vector<QString> &visited()
    {
        static std::vector<QString> locations;
        return locations;
    }

    std::shared_ptr<vpn::V2rayEngine> engine() { return container->read(vpn::v2rayEngineProvider); }

    void connect()
    {
        if (engine()->snapshot().stage != vpn::EngineStage::connected) {
            waitOrThrow(engine()->connectByUri(kLink, QStringLiteral("Frankfurt")));
            settleEvents();
        }
    }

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

    static inline std::unique_ptr<core::ProviderContainer> shared;
    static inline std::unique_ptr<NetworkScreens> screens;
    static inline std::shared_ptr<ScriptedTunnelBridge> bridge;
    static inline std::shared_ptr<FakeEngineClock> clock;
    static inline qint64 ratesNowUs = 0;
    static inline QList<_ProofTarget> proofTargets;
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
    ratesNowUs = 4000000;
    feed(1000000, 2000000);
    harness.waitForFrame();
    EXPECT_TRUE(vm->connected());
    EXPECT_EQ(vm->appNames(), (QStringList{"Telegram", "YouTube", "Zoom"}));
    const QVariantMap zoom = vm->apps()[2].toMap();
    EXPECT_EQ(zoom[QStringLiteral("upRate")].toLongLong(), 250000);
    EXPECT_EQ(zoom[QStringLiteral("downRate")].toLongLong(), 500000);
    QQuickItem *zoomCard = findNamedItem(page, QStringLiteral("dev-speed-Zoom"));
    ASSERT_TRUE(zoomCard);
    ASSERT_TRUE(findNamedItem(zoomCard, QStringLiteral("limit-Upload-262144")));

    // A pick in the upload row keeps the download limit; the chip is selected from the engine.
    vm->pickChoice(QStringLiteral("Telegram"), QStringLiteral("up"), 262144);
    settleEvents();
    const auto limits = engine()->appSpeedLimits();
    ASSERT_EQ(limits.size(), 1);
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
    bridge->speedLimitsError = std::make_exception_ptr(std::runtime_error("refused by the core"));
    vm->pickChoice(QStringLiteral("Zoom"), QStringLiteral("down"), 5242880);
    settleEvents();
    bridge->speedLimitsError = nullptr;
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_TRUE(toasts[0].startsWith(QStringLiteral("Not applied: "))) << toasts[0].toStdString();
    EXPECT_EQ(engine()->appSpeedLimits().size(), 1);

    vm->back();
    EXPECT_EQ(visited(), std::vector<QString>{QStringLiteral("/settings/developer")});
    waitOrThrow(engine()->setAppSpeedLimit(QStringLiteral("Telegram"), {0, 0}));
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

TEST_F(NetworkScreensTest, LimitRowTagsAndBanButtonComponents)
{
    QmlHarness harness;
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
    QQuickItem *off = findNamedItem(findNamedItem(row, QStringLiteral("disabled")), QStringLiteral("limit-Download-0"));
    ASSERT_TRUE(off);
    EXPECT_TRUE(off->property("selected").toBool());
    EXPECT_FALSE(off->isEnabled());
    ASSERT_TRUE(findNamedItem(row, QStringLiteral("ban")));
    ASSERT_TRUE(findNamedItem(row, QStringLiteral("allow")));
    auto *ban = qobject_cast<MonitorHostBanModel *>(findNamedItem(row, QStringLiteral("ban"))->property("vm").value<QObject *>());
    auto *allow = qobject_cast<MonitorHostBanModel *>(findNamedItem(row, QStringLiteral("allow"))->property("vm").value<QObject *>());
    ASSERT_TRUE(ban && allow);
    EXPECT_EQ(ban->text(), QStringLiteral("BAN"));
    EXPECT_EQ(allow->text(), QStringLiteral("ALLOW"));
    EXPECT_TRUE(harness.saveScreenshot(QStringLiteral("network_limit_row_tags_ban")));

    // Cancelled: nothing changes. Confirmed: remembered, then blocked.
    bool answer = false;
    int asked = 0;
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
    EXPECT_EQ(container->read(monitorBanCardsProvider).labelOf(QStringLiteral("tracker.example")), QStringLiteral("Zoom"));
    EXPECT_FALSE(ban->busy());

    // Allowing asks nothing and forgets the label.
    ban->setBanned(true);
    waitOrThrow(ban->run(row));
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(engine()->blockedDomains().contains(QStringLiteral("tracker.example")));
    EXPECT_EQ(container->read(monitorBanCardsProvider).labelOf(QStringLiteral("tracker.example")), std::nullopt);

    // A block the engine refuses leaves no label and shows the failure.
    QStringList toasts;
    QObject::connect(ban, &MonitorHostBanModel::toast, [&toasts](const QString &message) { toasts << message; });
    ban->setBanned(false);
    ban->setTarget(QStringLiteral("localhost"));
    waitOrThrow(ban->run(row));
    EXPECT_EQ(toasts, QStringList{QStringLiteral("Couldn't update the blocklist. Check your connection and try again.")});
    EXPECT_EQ(container->read(monitorBanCardsProvider).labelOf(QStringLiteral("localhost")), std::nullopt);
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

TEST_F(NetworkScreensTest, RoutingProofCardOverLoopbackTargets)
{
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    const int open = listener.serverPort();
    const int closed = ostrel::testing::TestBackend::unusedPort();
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
    EXPECT_EQ(vm->directStat(), QStringLiteral("0/0"));
    EXPECT_EQ(vm->buttonLabel(), QStringLiteral("Run External Proof"));
    EXPECT_TRUE(harness.saveScreenshot(QStringLiteral("network_proof_idle")));

    // Not connected: no decisions, every row unknown, the note counts all eight.
    vm->run();
    EXPECT_TRUE(vm->running());
    EXPECT_EQ(vm->buttonLabel(), QStringLiteral("Testing\u2026"));
    vm->run();  // a second run while one goes does nothing
    ASSERT_TRUE(waitUntil([vm] { return !vm->running(); }, 15000));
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
    bridge->decisions.clear();
    EXPECT_EQ(vm->results()[0].route, _ProofRoute::direct);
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
