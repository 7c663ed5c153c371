// The network monitor end to end: the real engine over the desktop bridge, the service and
// the tunnel-core stand-in. Traffic through the core's mixed port to a loopback server reaches
// the service cards (named by the loopback network's owner), the month history file and
// today's usage; a banned host stays as a row. The driver lays out an installation with this
// program as `ostrel` and runs the `PlacedMonitor` tests from there.

#include "api/api_client_providers.h"
#include "core/platform/platform_providers.h"
#include "core/platform/well_known_dirs.h"
#include "features/network/application/monitor_ban_cards.h"
#include "features/network/application/monitor_history.h"
#include "features/network/application/monitor_ip_owners.h"
#include "features/network/application/monitor_regroup.h"
#include "features/network/application/usage_day_history.h"
#include "features/vpn/application/desktop_vpn_bridge.h"
#include "features/vpn/application/vpn_engine_providers.h"
#include "network_test_support.h"
#include "vpn_engine_doubles.h"
#include "vpn_placed_install.h"

#include <async_test_support.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <iostream>

using namespace ostrel;
using namespace ostrel::network;
using namespace ostrel::testing::placed;
using ostrel::testing::waitOrThrow;

namespace {

// The saved owner list: the loopback network belongs to an owner whose service is a card.
QByteArray loopbackOwnerList()
{
    using namespace ostrel::testing;
    return gzipBytes(ownerListBytes({{64510, "NL", "Loopback Test Net", "GitHub"}},
                                    {{ipv4Bytes(127, 0, 0, 0), ipv4Bytes(127, 255, 255, 255), 1}}, {}, {}));
}

// A tunnel through the mixed port to 127.0.0.1:`port` by its address (so the core lists the
// connection by IP); -1 when refused.
int connectByAddress(std::uint16_t mixedPort, std::uint16_t port)
{
    // A negative result is passed on as it is, so callers need to test only for below zero.
    const int tunnel = connectLoopback(mixedPort);
    if (tunnel < 0)
        return tunnel;
    const std::string line = "CONNECT 127.0.0.1:" + std::to_string(port) + " HTTP/1.1\r\nHost: 127.0.0.1:" +
                             std::to_string(port) + "\r\n\r\n";
    ::send(tunnel, line.data(), line.size(), MSG_NOSIGNAL);
    // Reads up to the blank line that ends the reply's header. After a 200 the socket carries
    // plain bytes between the caller and the target.
    if (receiveUntil(tunnel, "\r\n\r\n").find(" 200") == std::string::npos) {
        ::close(tunnel);
        return -1;
    }
    // The caller owns the socket now and has to close it.
    return tunnel;
}

// Sets up the whole client around a running service. Global paths come first, then the service,
// the saved owner list, the container with its overrides, and the engine last, since each step
// uses those before it.
struct PlacedMonitor : ::testing::Test {
    void SetUp() override
    {
        root = placedRoot();
        // Outside the placed installation there is no root, and the test is skipped before
        // anything is started.
        if (root.isEmpty())
            GTEST_SKIP() << "runs only from the placed installation";
        ASSERT_TRUE(temp.isValid());
        // Temporary files and application data both go below the test's own directory. The data
        // override must be in place before applicationSupport() is asked for a path further down.
        qputenv("TMPDIR", temp.path().toUtf8());
        platform::WellKnownDirs::setBaseOverride(temp.filePath(QStringLiteral("data")));
        usePlacedService(root, checkServer.port);
        ASSERT_TRUE(service.start()) << service.log().toStdString();

        // A fresh saved owner list, so nothing is fetched.
        const QString owners = platform::WellKnownDirs::applicationSupport() + QStringLiteral("/ip-owners");
        // The list and its meta file must both exist before the container is built, because its
        // providers load them.
        QDir().mkpath(owners);
        QFile list(owners + QStringLiteral("/ip-owners.bin.gz"));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write(loopbackOwnerList());
        list.close();
        QFile meta(owners + QStringLiteral("/ip-owners.json"));
        ASSERT_TRUE(meta.open(QIODevice::WriteOnly));
        // The current time makes the copy less than a day old, so the store takes it as fresh. The
        // null tag stands for a list that came without one.
        meta.write(QByteArray("{\"etag\":null,\"checked_at\":\"")
                   + QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toUtf8() + "\"}");
        meta.close();

        prefs = std::make_shared<platform::PreferencesStore>(temp.filePath(QStringLiteral("prefs.json")));
        bridge = vpn::DesktopVpnBridge::create({.mixedPort = mixedPort});
        // The bridge and the clock are the real ones. Preferences live in the temporary directory,
        // there is no latency probe, and both API clients point at a loopback port instead of a
        // back end.
        container = std::make_unique<core::ProviderContainer>(std::vector<core::Override>{
            platform::sharedPreferencesProvider.overrideWithValue(prefs),
            vpn::vpnTunnelBridgeProvider.overrideWithValue(std::static_pointer_cast<vpn::VpnTunnelBridge>(bridge)),
            vpn::vpnEngineClockProvider.overrideWithValue(vpn::EngineClock::system()),
            vpn::vpnLatencyProbeProvider.overrideWithValue(nullptr),
            vpn::mobileVpnClientProvider.overrideWithValue(
                std::make_shared<vpn::MobileVpnClient>(QUrl(QStringLiteral("http://127.0.0.1:9")), nullptr)),
            app::ipOwnersClientProvider.overrideWithValue(
                std::make_shared<api::IpOwnersClient>(QUrl(QStringLiteral("http://127.0.0.1:9/api")))),
        });
        // The held subscriptions keep the history, the usage recorder and the cards at work for
        // the length of the test, as no window is there to watch them.
        kept.push_back(container->listen(monitorHistoryProvider, [](const auto &) {}));
        kept.push_back(container->listen(desktopUsageRecorderProvider, [](const auto &) {}));
        kept.push_back(container->listen(monitorServicesProvider, [](const auto &) {}));
        engine = container->read(vpn::v2rayEngineProvider);
        // %1 becomes the port of the loopback server, so the link leads back to this machine.
        link = QStringLiteral("vless://6f1c2a4e-0b7d-4c1e-9a55-000000000001@127.0.0.1:%1?security=tls#E2E").arg(serverPort.port);
    }
    void TearDown() override
    {
        // TearDown also runs after a skip or a failed SetUp, when the engine may still be null.
        if (engine && engine->isLive()) {
            try {
                // An error while disconnecting is swallowed so that the rest of the cleanup still
                // runs.
                waitOrThrow(engine->disconnect(QStringLiteral("test_end")));
            } catch (...) {
            }
        }
        // Subscriptions go before the engine and the container they came from.
        kept.clear();
        engine.reset();
        container.reset();
        // Ends any core still running. The match is on the path below this root, so cores of other
        // installations are left alone.
        for (const pid_t pid : processesRunning(root + QStringLiteral("/mihomo")))
            ::kill(pid, SIGKILL);
        // Both settings hold for the whole process, so they are put back once the engine and the
        // container are gone.
        platform::WellKnownDirs::setBaseOverride(QString());
        qunsetenv("TMPDIR");
    }

