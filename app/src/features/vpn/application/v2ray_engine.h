#pragma once

#include "core/async/generation.h"
#include "core/platform/preferences_store.h"
#include "desktop_traffic_monitor.h"
#include "features/offline/data/serial_chain.h"
#include "features/vpn/application/engine_clock.h"
#include "features/vpn/application/vpn_log_buffer.h"
#include "features/vpn/application/vpn_tunnel_bridge.h"
#include "features/vpn/data/mobile_vpn_client.h"
#include "features/vpn/domain/engine_refused.h"
#include "features/vpn/domain/engine_snapshot.h"
#include "features/vpn/domain/vpn_settings.h"
#include "smart_route_rules.h"

#include <models/vpn_models.h>

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace ostrel::vpn {

// A throughput sample taken while the app was in the background; this platform takes none.
struct BackgroundThroughputSample {
    qint64 atMs = 0;
    qint64 upBps = 0;
    qint64 downBps = 0;
};

// The app's one VPN engine: connects, switches and disconnects the tunnel through its bridge
// and publishes every stage as an EngineSnapshot (changed() on every new snapshot). While
// connected it asks every second whether the service still runs this session's tunnel, then
// polls the core's connections (one poll in flight); a tunnel another session took over or
// stopped is let go as failed, with no word to the service. It also probes the
// latency every 10 s, and a connect that does not reach connected within 35 s fails. A
// tunnel that dies shows as failed, never as connected. UI-thread only.
//
// Connects throw only at their gate (StateError "VPN recovery is in progress",
// EngineRefusedException); every later failure is a failed snapshot. Results of a connect
// that a newer connect, a disconnect or a reset overtook are dropped.
class V2rayEngine : public QObject {
    Q_OBJECT
public:
    using HealthProbe = std::function<QCoro::Task<int>()>;             // the status of HEAD /api/health
    using DialResolver = std::function<QCoro::Task<QString>(QString)>;  // the link to dial for a stored link

    static constexpr std::chrono::milliseconds kTelemetryPeriod{1000};
    static constexpr std::chrono::milliseconds kLatencyPeriod{10000};
    static constexpr std::chrono::milliseconds kLatencyTimeout{6000};
    static constexpr std::chrono::milliseconds kWatchdogDelay{35000};
    // How often the service is asked whether another session's tunnel found at start still
    // runs, and whether a service that stopped answering is back.
    static constexpr std::chrono::milliseconds kOtherSessionPeriod{2000};
    static constexpr int kDesktopLogLines = 200;

    struct Dependencies {
        std::shared_ptr<VpnTunnelBridge> bridge;
        std::shared_ptr<EngineClock> clock;
        std::shared_ptr<MobileVpnClient> client;  // for connectByService
        HealthProbe healthProbe;                  // none: no latency
        std::shared_ptr<platform::PreferencesStore> prefs;  // none: settings take their defaults
        bool killSwitchTestMode = false;          // the developer kill-switch test mode
    };

    explicit V2rayEngine(Dependencies dependencies);
    ~V2rayEngine() override;

    const EngineSnapshot &snapshot() const { return snapshot_; }
    bool isLive() const { return isLiveStage(snapshot_.stage); }
    qint64 connectIntent() const { return connectIntent_; }
    qint64 beginConnectIntent() { return ++connectIntent_; }
    // The home screen's pre-flight: connecting at once, before any network work; arms the
    // watchdog so that a flow that stops silently still ends in failed.
    void markConnectingPreflight(std::optional<QString> label);

    QCoro::Task<> connectByUri(QString uri, std::optional<QString> label);
    QCoro::Task<> connectByService(MobileService service, QString accessToken);
    QCoro::Task<> connectByUris(QStringList uris, std::optional<QString> label);
    QCoro::Task<> connectByConfig(api::OstrelVpnConfig config, std::optional<QString> label);
    // Live: disconnect ("switch_server"), a 300 ms pause, then the new link; connecting to the
    // new link is published from the start.
    QCoro::Task<> switchServer(QString uri, std::optional<QString> label);
    // A disconnect the service does not confirm publishes failed "Disconnect failed · …" and
    // throws.
    QCoro::Task<> disconnect(QString reason);

    // At start: a tunnel the service still runs for this app's latest connect shows as
    // connected with its label; one of another session is published as failed, and a
    // disconnect stops it. Nothing while a connect or a reset runs.
    QCoro::Task<> attachRunningTunnel();
    // Whose tunnel the engine holds when it found one running at start, until the next
    // connect, disconnect or reset: this app's earlier one, whose stored label names its
    // server, or one of another session, which only a disconnect is offered for.
    RunningTunnel::Owner tunnelFoundAtStart() const
    {
        return generation_.isCurrent(foundAt_) ? found_ : RunningTunnel::Owner::none;
    }

    bool killSwitchSwitchBlocked() const { return false; }
    QCoro::Task<> stopKillSwitchBlock();
    QList<BackgroundThroughputSample> consumeBackgroundThroughput() { return {}; }

    // One connection-list reply: totals, rates, the connected time and the traffic cards.
    void applyDesktopTelemetry(const Json &reply, const QDateTime &time);
    // The bridge's route decisions while connected, else nothing.
    QCoro::Task<QList<VpnRouteDecision>> readRecentRouteDecisions();

    QCoro::Task<QString> readNativeVpnLog();
    QCoro::Task<> clearNativeVpnLog();
    // The desktop-log writer: the shared log and the engine's last 200 tunnel lines.
    void addDesktopLog(const QString &text);

    // What the provider wires: the server's VPN switch, the shared log, the WireGuard dialler.
    void setVpnSwitchCheck(std::function<bool()> check) { vpnSwitchCheck_ = std::move(check); }
    void setLog(std::shared_ptr<VpnLogBuffer> log) { log_ = std::move(log); }
    void setWireguardDialResolver(DialResolver resolver) { dialResolver_ = std::move(resolver); }
    // Stops a running tunnel when the switch check says the VPN is off ("service_suspended").
    void enforceVpnServiceSwitch();

    // What a connect hands the tunnel besides the link; the VPN settings keep them.
    QStringList sortedBlockedDomains() const;
    Json speedLimitWireMap() const { return speedLimitsWire(appSpeedLimits_); }
    bool isRecovering() const { return recovering_; }

    // The VPN settings (v2ray_engine_settings.cpp): loaded once at construction, each change
    // shown (changed()) before it is stored. Routing, DNS, IPv6 and smart-route rules are
    // stored and shown only; blocked destinations and speed limits reach a running tunnel.
    VpnRoutingMode routingMode() const { return routingMode_; }
    QStringList dnsServers() const { return dnsServers_; }
    bool ipv6() const { return ipv6_; }
    bool killSwitch() const { return killSwitch_; }
    std::optional<QString> smartRouteRules() const { return smartRouteRules_; }
    const QSet<QString> &blockedDomains() const { return blockedDomains_; }
    QStringList blockedApps() const;
    AppSpeedLimits appSpeedLimits() const { return appSpeedLimits_; }

    QCoro::Task<> setRoutingMode(VpnRoutingMode mode);
    QCoro::Task<> setDnsServers(QStringList servers);
    QCoro::Task<> setIpv6(bool enabled);
    // Stores the normalised text only when it has no errors; gives the result either way.
    QCoro::Task<VpnSmartRouteValidationResult> setSmartRouteRules(QString text);
    QCoro::Task<> resetSmartRouteRules();
    QString dnsServersLabel() const;
    // "Bundled", "<n> rules" or "Invalid rules".
    QString smartRouteRulesLabel() const;
    // The recovery reset: the tunnel down, every VPN setting back to its default. StateError
    // "VPN recovery is in progress" while one runs, "Could not save VPN recovery defaults"
    // when the store refuses.
    QCoro::Task<> resetVpn();

    // Each list's changes run one after another. FormatError "Invalid destination domain",
    // StateError for a protected destination, BlocklistFull at a limit; a live reload that
    // fails goes to the caller and leaves the list as it was.
    QCoro::Task<> blockDomain(QString destination);
    QCoro::Task<> allowDomain(QString destination);
    // The sync's list: adopted even when the live reload fails.
    QCoro::Task<> replaceBlockedDomainsFromSync(QSet<QString> destinations);
    QCoro::Task<> setAppBlocked(QString app, bool blocked);
    // A limit of 0 and 0 (after clamping) removes the app's entry.
    QCoro::Task<> setAppSpeedLimit(QString app, AppSpeedLimit limit);

    VpnTunnelBridge &bridge() const { return *bridge_; }
    EngineClock &clock() const { return *clock_; }

    // Timers stopped; the watchdog, the tunnel-state subscription and the tunnel stay.
    void dispose();

    // The failure text of a connect error: no links, no secrets, one line of at most 160.
    static QString desktopFailureReason(const std::exception_ptr &error);
    static QString failureReasonText(const QString &text);
    // "HH:MM:SS" with at least two digits each; hours may grow past two.
    static QString formatDuration(qint64 elapsedMs);

signals:
    void changed();

private:
    void hydratePersistedSettings(bool killSwitchTestMode);
    QCoro::Task<> replaceBlockedDomains(QSet<QString> next);
    // A tunnel that came up while the list changed gets the current list.
    QCoro::Task<> catchUpBlockedDomains(core::Generation::Stamp g);
    void persistBlockedDomains(const QSet<QString> &domains, bool raise);

    std::shared_ptr<platform::PreferencesStore> prefs_;
    VpnRoutingMode routingMode_ = VpnRoutingMode::fullGlobal;
    QStringList dnsServers_ = defaultDnsServers();
    bool ipv6_ = false;
    bool killSwitch_ = false;
    std::optional<QString> smartRouteRules_;
    QSet<QString> blockedDomains_;
    std::optional<QStringList> tunnelBlocked_;  // what the running tunnel blocks; none: not known
    QSet<QString> blockedApps_;
    AppSpeedLimits appSpeedLimits_;
    offline::SerialChain blockedDomainTurns_;
    offline::SerialChain blockedAppTurns_;
    offline::SerialChain speedLimitTurns_;
    bool recovering_ = false;

    void assertAppVpnEnabled() const;
    bool stale(core::Generation::Stamp stamp) const { return recovering_ || !generation_.isCurrent(stamp); }
    void publish(EngineSnapshot next);
    void onDesktopState(DesktopVpnState state);
    void attachDesktopLog();
    void listenToTunnel(std::shared_ptr<TunnelStateFeed> feed, core::Generation::Stamp g);
    void rememberTunnelSession();
    void armConnectWatchdog();
    QCoro::Task<> watchdogFired();
    void startDesktopTelemetry();
    void stopDesktopTelemetry();
    QCoro::Task<> pollDesktopTelemetry();
    QCoro::Task<> tunnelLost(core::Generation::Stamp stamp, TunnelHealth health);
    void tunnelEndedElsewhere(TunnelHealth::Other other);
    // Asks the service on a cadence while a failed snapshot shows: another session's tunnel
    // found at start, until the service runs none (then idle); or a tunnel lost to a service
    // that did not answer, until it says why it runs none of this app's (a restart, above all).
    enum class ServiceWatch { otherSessionTunnel, serviceReturn };
    void watchService(ServiceWatch what, core::Generation::Stamp g);
    QCoro::Task<> pollService(ServiceWatch what, core::Generation::Stamp g);
    // The disconnect; a switch shows its own snapshot throughout instead of disconnecting and idle.
    QCoro::Task<> stopTunnel(QString reason, std::optional<EngineSnapshot> switching);
    void armRttProbe();
    void disarmRttProbe();
    QCoro::Task<> probeRtt();
    QCoro::Task<> stopForServiceSuspension();
    void addLog(const QString &text);

    std::shared_ptr<VpnTunnelBridge> bridge_;
    std::shared_ptr<EngineClock> clock_;
    std::shared_ptr<MobileVpnClient> client_;
    HealthProbe healthProbe_;
    std::shared_ptr<VpnLogBuffer> log_;
    DialResolver dialResolver_;
    std::function<bool()> vpnSwitchCheck_;

    EngineSnapshot snapshot_;
    core::Generation generation_;
    qint64 connectIntent_ = 0;
    std::optional<QString> activeLabel_;
    RunningTunnel::Owner found_ = RunningTunnel::Owner::none;
    core::Generation::Stamp foundAt_ = 0;
    bool suspending_ = false;
    std::shared_ptr<TunnelStateFeed> feed_;
    std::unique_ptr<TunnelStateSubscription> subscription_;
    QStringList desktopLog_;

    std::unique_ptr<EngineTimer> watchdog_;
    std::unique_ptr<EngineTimer> telemetryTimer_;
    std::optional<QDateTime> telemetryStart_;
    struct Sample {
        QDateTime time;
        qint64 download = 0;
        qint64 upload = 0;
    };
    std::optional<Sample> previousSample_;
    bool pollInFlight_ = false;
    core::Generation telemetryRuns_;
    std::unique_ptr<EngineTimer> latencyTimer_;
    std::unique_ptr<EngineTimer> serviceWatchTimer_;
    bool serviceWatchPollInFlight_ = false;
    DesktopTrafficMonitor trafficMonitor_;
};

}  // namespace ostrel::vpn
