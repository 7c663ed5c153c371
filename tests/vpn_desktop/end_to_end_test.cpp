// The app's tunnel control against the real service and the tunnel-core stand-in.
//
// The service answers only an `ostrel` executable in its own directory, so the driver test
// lays out a directory as an installation would (the service, the stand-in as its core, a
// wintun.dll, and this very test program as `ostrel`) and runs the `Placed` tests from there.

#include "desktop_traffic_monitor.h"
#include "mihomo_config.h"
#include "ostrel_vpn_desktop.h"
#include "speed_limits.h"
#include "vpn_errors.h"
#include "win32_overlapped_channel.h"
#include "win32_pipe_transport.h"
#include "windows_service_client.h"

#include <async_test_support.h>
#include <vpn_placed_install.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

using namespace ostrel::vpn;
using namespace std::chrono_literals;
using ostrel::testing::waitOrThrow;
using namespace ostrel::testing::placed;

namespace {

// A session's log and states, kept for the assertions.
struct SessionRecord {
    QStringList log;
    std::vector<DesktopVpnState> states;
};

// Both callbacks hold the record by reference, so it must outlive the session; the tests declare
// it first for that reason. The limits are captured by value, so the session can ask for them
// again later.
std::shared_ptr<OstrelVpnDesktop> makeSession(SessionRecord &record, Json limits = Json::object())
{
    auto session = OstrelVpnDesktop::create([&record](const QString &line) { record.log.append(line); },
                                            [limits] { return desktopSpeedLimitsPayload(limits); });
    QObject::connect(session->state(), &DesktopVpnStateStream::stateChanged,
                     [&record](DesktopVpnState s) { record.states.push_back(s); });
    return session;
}

// Lets queued work run before a test looks at the recorded states. Five passes rather than one, so
// that an event posted while another is being handled also gets its turn.
void drain()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// A configuration as the desktop bridge writes it, on a free mixed port.
QString writeConfig(const QString &dir, std::uint16_t mixedPort)
{
    const Json outbound = Json::parse(R"({"type": "vless", "tag": "e2e-node", "server": "127.0.0.1",
        "server_port": 443, "uuid": "11111111-2222-3333-4444-555555555555"})");
    Json config = MihomoConfigBuilder::build({QStringLiteral("blocked.example")}, {}, outbound);
    // The builder writes a fixed mixed port, 7890. A port of the test's own replaces it, so that a
    // run does not collide with a core already listening on this machine. A second call with the
    // same directory truncates and rewrites the same config.yaml.
    config["mixed-port"] = mixedPort;
    const QString path = dir + QStringLiteral("/config.yaml");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(MihomoConfigBuilder::toYamlText(config).toUtf8());
    return path;
}

// Outside a placed installation placedRoot() is empty and SetUp skips, which keeps the test body
// from running. Inside one, each test gets its own work directory for config.yaml and its own
// check server.
struct Placed : ::testing::Test {
    void SetUp() override
    {
        root = placedRoot();
        if (root.isEmpty())
            GTEST_SKIP() << "runs only from the placed installation";
        ASSERT_TRUE(work.isValid());
        // checkServer is a member and so already constructed when SetUp runs; its port is known
        // here, before a test starts the service.
        usePlacedService(root, checkServer.port);
    }

    QString root;
    QTemporaryDir work;
    LoopbackServer checkServer{answerNoContent};
};

}  // namespace

// No ServiceProcess is started here. The same failure is looked at on two levels: the bare client
// throws the service exception with its code, and the session wraps that text in a StateError. The
// 2 is the Win32 code for a file that was not found.
TEST_F(Placed, WithoutTheServiceEveryCallIsServiceUnavailable)
{
    auto client = OstrelVpnServiceClient::create(std::make_unique<Win32PipeTransport>());
    try {
        waitOrThrow(client->handshake());
        ADD_FAILURE() << "handshake without a service";
    } catch (const VpnServiceException &e) {
        EXPECT_EQ(e.code(), QStringLiteral("vpn.internal"));
        EXPECT_EQ(e.message(), QStringLiteral("pipe open failed (2)"));
    }

    SessionRecord record;
    auto session = makeSession(record);
    try {
        waitOrThrow(session->connect(writeConfig(work.path(), freePort())));
        ADD_FAILURE() << "connected without a service";
    } catch (const StateError &e) {
        // Only the beginning is compared, up to the colon after the quoted cause; the text that
        // follows it is free to change.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("VPN service unavailable (vpn.internal: pipe open failed (2)): ")))
            << e.what();
    }
    drain();
    // A failed connect must bring the session back to disconnected and not leave it at connecting.
    EXPECT_EQ(record.states, (std::vector<DesktopVpnState>{DesktopVpnState::connecting, DesktopVpnState::disconnected}));
    waitOrThrow(session->dispose());
}

