// The VPN engine end to end: the real desktop bridge, the service and the tunnel-core
// stand-in, with the caller check on. The driver lays out an installation with this program
// as `ostrel` and runs the `PlacedEngine` tests from there.

#include "core/platform/in_memory_secure_store.h"
#include "core/platform/preferences_store.h"
#include "features/vpn/application/desktop_vpn_bridge.h"
#include "features/vpn/application/v2ray_engine.h"
#include "features/vpn/application/vpn_engine_providers.h"
#include "features/vpn/application/vpn_usage_reporter.h"
#include "tunnel_aware_client.h"
#include "win32_pipe_transport.h"
#include "windows_service_client.h"
#include "vpn_engine_doubles.h"
#include "vpn_placed_install.h"

#include <async_test_support.h>

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <iostream>
#include <mutex>

using namespace ostrel::vpn;
using namespace ostrel::testing::placed;
using ostrel::testing::settleEvents;
using ostrel::testing::waitOrThrow;

namespace {

// Runs the event loop until `done` or `limitMs` pass; the time it took, -1 on the limit.
qint64 waitUntil(const std::function<bool()> &done, qint64 limitMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limitMs)
            return -1;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return timer.elapsed();
}

struct PlacedEngine : ::testing::Test {
    void SetUp() override
    {
        root = placedRoot();
        if (root.isEmpty())
            GTEST_SKIP() << "runs only from the placed installation";
        ASSERT_TRUE(temp.isValid());
        qputenv("TMPDIR", temp.path().toUtf8());
        usePlacedService(root, checkServer.port);
        ASSERT_TRUE(service.start()) << service.log().toStdString();
        bridge = DesktopVpnBridge::create({.mixedPort = mixedPort});
        QUrl origin(QStringLiteral("http://127.0.0.1:%1").arg(healthServer.port));
        engine = std::make_unique<V2rayEngine>(
            V2rayEngine::Dependencies{bridge, EngineClock::system(), nullptr, plainHealthProbe(origin)});
        engine->setLog(log);
        QObject::connect(engine.get(), &V2rayEngine::changed, [this] {
            if (stages.empty() || stages.back() != engine->snapshot().stage)
                stages.push_back(engine->snapshot().stage);
        });
        link = QStringLiteral("vless://6f1c2a4e-0b7d-4c1e-9a55-000000000001@127.0.0.1:%1?security=tls#E2E").arg(serverPort.port);
    }
    void TearDown() override
    {
        if (engine && engine->isLive()) {
            try {
                waitOrThrow(engine->disconnect(QStringLiteral("test_end")));
            } catch (...) {
            }
        }
        engine.reset();
        for (const pid_t pid : processesRunning(root + QStringLiteral("/mihomo")))
            ::kill(pid, SIGKILL);
        qunsetenv("TMPDIR");
    }

    bool connectAndWait()
    {
        waitOrThrow(engine->connectByUri(link, QStringLiteral("E2E")));
        return waitUntil([this] { return engine->snapshot().stage == EngineStage::connected
                                          || engine->snapshot().stage == EngineStage::failed; }, 30000) >= 0
            && engine->snapshot().stage == EngineStage::connected;
    }
    // Sends `bytes` through the mixed port to the echo server and reads them back: the open
    // socket, -1 when the tunnel refused or lost them.
    int echoThroughTunnel(std::uint16_t echoPort, std::size_t bytes) const
    {
        const auto [tunnel, accepted] = connectThroughMixedPort(mixedPort, echoPort);
        if (tunnel < 0)
            return -1;
        const std::string payload(bytes, 'p');
        ::send(tunnel, payload.data(), payload.size(), MSG_NOSIGNAL);
        if (!accepted || receiveExactly(tunnel, bytes) != payload) {
            ::close(tunnel);
            return -1;
        }
        return tunnel;
    }
    QString diagnostics() const
    {
        return engine->snapshot().error.value_or(QString()) + u'\n' + log->asText() + u'\n' + service.log();
    }

    QString root;
    QTemporaryDir temp;
    LoopbackServer checkServer{answerNoContent};
    LoopbackServer healthServer{answerNoContent};
    LoopbackServer serverPort{[](int connection) { receiveUntil(connection, "\n"); }};
    std::uint16_t mixedPort = freePort();
    ServiceProcess service{placedRoot()};
    std::shared_ptr<DesktopVpnBridge> bridge;
    std::shared_ptr<VpnLogBuffer> log = std::make_shared<VpnLogBuffer>();
    std::unique_ptr<V2rayEngine> engine;
    std::vector<EngineStage> stages;
    QString link;
};

}  // namespace