    // Text for failure messages: the engine's last error, if any, and the service's log. Needs an
    // engine.
    QString diagnostics() const
    {
        return engine->snapshot().error.value_or(QString()) + u'\n' + service.log();
    }

    // Returns a copy of the first card with a destination whose host or IP equals the text, or
    // nothing. Both fields are compared because a connection made by address may have no host
    // name.
    std::optional<vpn::VpnTrafficService> cardWith(const QList<vpn::VpnTrafficService> &cards, const QString &host) const
    {
        for (const auto &card : cards) {
            for (const auto &destination : card.destinations) {
                if (destination.host == host || destination.ip == host)
                    return card;
            }
        }
        return std::nullopt;
    }

    QString root;
    // Members are destroyed in reverse order: the service ends before the loopback servers, and
    // the directory is removed after them.
    QTemporaryDir temp;
    LoopbackServer checkServer{answerNoContent};
    // The server named in the link. It reads one line and sends nothing back.
    LoopbackServer serverPort{[](int connection) { receiveUntil(connection, "\n"); }};
    // Chosen once per fixture, because the bridge and connectByAddress() must use the same port.
    std::uint16_t mixedPort = freePort();
    ServiceProcess service{placedRoot()};
    std::shared_ptr<platform::PreferencesStore> prefs;
    std::shared_ptr<vpn::DesktopVpnBridge> bridge;
    std::unique_ptr<core::ProviderContainer> container;
    std::vector<core::Subscription> kept;
    std::shared_ptr<vpn::V2rayEngine> engine;
    QString link;
};

}  // namespace