TEST_F(Placed, SessionConnectsCarriesTrafficAndDisconnects)
{
    ServiceProcess service(root);
    ASSERT_TRUE(service.start()) << service.log().toStdString();

    const std::uint16_t mixedPort = freePort();
    const QString config = writeConfig(work.path(), mixedPort);
    SessionRecord record;
    // One app is limited here, which is what the log line further down reports as apps=1. Its
    // closed=0 fits a tunnel that has carried no connections yet.
    auto session = makeSession(record, Json::parse(R"({"YouTube": {"up": 65536, "down": 131072}})"));
    waitOrThrow(session->connect(config));
    drain();
    ASSERT_EQ(session->currentState(), DesktopVpnState::connected)
        << record.log.join(u'\n').toStdString() << service.log().toStdString();
    EXPECT_EQ(record.states, (std::vector<DesktopVpnState>{DesktopVpnState::connecting, DesktopVpnState::connected}));
    EXPECT_TRUE(record.log.contains(QStringLiteral("speed limits applied apps=1 closed=0")))
        << record.log.join(u'\n').toStdString();
    // The probe's duration differs from run to run, so the line is matched up to "ms=". The
    // attempt=1 in it is part of the check: a probe that needed a second try would not match.
    bool probed = false;
    for (const QString &line : record.log)
        probed = probed || line.startsWith(QStringLiteral("connect probe ok attempt=1 ms="));
    EXPECT_TRUE(probed) << record.log.join(u'\n').toStdString();

    // Real traffic through the core's mixed port.
    LoopbackServer echo(echoBack);
    const auto [tunnel, accepted] = connectThroughMixedPort(mixedPort, echo.port);
    ASSERT_GE(tunnel, 0);
    EXPECT_TRUE(accepted);
    // The echo server returns what it gets, so 3000 bytes go up and 3000 come down. The card below
    // is therefore expected to show at least 3000 in both directions.
    const std::string payload(3000, 'p');
    ::send(tunnel, payload.data(), payload.size(), MSG_NOSIGNAL);
    EXPECT_EQ(receiveExactly(tunnel, payload.size()), payload);

    DesktopTrafficMonitor monitor;
    // Points into cards, which is why cards lives outside the loop. Once a card is found the loop
    // condition ends the polling, so the list is not replaced while the pointer is in use.
    const VpnTrafficService *card = nullptr;
    QList<VpnTrafficService> cards;
    // The counters may lag behind the traffic, so this polls up to 40 times with 100 ms between,
    // about four seconds of waiting. The monitor gets made-up times, 1000, 1001 and so on, that
    // only need to grow.
    for (int poll = 0; poll < 40 && !card; ++poll) {
        monitor.ingest(waitOrThrow(session->control()->connections()), 1000 + poll);
        cards = monitor.snapshot();
        for (const auto &c : cards) {
            if (c.name == QLatin1String("Others") && c.upBytes >= 3000 && c.downBytes >= 3000)
                card = &c;
        }
        if (!card)
            QThread::msleep(100);
    }
    ASSERT_TRUE(card) << "no traffic card";
    ASSERT_FALSE(card->destinations.isEmpty());
    EXPECT_EQ(card->destinations[0].host, QStringLiteral("localhost"));
    EXPECT_EQ(card->destinations[0].port, echo.port);
    EXPECT_EQ(card->destinations[0].proto, QStringLiteral("TCP"));

    // A new cap while connected, then a reload of the same file, which closes the connections.
    waitOrThrow(session->setSpeedLimits(desktopSpeedLimitsPayload(
        Json::parse(R"({"YouTube": {"up": 65536, "down": 0}, "Netflix": {"up": 0, "down": 65536}})"))));
    // An app counts as soon as one direction is capped: YouTube has only an upload cap and Netflix
    // only a download cap, giving apps=2. The closed count is left open, since the tunnel above is
    // still up when the new caps arrive.
    EXPECT_TRUE(record.log.last().startsWith(QStringLiteral("speed limits applied apps=2 closed=")))
        << record.log.last().toStdString();
    waitOrThrow(session->reload(config));
    EXPECT_EQ(session->currentState(), DesktopVpnState::connected);
    ::close(tunnel);

    // There is no disconnect() before this on purpose: dispose() alone has to end the tunnel,
    // report disconnected and drop the control object.
    waitOrThrow(session->dispose());
    drain();
    EXPECT_EQ(record.states.back(), DesktopVpnState::disconnected);
    EXPECT_FALSE(session->control());
    // The service stopped the core.
    auto client = OstrelVpnServiceClient::create(std::make_unique<Win32PipeTransport>());
    // Asked through a separate client, because the disposed session can no longer tell; the answer
    // comes from the service itself.
    EXPECT_FALSE(waitOrThrow(client->health()).mihomoRunning);
}