TEST_F(PlacedEngine, ConnectsCarriesTrafficAndDisconnects)
{
    ASSERT_TRUE(connectAndWait()) << diagnostics().toStdString();
    EXPECT_EQ(stages, (std::vector{EngineStage::connecting, EngineStage::connected}));
    const QString directory = bridge->configurationDirectory().value_or(QString());
    ASSERT_TRUE(QFileInfo::exists(directory));

    LoopbackServer echo(echoBack);
    const int tunnel = echoThroughTunnel(echo.port, 3000);
    ASSERT_GE(tunnel, 0);

    // The telemetry poll turns the connection into a card with real bytes.
    const auto carded = [this] {
        for (const VpnTrafficService &card : engine->snapshot().trafficServices) {
            if (card.upBytes >= 3000 && card.downBytes >= 3000)
                return true;
        }
        return false;
    };
    ASSERT_GE(waitUntil(carded, 15000), 0) << diagnostics().toStdString();
    const EngineSnapshot snapshot = engine->snapshot();
    EXPECT_GE(snapshot.uploadBytes, 3000);
    EXPECT_GE(snapshot.downloadBytes, 3000);
    EXPECT_TRUE(snapshot.duration.has_value());
    EXPECT_GE(waitUntil([this] { return engine->snapshot().latencyMs.has_value(); }, 15000), 0);
    ::close(tunnel);

    stages.clear();
    waitOrThrow(engine->disconnect(QStringLiteral("home_toggle")));
    EXPECT_EQ(stages, (std::vector{EngineStage::disconnecting, EngineStage::idle}));
    EXPECT_FALSE(QFileInfo::exists(directory));
    EXPECT_TRUE(processesRunning(root + QStringLiteral("/mihomo")).empty());
    auto client = OstrelVpnServiceClient::create(std::make_unique<Win32PipeTransport>());
    EXPECT_FALSE(waitOrThrow(client->health()).mihomoRunning);
    EXPECT_EQ(waitOrThrow(client->call(QStringLiteral("status")))["state"], "idle");
}

TEST_F(PlacedEngine, AKilledCoreOrServiceIsFailedWithinFiveSeconds)
{
    ASSERT_TRUE(connectAndWait()) << diagnostics().toStdString();
    const auto cores = processesRunning(root + QStringLiteral("/mihomo"));
    ASSERT_EQ(cores.size(), 1u);
    ::kill(cores.front(), SIGKILL);
    const qint64 noticed = waitUntil([this] { return engine->snapshot().stage == EngineStage::failed; }, 5000);
    ASSERT_GE(noticed, 0) << diagnostics().toStdString();
    EXPECT_TRUE(engine->snapshot().error.value_or(QString()).startsWith(QStringLiteral("Connection failed \u00b7 ")))
        << diagnostics().toStdString();

    // A new connect works.
    ASSERT_TRUE(connectAndWait()) << diagnostics().toStdString();

    service.kill();
    const qint64 lost = waitUntil([this] { return engine->snapshot().stage == EngineStage::failed; }, 5000);
    ASSERT_GE(lost, 0) << diagnostics().toStdString();
    EXPECT_TRUE(engine->snapshot().error.value_or(QString()).contains(QStringLiteral("vpn.")))
        << diagnostics().toStdString();
}

// A Cancel while the server's name resolves slowly leaves no core behind once the lookup ends.
TEST_F(PlacedEngine, ACancelDuringASlowNameLookupLeavesNoCore)
{
    ostrel::testing::Gate lookup;
    bool looking = false;
    auto slowBridge = DesktopVpnBridge::create(
        {.mixedPort = mixedPort,
         .resolveHosts = [&](std::optional<QString>, VpnTunnelBridge::LogWriter) -> QCoro::Task<QMap<QString, QStringList>> {
             looking = true;
             co_await lookup.passed();
             co_return QMap<QString, QStringList>{{QStringLiteral("slow.test"), {QStringLiteral("127.0.0.1")}}};
         }});
    V2rayEngine slowEngine(V2rayEngine::Dependencies{slowBridge, EngineClock::system()});
    const QString slowLink = QStringLiteral("vless://6f1c2a4e-0b7d-4c1e-9a55-000000000001@slow.test:%1?security=tls#Slow").arg(serverPort.port);
    QCoro::Task<> connecting = slowEngine.connectByUri(slowLink, QStringLiteral("Slow"));
    ASSERT_GE(waitUntil([&] { return looking; }, 5000), 0);
    waitOrThrow(slowEngine.disconnect(QStringLiteral("home_toggle")));
    lookup.open();
    waitOrThrow(std::move(connecting));
    waitUntil([] { return false; }, 1500);
    EXPECT_EQ(slowEngine.snapshot().stage, EngineStage::idle);
    EXPECT_TRUE(processesRunning(root + QStringLiteral("/mihomo")).empty());
    auto client = OstrelVpnServiceClient::create(std::make_unique<Win32PipeTransport>());
    EXPECT_EQ(waitOrThrow(client->call(QStringLiteral("status")))["state"], "idle");
}

