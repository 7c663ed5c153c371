#pragma once

#include "features/vpn/domain/vpn_route_decision.h"
#include "ostrel_vpn_desktop.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace ostrel::vpn {

class TunnelStateFeed;

// One listener of a TunnelStateFeed; dropping it (or cancel()) stops the delivery.
class TunnelStateSubscription {
public:
    ~TunnelStateSubscription() { cancel(); }
    void cancel();

private:
    friend class TunnelStateFeed;
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

// The tunnel states of one connect: the state at the end of the connect, then every later
// state of the session, in order, each on a later turn of the event loop than the step that
// produced it. Scripted bridges push their own states.
class TunnelStateFeed : public QObject {
    Q_OBJECT
public:
    explicit TunnelStateFeed(DesktopVpnState first, const DesktopVpnStateStream *source = nullptr);

    std::unique_ptr<TunnelStateSubscription> listen(std::function<void(DesktopVpnState)> listener);
    // A later state, for feeds without a session behind them.
    void push(DesktopVpnState state);

signals:
    void stateChanged(ostrel::vpn::DesktopVpnState state);

private:
    DesktopVpnState first_;
};

// Whether the service still runs this session's tunnel; asked at every telemetry poll.
struct TunnelHealth {
    bool alive = true;
    QString code;    // the service's error code when not alive
    QString detail;  // what the service or the pipe said
    // Not alive because another session connected (took it over) or disconnected (stopped it),
    // or because the service started afresh since.
    enum class Other { none, tookOver, stopped, serviceRestarted };
    Other other = Other::none;
    // Whether the service runs a tunnel of any session; none when it did not answer.
    std::optional<bool> anyTunnelRuns;
    bool serviceUnreachable = false;  // the service did not answer, or its pipe failed
};

// What the service runs when the app starts.
struct RunningTunnel {
    enum class Owner { none, thisApp, otherSession };
    Owner owner = Owner::none;
    std::shared_ptr<TunnelStateFeed> feed;  // the states of this app's tunnel, taken over
};

// The engine's only way to the tunnel. DesktopVpnBridge is the real one; tests (the engine's
// and the network monitor's) script their own.
class VpnTunnelBridge {
public:
    using LogWriter = std::function<void(const QString &)>;
    using SpeedLimitWire = std::function<Json()>;

    virtual ~VpnTunnelBridge() = default;

    // Where the bridge writes its progress lines; the engine attaches its desktop log.
    virtual void setLogWriter(LogWriter writer) = 0;
    // Takes any previous tunnel down, then dials the link. A link the reader refuses, a kind
    // the tunnel does not carry and the session's connect failure go to the caller.
    virtual QCoro::Task<std::shared_ptr<TunnelStateFeed>> connect(QString link, QStringList blockedDestinations,
                                                                  SpeedLimitWire speedLimits) = 0;
    // Ends the session and deletes its configuration; the service's refusal goes to the caller
    // after the cleanup.
    virtual QCoro::Task<> disconnect() = 0;
    virtual QCoro::Task<> setBlockedDomains(QStringList blockedDestinations) = 0;
    virtual QCoro::Task<> setSpeedLimits(Json wireMap) = 0;
    // The core's connection list within 2 s; none without a tunnel or an answer.
    virtual QCoro::Task<std::optional<Json>> connectionsSnapshot() = 0;
    // Never fails: no tunnel or any failure gives the empty list.
    virtual QCoro::Task<QList<VpnRouteDecision>> routeDecisions() = 0;
    virtual QCoro::Task<TunnelHealth> tunnelHealth() = 0;
    // The service's status with no session of this app, as after a tunnel lost to a service
    // that did not answer: `other` says why it runs none of this app's (a restart, a client's
    // stop, another session's tunnel); serviceUnreachable when it still does not answer.
    virtual QCoro::Task<TunnelHealth> serviceHealth() = 0;
    // Lets go of a tunnel that another session took over or stopped, without a word to the
    // service: later reloads, speed limits and disconnects reach nothing.
    virtual void release() = 0;
    // At start: takes over the core the service runs for `ownSessionId` (this app's latest
    // connect) and holds on to one of another session, so that a disconnect stops it. Owner
    // none when no core runs or the service does not answer; never fails.
    virtual QCoro::Task<RunningTunnel> attachRunningTunnel(QString ownSessionId) = 0;
    // The service's session id of the current tunnel; empty without one.
    virtual QString tunnelSessionId() const = 0;
};

}  // namespace ostrel::vpn