TEST_F(PlacedMonitor, LoopbackTrafficReachesTheCardsTheHistoryAndTodaysUsage)
{
    waitOrThrow(engine->connectByUri(link, QStringLiteral("E2E")));
    // Waiting for either outcome lets a failed connection end the wait at once instead of after 30
    // seconds. The next check then tells which it was. A negative result means the time ran out.
    ASSERT_GE(waitWithin([this] { return engine->snapshot().stage == vpn::EngineStage::connected
                                      || engine->snapshot().stage == vpn::EngineStage::failed; }, 30000), 0);
    ASSERT_EQ(engine->snapshot().stage, vpn::EngineStage::connected) << diagnostics().toStdString();
    // The owner list loads while the cards watch it.
    ASSERT_GE(waitWithin([this] {
        // The provider can have a value that is null, when no list is loaded, so both are checked.
        const auto owners = container->read(monitorIpOwnersProvider);
        return owners.hasValue() && owners.value() != nullptr;
    }, 10000), 0);

    // The echo sends the payload back, so the same 5000 bytes count once as upload and once as
    // download.
    LoopbackServer echo(echoBack);
    const int tunnel = connectByAddress(mixedPort, echo.port);
    ASSERT_GE(tunnel, 0) << diagnostics().toStdString();
    const std::string payload(5000, 'm');
    ::send(tunnel, payload.data(), payload.size(), MSG_NOSIGNAL);
    // Once the whole payload is back, the traffic has passed in both directions before any counter
    // is read.
    EXPECT_EQ(receiveExactly(tunnel, payload.size()), payload);

    // The loopback owner names the card; the owner line is what the row shows under it.
    const auto inGitHub = [this] {
        const auto card = cardWith(container->read(monitorServicesProvider), QStringLiteral("127.0.0.1"));
        // The count is a lower bound, since the core may count more than the payload.
        return card && card->name == QStringLiteral("GitHub") && card->upBytes >= 5000;
    };
    ASSERT_GE(waitWithin(inGitHub, 15000), 0) << diagnostics().toStdString();
    const auto owners = container->read(monitorIpOwnersProvider).value();
    EXPECT_EQ(monitorIpOwnerText(*owners->lookup(QStringLiteral("127.0.0.1"))),
              QStringLiteral("Loopback Test Net \u00B7 NL \u00B7 AS64510"));

    // The history file holds the destination; today's usage counts the bytes.
    const QString historyFile = platform::WellKnownDirs::applicationSupport() + QStringLiteral("/monitor_history/v1.json");
    // The file is written some time after the traffic, so the test polls for it.
    ASSERT_GE(waitWithin([&historyFile] { return QFile::exists(historyFile); }, 10000), 0);
    QFile history(historyFile);
    ASSERT_TRUE(history.open(QIODevice::ReadOnly));
    EXPECT_TRUE(history.readAll().contains("\"127.0.0.1\""));
    const auto recorder = container->read(desktopUsageRecorderProvider);
    ASSERT_GE(waitWithin([&recorder] {
        const auto days = recorder->list();
        // The list may still be empty before the first record, and last() needs an entry.
        return !days.isEmpty() && days.last().upBytes >= 5000 && days.last().downBytes >= 5000;
    }, 10000), 0);
    // A day is stored as its local midnight.
    EXPECT_EQ(recorder->list().last().day, QDate::currentDate().startOfDay());
    EXPECT_TRUE(prefs->contains(kUsageDaysPreferenceKey));
    ::close(tunnel);

    // A host banned from its card stays there as a row, live or not.
    const auto bans = container->notifier(monitorBanCardsProvider);
    // This address carried no traffic in the test, so its row has to come from the ban. remember()
    // ties it to the card before the engine blocks it.
    bans->remember(QStringLiteral("127.0.0.9"), QStringLiteral("GitHub"));
    waitOrThrow(engine->blockDomain(QStringLiteral("127.0.0.9")));
    // Blocking a host must leave the running connection up.
    ASSERT_EQ(engine->snapshot().stage, vpn::EngineStage::connected) << diagnostics().toStdString();
    const auto banned = cardWith(container->read(monitorServicesProvider), QStringLiteral("127.0.0.9"));
    ASSERT_TRUE(banned);
    EXPECT_EQ(banned->name, QStringLiteral("GitHub"));
}

TEST(NetworkMonitorEndToEnd, MonitorPlacedBesideTheServiceAndItsCore)
{
    // The placed copy is this same program. Without the skip it could lay out and start another
    // copy of itself.
    if (!placedRoot().isEmpty())
        GTEST_SKIP() << "the placed copy runs only the placed tests";
    const PlacedRun run = runPlaced(OSTREL_SERVICE_BIN, OSTREL_STANDIN_BIN, QStringLiteral("PlacedMonitor.*"));
    ASSERT_TRUE(run.laidOut);
    ASSERT_TRUE(run.finished) << run.output.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    // An exit code of 0 is not enough, because a run whose tests were skipped or filtered out also
    // ends with 0. The line expects exactly one passed test, so it has to change when
    // PlacedMonitor gains another.
    EXPECT_TRUE(run.output.contains(QStringLiteral("[  PASSED  ] 1 test."))) << run.output.toStdString();
    // Shows the inner run's output even when it passed.
    if (qEnvironmentVariableIsSet("OSTREL_E2E_VERBOSE"))
        std::cout << run.output.toStdString();
}