// A restart of the service under a connected engine is told as what it is, never as another
// session's doing, and a new connect works.
TEST_F(PlacedEngine, AServiceRestartIsToldAsSuch)
{
    ASSERT_TRUE(connectAndWait()) << diagnostics().toStdString();
    service.stop();
    ASSERT_TRUE(service.start()) << service.log().toStdString();
    ASSERT_GE(waitUntil([this] { return engine->snapshot().stage == EngineStage::failed; }, 5000), 0) << diagnostics().toStdString();
    const EngineSnapshot failed = engine->snapshot();
    EXPECT_FALSE(failed.error.value_or(QString()).contains(QStringLiteral("Another session"))) << diagnostics().toStdString();
    // Polled after the restart, or while the service was away.
    EXPECT_TRUE(failed.otherSession == OtherSessionTunnel::serviceRestarted
                || failed.error.value_or(QString()).contains(QStringLiteral("VPN service unavailable")))
        << diagnostics().toStdString();
    ASSERT_TRUE(connectAndWait()) << diagnostics().toStdString();
}

// The service is killed under a connected engine and listens again only after a poll found
// it away: the service's absence is told meanwhile, and stays told while it stays away; once
// it answers again the engine tells the restart, and a new connect works.
TEST_F(PlacedEngine, AServiceBackAfterAPollFoundItAwayIsToldAsARestart)
{
    ASSERT_TRUE(connectAndWait()) << diagnostics().toStdString();
    service.kill();
    ASSERT_GE(waitUntil([this] { return engine->snapshot().stage == EngineStage::failed; }, 5000), 0) << diagnostics().toStdString();
    const auto away = [this] {
        const EngineSnapshot now = engine->snapshot();
        return now.stage == EngineStage::failed && now.otherSession == OtherSessionTunnel::none
            && now.error.value_or(QString()).contains(QStringLiteral("VPN service unavailable"));
    };
    EXPECT_TRUE(away()) << diagnostics().toStdString();
    // A few polls with nobody listening.
    waitUntil([] { return false; }, 2 * V2rayEngine::kOtherSessionPeriod.count() + 500);
    EXPECT_TRUE(away()) << diagnostics().toStdString();

    ASSERT_TRUE(service.start()) << service.log().toStdString();
    ASSERT_GE(waitUntil([this] { return engine->snapshot().otherSession == OtherSessionTunnel::serviceRestarted; },
                        3 * V2rayEngine::kOtherSessionPeriod.count() + 3000), 0)
        << diagnostics().toStdString();
    EXPECT_EQ(engine->snapshot().stage, EngineStage::failed);
    EXPECT_FALSE(engine->snapshot().error.value_or(QString()).contains(QStringLiteral("Another session")));
    ASSERT_TRUE(connectAndWait()) << diagnostics().toStdString();
}

TEST_F(PlacedEngine, SpeedLimitsAndBlockedDestinationsReachTheRunningTunnel)
{
    ASSERT_TRUE(connectAndWait()) << diagnostics().toStdString();
    waitOrThrow(engine->setAppSpeedLimit(QStringLiteral("YouTube"), {65536, 131072}));
    EXPECT_TRUE(waitOrThrow(engine->readNativeVpnLog()).contains(QStringLiteral("speed limits applied apps=1 ")))
        << diagnostics().toStdString();

    // The service stages what the reload sent it; the tunnel stays up.
    waitOrThrow(engine->blockDomain(QStringLiteral("Blocked.E2E.test")));
    EXPECT_EQ(engine->snapshot().stage, EngineStage::connected) << diagnostics().toStdString();
    QFile staged(root + QStringLiteral("/run/mihomo-active.yaml"));
    ASSERT_TRUE(staged.open(QIODevice::ReadOnly)) << diagnostics().toStdString();
    EXPECT_TRUE(QString::fromUtf8(staged.readAll()).contains(QStringLiteral("blocked.e2e.test")));
}

