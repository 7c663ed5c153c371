#pragma once

#include "isolate_pipe_transport.h"
#include "mihomo_control.h"
#include "vpn_errors.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace ostrel::vpn {

class OstrelVpnServiceClient;

// What the service says of the tunnel a session started.
struct DesktopSessionStatus {
    QString state;                        // the service's state: "connected", "idle", "error", ...
    std::optional<QString> sessionId;     // the session the service runs, when it runs one
    bool ownSession = false;              // that session is this session's latest connect
    std::optional<QString> lastErrorCode; // the service's last error (vpn.mihomo.spawn_failed, ...)
    // Without a session: "started" when the service has run none since it started, "stopped"
    // when a client's command ended the last; none from a service that does not say.
    std::optional<QString> noSessionReason;

    // The service runs this session's tunnel.
    bool connected() const { return ownSession && state == QLatin1String("connected"); }
};

enum class DesktopVpnState { disconnected, connecting, connected };
// "DesktopVpnState.connected"
QString desktopVpnStateText(DesktopVpnState state);

// The session's broadcast of its states. Each state arrives on a later turn of the event
// loop than the step that emitted it; closed() comes once, after the last state.
class DesktopVpnStateStream : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void stateChanged(ostrel::vpn::DesktopVpnState state);
    void closed();
};

// One desktop tunnel: asks the VPN service to run the tunnel core on a staged configuration
// file, waits for the core's control plane, probes the internet through the tunnel, pushes
// the stored speed limits, and later reloads, re-limits and stops it. Owns its service client
// and pipe transport. Made with create(); every operation keeps the session alive until it
// ends. UI-thread only.
class OstrelVpnDesktop : public std::enable_shared_from_this<OstrelVpnDesktop> {
public:
    using LogFunction = std::function<void(const QString &)>;
    using SpeedLimitsFunction = std::function<Json()>;

    // Over the service's pipe.
    static std::shared_ptr<OstrelVpnDesktop> create(LogFunction log, SpeedLimitsFunction storedSpeedLimits);
    // Over any transport and clock (tests, other channels).
    static std::shared_ptr<OstrelVpnDesktop> create(LogFunction log, SpeedLimitsFunction storedSpeedLimits,
                                                    std::unique_ptr<PipeTransport> transport,
                                                    std::shared_ptr<ControlClock> clock);
    ~OstrelVpnDesktop();

    // Only later changes reach a listener.
    DesktopVpnStateStream *state() const { return stream_.get(); }
    DesktopVpnState currentState() const { return current_; }
    // The control plane of the core the latest connect started; none after a disconnect.
    std::shared_ptr<MihomoControl> control() const { return control_; }

    // Fails with the service-unavailable or not-ready StateError, VpnProbeFailed, or
    // whatever else failed (a configuration file that cannot be read, for instance). A
    // disconnect or dispose meanwhile ends it with the StateError "the connect was
    // cancelled", after stopping any core that its `connect` started.
    QCoro::Task<> connect(QString configPath);
    // Re-applies the file while connected; otherwise nothing.
    QCoro::Task<> reload(QString configPath);
    // Pushes the payload while connected; SpeedLimitsFailed when the core refuses it.
    QCoro::Task<> setSpeedLimits(Json payload);
    // Stops the tunnel. With no service to reach it ends disconnected; a disconnect the
    // service refused or did not finish fails with its VpnServiceException and leaves the
    // state as it was.
    QCoro::Task<> disconnect();
    // Disconnects and ends the session for good; a failed disconnect still ends it and
    // then goes to the caller.
    QCoro::Task<> dispose();
    // The service's `status` of this session, with the last error of its `health` when it
    // does not run this session's tunnel; the VpnServiceException of the pipe when the
    // service does not answer.
    QCoro::Task<DesktopSessionStatus> serviceStatus();
    // At start: takes over a core the service still runs. A core of `ownSessionId` (the
    // session of this app's latest connect) makes this session connected to it; a core of
    // any other session is only reported, and this session's disconnect stops it. The
    // VpnServiceException of the pipe when the service does not answer.
    QCoro::Task<DesktopSessionStatus> attach(QString ownSessionId);
    // The session id of the latest connect or of the core taken over; empty before either.
    QString sessionId() const { return sessionId_; }

private:
    OstrelVpnDesktop(LogFunction log, SpeedLimitsFunction storedSpeedLimits, std::unique_ptr<PipeTransport> transport,
                     std::shared_ptr<ControlClock> clock);

    void emitState(DesktopVpnState state);
    QCoro::Task<> logServiceHealth();
    // Tells the service to stop the core after a failed connect; false (logged) when the
    // service did not confirm.
    QCoro::Task<bool> stopCoreAfterFailedConnect();
    // Sends `disconnect`; the service's refusal or the pipe's failure, logged, when it did
    // not confirm.
    QCoro::Task<std::optional<VpnServiceException>> askServiceToDisconnect();
    QCoro::Task<> resetOutbound(QString configPath);
    QCoro::Task<> sendSpeedLimits(std::shared_ptr<MihomoControl> control, Json payload);

    LogFunction log_;
    SpeedLimitsFunction storedSpeedLimits_;
    std::shared_ptr<OstrelVpnServiceClient> client_;
    std::shared_ptr<ControlClock> clock_;
    std::unique_ptr<DesktopVpnStateStream> stream_;
    bool streamClosed_ = false;
    bool disposed_ = false;
    bool serviceStarted_ = false;
    int sessionCounter_ = 0;
    int stops_ = 0;            // disconnects so far: a connect that sees a new one gives up
    int connectsRunning_ = 0;  // the pipe stays open for them after a dispose
    QString sessionId_;  // of the latest connect
    QString coreSessionId_;  // of the core this session stops: its connect's, or the one taken over
    DesktopVpnState current_ = DesktopVpnState::disconnected;
    std::shared_ptr<MihomoControl> control_;
};

}  // namespace ostrel::vpn

Q_DECLARE_METATYPE(ostrel::vpn::DesktopVpnState)