TEST_F(Placed, ServiceKilledMidSessionBreaksThePipeUntilItIsBack)
{
    ServiceProcess service(root);
    ASSERT_TRUE(service.start()) << service.log().toStdString();

    SessionRecord record;
    auto session = makeSession(record);
    waitOrThrow(session->connect(writeConfig(work.path(), freePort())));
    ASSERT_EQ(session->currentState(), DesktopVpnState::connected) << record.log.join(u'\n').toStdString();

    // A raw channel next to the session's own connection. It shows what a dying service looks like
    // at the lowest level, without the session's retry in between.
    auto channel = openWin32PipeChannel(kServicePipeName);
    const std::string version = R"({"id":"1","cmd":"version"})";
    PipeBytes frame = encodeFrame(version);
    // Four bytes are the length prefix, so more than four means that the reply has a payload.
    EXPECT_GT(channel->exchange(frame, 5s).size(), 4u);

    service.kill();
    try {
        channel->exchange(frame, 5s);
        ADD_FAILURE() << "exchange with a dead service";
    } catch (const PipeIoException &e) {
        // The kind matters, not just the failure: a connection lost after it was open is broken,
        // while an open that finds no service is failed.
        EXPECT_EQ(e.kind(), PipeIoKind::broken) << e.what();
    }

    // The session's connection broke: its write is tried once more on a fresh one, which
    // finds no service, so no core of this session runs: the disconnect is done.
    waitOrThrow(session->disconnect());
    drain();
    EXPECT_EQ(record.states.back(), DesktopVpnState::disconnected);
    EXPECT_TRUE(record.log.contains(QStringLiteral("helper disconnect failed: vpn.internal: pipe open failed (2)")))
        << record.log.join(u'\n').toStdString();

    // Back again: the next call opens a new connection, and the tunnel comes up again.
    ASSERT_TRUE(service.start()) << service.log().toStdString();
    // The same session object connects again after its disconnect, and the same service object is
    // started a second time; neither is recreated. The file is rewritten with a new free port.
    waitOrThrow(session->connect(writeConfig(work.path(), freePort())));
    ASSERT_EQ(session->currentState(), DesktopVpnState::connected) << record.log.join(u'\n').toStdString();
    waitOrThrow(session->dispose());
    drain();
    EXPECT_EQ(record.states.back(), DesktopVpnState::disconnected);
}

// The test that drives the others. It runs this program again from the laid-out directory with a
// filter, and judges that run by its exit code and its printed summary.
TEST(VpnDesktopEndToEnd, AppPlacedBesideTheServiceAndItsCore)
{
    // The placed copy contains this test too. Without the skip, an unfiltered run of the copy
    // would lay out and start another copy of itself.
    if (!placedRoot().isEmpty())
        GTEST_SKIP() << "the placed copy runs only the placed tests";
    const PlacedRun run = runPlaced(OSTREL_SERVICE_BIN, OSTREL_STANDIN_BIN, QStringLiteral("Placed.*"));
    ASSERT_TRUE(run.laidOut) << OSTREL_SERVICE_BIN << " " << OSTREL_STANDIN_BIN;
    ASSERT_TRUE(run.finished) << run.output.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    // Skipped tests do not make the exit code non-zero, so the code alone would also accept a run
    // in which every Placed test was skipped. The summary counts only tests that passed. The 3 has
    // to follow the number of Placed tests when one is added or removed.
    EXPECT_TRUE(run.output.contains(QStringLiteral("[  PASSED  ] 3 tests."))) << run.output.toStdString();
}