TEST_F(PlacedEngine, AQuitLeavesTheTunnelUpAndTheNextStartTakesItOver)
{
    QTemporaryDir store;
    ASSERT_TRUE(store.isValid());
    auto prefs = std::make_shared<ostrel::platform::PreferencesStore>(store.filePath(QStringLiteral("prefs.json")));
    // The app's start and, before it, its quit: the engine and the bridge go without a disconnect.
    const auto start = [&] {
        engine.reset();
        bridge = DesktopVpnBridge::create({.mixedPort = mixedPort});
        engine = std::make_unique<V2rayEngine>(V2rayEngine::Dependencies{bridge, EngineClock::system(), nullptr, {}, prefs});
        engine->setLog(log);
    };
    start();
    ASSERT_TRUE(connectAndWait()) << diagnostics().toStdString();
    const auto cores = processesRunning(root + QStringLiteral("/mihomo"));
    ASSERT_EQ(cores.size(), 1u);

    start();
    EXPECT_EQ(processesRunning(root + QStringLiteral("/mihomo")), cores);  // the tunnel stayed up
    waitOrThrow(engine->attachRunningTunnel());
    ASSERT_GE(waitUntil([this] { return engine->snapshot().stage == EngineStage::connected; }, 10000), 0)
        << diagnostics().toStdString();
    EXPECT_EQ(engine->snapshot().activeRemark, QStringLiteral("E2E"));
    EXPECT_GE(waitUntil([this] { return engine->snapshot().duration.has_value(); }, 10000), 0);  // telemetry runs

    // A core that another session started: reported, and stopped by a disconnect.
    prefs->setString(QStringLiteral("ostrel.vpn.desktop_session"), QStringLiteral(R"({"sessionId":"someone-else"})"));
    start();
    waitOrThrow(engine->attachRunningTunnel());
    EXPECT_EQ(engine->snapshot().stage, EngineStage::failed) << diagnostics().toStdString();
    waitOrThrow(engine->disconnect(QStringLiteral("home_toggle")));
    EXPECT_TRUE(processesRunning(root + QStringLiteral("/mihomo")).empty());

    // No core: nothing to take over.
    start();
    waitOrThrow(engine->attachRunningTunnel());
    EXPECT_EQ(engine->snapshot().stage, EngineStage::idle);
}

// The next start takes the tunnel over and the user blocks a destination: the service stages
// the new configuration, with the server the tunnel runs on. The taken-over session writes the
// desktop log.
TEST_F(PlacedEngine, ATunnelTakenOverAtStartTakesNewBlockedDestinations)
{
    QTemporaryDir store;
    ASSERT_TRUE(store.isValid());
    auto prefs = std::make_shared<ostrel::platform::PreferencesStore>(store.filePath(QStringLiteral("prefs.json")));
    auto secrets = std::make_shared<ostrel::platform::InMemorySecureStore>();
    const auto start = [&] {
        engine.reset();
        bridge = DesktopVpnBridge::create({.mixedPort = mixedPort, .secrets = secrets});
        engine = std::make_unique<V2rayEngine>(V2rayEngine::Dependencies{bridge, EngineClock::system(), nullptr, {}, prefs});
        engine->setLog(log);
    };
    start();
    ASSERT_TRUE(connectAndWait()) << diagnostics().toStdString();

    start();
    waitOrThrow(engine->attachRunningTunnel());
    ASSERT_GE(waitUntil([this] { return engine->snapshot().stage == EngineStage::connected; }, 10000), 0)
        << diagnostics().toStdString();
    waitOrThrow(engine->blockDomain(QStringLiteral("Taken.Over.test")));
    QFile staged(root + QStringLiteral("/run/mihomo-active.yaml"));
    ASSERT_TRUE(staged.open(QIODevice::ReadOnly)) << diagnostics().toStdString();
    const QString text = QString::fromUtf8(staged.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("taken.over.test"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("6f1c2a4e-0b7d-4c1e-9a55-000000000001"))) << text.toStdString();
    EXPECT_EQ(engine->snapshot().stage, EngineStage::connected) << diagnostics().toStdString();
    waitOrThrow(engine->setAppSpeedLimit(QStringLiteral("YouTube"), {65536, 131072}));
    EXPECT_TRUE(waitOrThrow(engine->readNativeVpnLog()).contains(QStringLiteral("speed limits applied apps=1 ")))
        << diagnostics().toStdString();
    // The server's credentials are in no file of the app's temporary folder.
    QDirIterator files(temp.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.readAll().contains("6f1c2a4e-0b7d-4c1e-9a55-000000000001")) << file.fileName().toStdString();
    }
}

