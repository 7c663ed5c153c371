/*
 * Builds a provider container in which the VPN engine and account code run against the test back
 * end, while the tunnel, the clock and the probes are objects the test holds. The overrides share
 * those objects through shared pointers, so a test scripts behaviour by editing them after the
 * container exists. SetUp fills the connect times and builds the container, signIn then gives it
 * an account, and freshDevice swaps stores, tunnel and container for a restart from nothing, which
 * needs a new signIn.
 */
#pragma once

// The VPN screens over the real engine and account providers: the test back end's demo
// account, a scripted tunnel, a fake clock for the screens' and the engine's timers, and
// scripted probes for the fastest pick and the tunnel ping.

#include "auth_test_support.h"
#include "vpn_engine_doubles.h"

#include "api/api_client_providers.h"
#include "features/vpn/application/active_vpn_selection_providers.h"
#include "features/vpn/application/fastest_server.h"
#include "features/vpn/application/tunnel_ping.h"
#include "features/vpn/application/vpn_account_providers.h"
#include "features/vpn/application/vpn_engine_providers.h"
#include "features/vpn/application/vpn_probes.h"
#include "features/vpn/presentation/vpn_dev_mode.h"
#include "features/vpn/presentation/vpn_navigation.h"

#include <vpn_client.h>

#include <QMap>
#include <QStringList>

#include <memory>

namespace ostrel::vpn::test {

using ostrel::testing::FakeEngineClock;
using ostrel::testing::ScriptedTunnelBridge;
using ostrel::testing::settleEvents;
using ostrel::testing::waitOrThrow;
using ostrel::testing::waitUntil;
using namespace std::chrono_literals;

// Connect times by host, in microseconds; a host not in the table does not answer.
struct ScriptedConnectTimes {
    // Shared, so a timer already handed to a container sees entries added or changed later.
    std::shared_ptr<QMap<QString, qint64>> micros = std::make_shared<QMap<QString, qint64>>();
    TcpConnectTimer timer() const
    {
        // Port and limit are ignored: the answer comes at once, and a silent host gives an empty
        // result instead of waiting out the limit.
        return [micros = micros](QString host, int, std::chrono::milliseconds)
                   -> QCoro::Task<std::optional<std::chrono::microseconds>> {
            if (!micros->contains(host))
                co_return std::nullopt;
            co_return std::chrono::microseconds(micros->value(host));
        };
    }
};

class VpnScreensTest : public auth::test::BackendTest {
protected:
    void SetUp() override
    {
        // A fatal assertion in the base SetUp only leaves that function, so the check after it
        // keeps the rest from running on a half-built back end.
        BackendTest::SetUp();
        if (HasFatalFailure())
            return;
        *times.micros = {{QStringLiteral("de-fra-01.vpn.example.net"), 40000},
                         {QStringLiteral("nl-ams-02.vpn.example.net"), 20000},
                         {QStringLiteral("jp-tyo-01.vpn.example.net"), 90000}};
        container = makeVpnContainer();
    }

    // Uses the bridge and clock held at the time of the call, so replace those first. The extra
    // overrides are added after the standard ones, and the caller owns the container.
    std::unique_ptr<core::ProviderContainer> makeVpnContainer(std::vector<core::Override> extra = {})
    {
        auto http = std::shared_ptr<api::HttpClient>(api::createOstrelHttpClient());
        std::vector<core::Override> overrides{
            app::vpnClientProvider.overrideWithValue(std::make_shared<api::VpnClient>(backend->baseUrl(), http)),
            mobileVpnClientProvider.overrideWithValue(std::make_shared<MobileVpnClient>(backend->origin(), http)),
            tcpConnectTimerProvider.overrideWithValue(times.timer()),
            vpnTunnelBridgeProvider.overrideWithValue(bridge),
            vpnEngineClockProvider.overrideWithValue(clock),
            vpnLatencyProbeProvider.overrideWithValue(nullptr),
            // The live diagnostics cards never reach the network: each probe takes the next
            // scripted report, or fails.
            vpnSystemProbeProvider.overrideWithValue(VpnSystemProbe([probes = probes]() -> QCoro::Task<VpnSystemProbeReport> {
                if (probes->isEmpty())
                    throw std::runtime_error("no scripted probe");
                // Taken off the list before it runs, so a second probe started meanwhile gets the
                // next script. The local also keeps the callable alive until the coroutine it
                // started has finished.
                auto next = probes->takeFirst();
                QCoro::Task<VpnSystemProbeReport> running = next();
                co_return co_await std::move(running);
            })),
            tunnelPingProbeProvider.overrideWithValue(TunnelPingProbe([pings = pings]() -> QCoro::Task<std::optional<int>> {
                // An empty list means a ping without an answer, not an error as with the system
                // probes.
                if (pings->isEmpty())
                    co_return std::nullopt;
                co_return pings->takeFirst();
            })),
        };
        for (auto &override : extra)
            overrides.push_back(std::move(override));
        return makeContainer(std::move(overrides));
    }

    // A new device: empty stores, a new tunnel and a new container.
    void freshDevice()
    {
        // The old container goes first, while the stores and the tunnel it was built on are still
        // in place.
        container.reset();
        store = std::make_shared<auth::test::ControlledSecureStore>();
        // The counter gives each device its own file, prefs-1.json, then prefs-2.json, so no
        // settings carry over.
        prefs = std::make_shared<platform::PreferencesStore>(prefsDir.filePath(QStringLiteral("prefs-%1.json").arg(++devices)));
        bridge = std::make_shared<ScriptedTunnelBridge>();
        // Cleared in place, not replaced. The clock is neither replaced nor reset, so its time
        // runs on across devices.
        pings->clear();
        probes->clear();
        backend->clearFaults();
        container = makeVpnContainer();
        visited.clear();
    }

    void signIn(const std::string &name = "screens")
    {
        waitOrThrow(container->read(auth::magicLinkSessionProvider)->signIn(signedInBundle(name)));
        settleEvents();
    }

    std::shared_ptr<V2rayEngine> engine() { return container->read(v2rayEngineProvider); }
    EngineStage stage() { return engine()->snapshot().stage; }

    VpnNavigation navigation()
    {
        // The callbacks hold the fixture itself and must not outlive it. Each call only leaves an
        // entry such as "push " plus the location in visited, and canPop is read at the moment of
        // asking.
        return VpnNavigation{.push = [this](const QString &l) { visited.append(QStringLiteral("push ") + l); },
                             .pop = [this] { visited.append(QStringLiteral("pop")); },
                             .canPop = [this] { return canPop; },
                             .go = [this](const QString &l) { visited.append(QStringLiteral("go ") + l); }};
    }

    // Lets the real network and the loop run until `done` or the limit.
    static bool settleUntil(const std::function<bool()> &done, int limitMs = 10000)
    {
        return waitUntil(done, limitMs);
    }

    ScriptedConnectTimes times;
    std::shared_ptr<QList<int>> pings = std::make_shared<QList<int>>();
    std::shared_ptr<QList<VpnSystemProbe>> probes = std::make_shared<QList<VpnSystemProbe>>();
    std::shared_ptr<ScriptedTunnelBridge> bridge = std::make_shared<ScriptedTunnelBridge>();
    std::shared_ptr<FakeEngineClock> clock = std::make_shared<FakeEngineClock>();
    // Declared after the doubles, so it is destroyed before the fixture lets go of them.
    std::unique_ptr<core::ProviderContainer> container;
    QStringList visited;
    bool canPop = false;
    int devices = 0;
};

}  // namespace ostrel::vpn::test