// Two app sessions, each with its own data, on one service. B's connect replaces A's tunnel:
// within a poll A ends its usage session without a report, says that another session took
// the tunnel, and sends it no reload; A's Disconnect leaves B's tunnel up. Then a third
// session that finds A's tunnel (taken back) running stops it, and A says so and reports its
// own stretch.
TEST_F(PlacedEngine, AnotherSessionsConnectOrDisconnectIsNoticedAtTheNextPoll)
{
    std::atomic<int> usageReports{0};
    std::mutex reportsLock;
    std::vector<ostrel::api::Json> reportBodies;
    LoopbackServer backEnd([&](int connection) {
        const std::string request = receiveUntil(connection, "\r\n\r\n");
        if (request.rfind("POST", 0) == 0 && request.find("/vpn/usage") != std::string::npos) {
            const QRegularExpressionMatch length = QRegularExpression(QStringLiteral("(?i)content-length: *(\\d+)"))
                                                       .match(QString::fromStdString(request));
            const std::string body = length.hasMatch() ? receiveExactly(connection, length.captured(1).toULongLong()) : std::string();
            {
                std::lock_guard hold(reportsLock);
                reportBodies.push_back(ostrel::api::Json::parse(body, nullptr, false));
            }
            ++usageReports;
        }
        const std::string answer =
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}";
        ::send(connection, answer.data(), answer.size(), MSG_NOSIGNAL);
    });
    VpnUsageReporter::Dependencies usage;
    usage.client = std::make_shared<MobileVpnClient>(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(backEnd.port)),
                                                     std::shared_ptr<ostrel::api::HttpClient>(ostrel::api::createOstrelHttpClient()));
    usage.accessToken = [] { return QStringLiteral("token-of-a"); };
    usage.newSessionId = [] { return QStringLiteral("00000000-0000-4000-8000-00000000000a"); };
    usage.clock = EngineClock::system();
    usage.chosenNodeId = [] { return std::optional<QString>(); };
    usage.afterReport = []() -> QCoro::Task<> { co_return; };
    auto reporter = std::make_shared<VpnUsageReporter>(std::move(usage));
    QObject::connect(engine.get(), &V2rayEngine::changed, reporter.get(), [this, reporter] { reporter->onSnapshot(engine->snapshot()); });

    ASSERT_TRUE(connectAndWait()) << diagnostics().toStdString();
    ASSERT_TRUE(reporter->sessionOpen());
    // A carries traffic before B connects.
    {
        LoopbackServer echo(echoBack);
        const int tunnel = echoThroughTunnel(echo.port, 65536);
        ASSERT_GE(tunnel, 0);
        ASSERT_GE(waitUntil([this] { return engine->snapshot().uploadBytes >= 65536; }, 15000), 0) << diagnostics().toStdString();
        ::close(tunnel);
    }

    // Session B: its own bridge, engine and preferences.
    QTemporaryDir dataB;
    ASSERT_TRUE(dataB.isValid());
    auto prefsB = std::make_shared<ostrel::platform::PreferencesStore>(dataB.filePath(QStringLiteral("prefs.json")));
    auto bridgeB = DesktopVpnBridge::create({.mixedPort = mixedPort});
    auto engineB = std::make_unique<V2rayEngine>(V2rayEngine::Dependencies{bridgeB, EngineClock::system(), nullptr, {}, prefsB});
    const QString linkB = QStringLiteral("vless://6f1c2a4e-0b7d-4c1e-9a55-00000000000b@127.0.0.1:%1?security=tls#B").arg(serverPort.port);
    waitOrThrow(engineB->connectByUri(linkB, QStringLiteral("B")));
    ASSERT_GE(waitUntil([&] { return engineB->snapshot().stage == EngineStage::connected; }, 30000), 0) << service.log().toStdString();

    const qint64 noticed = waitUntil([this] { return engine->snapshot().stage != EngineStage::connected; }, 2500);
    ASSERT_GE(noticed, 0) << diagnostics().toStdString();
    EXPECT_EQ(engine->snapshot().stage, EngineStage::failed);
    EXPECT_EQ(engine->snapshot().error, QStringLiteral("Another session took over the tunnel")) << diagnostics().toStdString();
    // A's stretch ends with its final report of what A carried.
    ASSERT_GE(waitUntil([&] { return usageReports.load() == 1 && !reporter->sessionOpen(); }, 5000), 0);
    {
        std::lock_guard hold(reportsLock);
        const ostrel::api::Json &last = reportBodies.back();
        EXPECT_EQ(last.value("session_id", ""), "00000000-0000-4000-8000-00000000000a") << last.dump();
        EXPECT_GE(last.value("bytes_up", 0), 65536) << last.dump();
        EXPECT_TRUE(last.contains("ended_at")) << last.dump();
    }
    reporter->reportNow();
    waitOrThrow(engine->blockDomain(QStringLiteral("Only.A.test")));
    waitOrThrow(engine->setAppSpeedLimit(QStringLiteral("YouTube"), {65536, 131072}));
    waitUntil([] { return false; }, 1500);
    EXPECT_EQ(usageReports.load(), 1);
    const QString staged = activeCoreConfig(root);
    EXPECT_EQ(serverUuidIn(staged), QByteArray("6f1c2a4e-0b7d-4c1e-9a55-00000000000b"));
    QFile stagedFile(staged);
    ASSERT_TRUE(stagedFile.open(QIODevice::ReadOnly));
    EXPECT_FALSE(stagedFile.readAll().contains("only.a.test"));  // no reload reached B's tunnel
    EXPECT_FALSE(waitOrThrow(engine->readNativeVpnLog()).contains(QStringLiteral("speed limits applied apps=1 ")));

    // A's Disconnect is its own: B's tunnel stays up.
    const auto coresOfB = processesRunning(root + QStringLiteral("/mihomo"));
    ASSERT_EQ(coresOfB.size(), 1u);
    waitOrThrow(engine->disconnect(QStringLiteral("home_toggle")));
    EXPECT_EQ(processesRunning(root + QStringLiteral("/mihomo")), coresOfB);
    waitUntil([] { return false; }, 1500);
    EXPECT_EQ(engineB->snapshot().stage, EngineStage::connected) << service.log().toStdString();

    // A takes the tunnel back; B notices. A third session finds A's tunnel and stops it.
    ASSERT_TRUE(connectAndWait()) << diagnostics().toStdString();
    EXPECT_GE(waitUntil([&] { return engineB->snapshot().stage == EngineStage::failed; }, 2500), 0);
    EXPECT_EQ(engineB->snapshot().error, QStringLiteral("Another session took over the tunnel"));
    auto bridgeC = DesktopVpnBridge::create({.mixedPort = mixedPort});
    auto engineC = std::make_unique<V2rayEngine>(V2rayEngine::Dependencies{bridgeC, EngineClock::system(), nullptr, {}, prefsB});
    waitOrThrow(engineC->attachRunningTunnel());
    ASSERT_EQ(engineC->snapshot().stage, EngineStage::failed);
    waitOrThrow(engineC->disconnect(QStringLiteral("home_toggle")));
    EXPECT_GE(waitUntil([this] { return engine->snapshot().stage == EngineStage::failed; }, 2500), 0);
    EXPECT_EQ(engine->snapshot().error, QStringLiteral("Another session stopped the tunnel")) << diagnostics().toStdString();
    // A's second stretch ends with its own final report too.
    EXPECT_EQ(waitUntil([&] { return usageReports.load() == 2; }, 5000) >= 0, true);
}

TEST(VpnEngineEndToEnd, EnginePlacedBesideTheServiceAndItsCore)
{
    if (!placedRoot().isEmpty())
        GTEST_SKIP() << "the placed copy runs only the placed tests";
    const PlacedRun run = runPlaced(OSTREL_SERVICE_BIN, OSTREL_STANDIN_BIN, QStringLiteral("PlacedEngine.*"));
    ASSERT_TRUE(run.laidOut);
    ASSERT_TRUE(run.finished) << run.output.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("[  PASSED  ] 9 tests."))) << run.output.toStdString();
    if (qEnvironmentVariableIsSet("OSTREL_E2E_VERBOSE"))
        std::cout << run.output.toStdString();
}
