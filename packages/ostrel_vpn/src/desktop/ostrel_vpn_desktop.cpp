/*
 * Runs one tunnel session against the VPN service: a connect hands the configuration over the
 * pipe, waits for the core, probes through it, pushes the limits and then reports connected. The
 * operations are coroutines that can interleave, so state read before a co_await may have changed
 * after it. stops_ reveals a disconnect, sessionCounter_ a newer connect, and control_ the core in
 * use, while serviceStarted_ says that a later disconnect has a core to stop. disconnect() and the
 * failure path of connect() both send their stop through askServiceToDisconnect().
 */
#include "ostrel_vpn_desktop.h"

#include "core_log_redaction.h"
#include "speed_limits.h"
#include "vpn_errors.h"
#include "win32_pipe_transport.h"
#include "windows_service_client.h"

#include <QFile>
#include <QMetaObject>

#include <chrono>
#include <optional>

namespace ostrel::vpn {

namespace {

// Reads the file afresh on each call, so a reload sends what it holds at that moment. An empty
// file gives an empty string, not an error.
QString readConfiguration(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(("cannot read the tunnel configuration: " + file.errorString()).toStdString());
    return QString::fromUtf8(file.readAll());
}

QString serviceUnavailable(const VpnServiceException &e)
{
    return QStringLiteral("VPN service unavailable (") + e.code() + QStringLiteral(": ") + e.message()
        + QStringLiteral("): Ostrel needs its VPN helper service to create the network adapter. If prompted, "
                         "approve the one-time install (UAC); if it is blocked, reinstall/repair Ostrel or run it "
                         "as administrator.");
}

qint64 nowMicrosSinceEpoch()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

QString desktopVpnStateText(DesktopVpnState state)
{
    switch (state) {
    case DesktopVpnState::disconnected: return QStringLiteral("DesktopVpnState.disconnected");
    case DesktopVpnState::connecting: return QStringLiteral("DesktopVpnState.connecting");
    case DesktopVpnState::connected: return QStringLiteral("DesktopVpnState.connected");
    }
    return {};
}

std::shared_ptr<OstrelVpnDesktop> OstrelVpnDesktop::create(LogFunction log, SpeedLimitsFunction storedSpeedLimits)
{
    return create(std::move(log), std::move(storedSpeedLimits), std::make_unique<Win32PipeTransport>(),
                  ControlClock::system());
}

std::shared_ptr<OstrelVpnDesktop> OstrelVpnDesktop::create(LogFunction log, SpeedLimitsFunction storedSpeedLimits,
                                                           std::unique_ptr<PipeTransport> transport,
                                                           std::shared_ptr<ControlClock> clock)
{
    // std::make_shared cannot reach the private constructor. Shared ownership is required because
    // the coroutines call shared_from_this().
    return std::shared_ptr<OstrelVpnDesktop>(
        new OstrelVpnDesktop(std::move(log), std::move(storedSpeedLimits), std::move(transport), std::move(clock)));
}

OstrelVpnDesktop::OstrelVpnDesktop(LogFunction log, SpeedLimitsFunction storedSpeedLimits,
                                   std::unique_ptr<PipeTransport> transport, std::shared_ptr<ControlClock> clock)
    : log_(std::move(log))
    , storedSpeedLimits_(std::move(storedSpeedLimits))
    , client_(OstrelVpnServiceClient::create(std::move(transport)))
    , clock_(std::move(clock))
    , stream_(std::make_unique<DesktopVpnStateStream>())
{
}

OstrelVpnDesktop::~OstrelVpnDesktop() = default;

void OstrelVpnDesktop::emitState(DesktopVpnState state)
{
    // Changes at once, while listeners hear of it on a later turn, so currentState() can be ahead
    // of the last signal.
    current_ = state;
    if (streamClosed_)
        return;
    auto *stream = stream_.get();
    // The stream is also the context object: Qt drops the queued call if the stream is destroyed
    // first, so the captured pointer is not used after that.
    QMetaObject::invokeMethod(stream, [stream, state] { emit stream->stateChanged(state); }, Qt::QueuedConnection);
}

QCoro::Task<> OstrelVpnDesktop::connect(QString configPath)
{
    // Keeps the session alive across suspensions. Declared before `running`, it is destroyed after
    // it, so the guard's destructor still has a live session.
    auto self = shared_from_this();
    ++connectsRunning_;
    // A dispose during this connect leaves the pipe open until the connect has stopped what
    // it started.
    struct Running {
        OstrelVpnDesktop &session;
        ~Running()
        {
            // With two connects running at a dispose, the first to end lowers the count to 1 and
            // leaves the client open; the second reaches 0 and disposes it.
            if (--session.connectsRunning_ == 0 && session.disposed_) {
                // A destructor is noexcept by default, so an exception leaving it would terminate
                // the process.
                try {
                    session.client_->dispose();
                } catch (...) {
                }
            }
        }
    } running{*this};
    // If stops_ is 3 here and a disconnect makes it 4, this connect counts as cancelled from then
    // on; a connect begun afterwards starts from 4 and is unaffected.
    const int stops = stops_;
    const auto cancelled = [this, stops] { return stops_ != stops; };
    emitState(DesktopVpnState::connecting);
    const QString config = readConfiguration(configPath);
    const int session = ++sessionCounter_;
    // The counter keeps ids distinct even if two connects read the same clock value; the second
    // connect of a session gets an id ending in "-2".
    const QString sessionId = QStringLiteral("win-%1-%2").arg(nowMicrosSinceEpoch()).arg(session);
    sessionId_ = sessionId;
    coreSessionId_ = sessionId;
    const qint64 started = clock_->nowMs();
    const auto progress = [this, started](const QString &line) {
        log_(line + QStringLiteral(" t=") + QString::number(clock_->nowMs() - started) + QStringLiteral("ms"));
    };

    bool connectHandedOver = false;
    std::exception_ptr failure;
    try {
        progress(QStringLiteral("helper handshake"));
        co_await client_->handshake();
        if (cancelled())
            throw StateError(QStringLiteral("the connect was cancelled"));
        progress(QStringLiteral("helper connect bytes=") + QString::number(config.size()));
        // Set before the await: if the exchange breaks midway, the failure path must already know
        // that the request may have reached the service.
        connectHandedOver = true;
        co_await client_->connect(config, sessionId);
        serviceStarted_ = true;
        if (cancelled()) {
            // The stop came while the service started the core: nothing else stops it.
            progress(QStringLiteral("connect cancelled, stopping mihomo"));
            try {
                // Sends a stop only because serviceStarted_ was set just above; with that flag
                // false, disconnect() would merely emit the state.
                co_await disconnect();
            } catch (const VpnServiceException &) {
                // logged by disconnect
            }
            throw StateError(QStringLiteral("the connect was cancelled"));
        }
        progress(QStringLiteral("helper started mihomo"));
        auto control = std::make_shared<ServiceMihomoControl>(client_, clock_, sessionId);
        // Published before the wait, so that a disconnect, which clears it, or a newer connect,
        // which replaces it, shows up in the later comparisons with the local pointer.
        control_ = control;

        if (!co_await control->waitUntilReady()) {
            progress(QStringLiteral("mihomo not ready after 10s"));
            // Asked before the stop, so that the health describes the core that failed to come up
            // and not one already ended.
            co_await logServiceHealth();
            try {
                co_await disconnect();
            } catch (const VpnServiceException &) {
                // logged by disconnect; the connect's own failure is the one to report
            }
            throw StateError(QStringLiteral("mihomo did not become ready (control plane unreachable)"));
        }
        progress(QStringLiteral("mihomo ready"));

        // The last callback tells the probe whether this connect still holds the session.
        ConnectProbeSteps steps{
            log_,
            [control](int timeoutMs) {
                return control->probeDelay(timeoutMs, connectivityCheckUrl());
            },
            [self, configPath] { return self->resetOutbound(configPath); },
            [this, control] { return control_ == control; },
        };
        const ConnectProbeResult probe = co_await runConnectProbe(std::move(steps), clock_);
        // Another operation has taken the session over and reports its own state, so this connect
        // stops nothing and emits nothing.
        if (probe.outcome == ConnectProbeOutcome::superseded)
            co_return;
        if (probe.outcome == ConnectProbeOutcome::failed) {
            try {
                co_await disconnect();
            } catch (const VpnServiceException &) {
                // logged by disconnect
            }
            throw VpnProbeFailed(probe.detail);
        }

        const Json payload = storedSpeedLimits_();
        try {
            co_await sendSpeedLimits(control, payload);
        } catch (const SpeedLimitsFailed &) {
            // the tunnel works without limits
        }
        // Sending the limits suspended as well. Without this second look, a connect overtaken
        // during that await would announce connected after a disconnect.
        if (control_ != control)
            co_return;
        progress(QStringLiteral("connected"));
        emitState(DesktopVpnState::connected);
    } catch (...) {
        // C++ forbids co_await inside a catch handler, so the exception is kept here and the
        // clean-up that must await runs after the block.
        failure = std::current_exception();
    }
    if (!failure)
        co_return;

    std::optional<VpnServiceException> serviceError;
    bool probeFailed = false;
    try {
        std::rethrow_exception(failure);
    } catch (const VpnServiceException &e) {
        serviceError = e;
    } catch (const VpnProbeFailed &) {
        probeFailed = true;
    } catch (...) {
    }

    if (serviceError) {
        progress(QStringLiteral("helper error ") + serviceError->code() + QStringLiteral(": ")
                 + serviceError->message());
        // Without the service's answer to `connect` (a time-out, a worker that died, a
        // broken pipe) the core may be running: stop it before reporting disconnected.
        // Not when a newer connect has taken over: its own `connect` replaces the core.
        const bool coreMayRun = serviceStarted_ || (connectHandedOver && !serviceError->fromService());
        bool stopped = true;
        // A time-out in the service's connect leaves serviceStarted_ false, but connectHandedOver
        // is true and the error is not from the service, so a stop is sent. A refusal the service
        // itself answered sends none.
        if (coreMayRun && session == sessionCounter_)
            stopped = co_await stopCoreAfterFailedConnect();
        if (stopped) {
            serviceStarted_ = false;
            emitState(DesktopVpnState::disconnected);
        } else {
            serviceStarted_ = true;  // the next disconnect asks the service again
        }
        throw StateError(serviceUnavailable(*serviceError));
    }
    if (probeFailed)
        co_await logServiceHealth();
    // Rethrows the original object, so callers can still catch VpnProbeFailed or the StateError by
    // type.
    std::rethrow_exception(failure);
}

// Returns the outcome as a value: nullopt means that no core of this session is left, anything
// else is for the caller to judge. It does not touch serviceStarted_ or the state; callers do
// that.
QCoro::Task<std::optional<VpnServiceException>> OstrelVpnDesktop::askServiceToDisconnect()
{
    auto self = shared_from_this();
    std::optional<VpnServiceException> refused;
    try {
        // Uses coreSessionId_, not sessionId_: after a takeover the core to stop may belong to
        // another session.
        co_await client_->disconnect(coreSessionId_);
    } catch (const VpnServiceException &e) {
        refused = e;
    }
    // The service runs another session's tunnel, or none: this session's core has ended.
    if (refused && refused->fromService() && refused->code() == QLatin1String(VpnErrorCode::sessionMismatch)) {
        log_(QStringLiteral("helper disconnect: the service runs no tunnel of this session"));
        co_return std::nullopt;
    }
    if (refused)
        log_(QStringLiteral("helper disconnect failed: ") + refused->code() + QStringLiteral(": ") + refused->message());
    co_return refused;
}

QCoro::Task<bool> OstrelVpnDesktop::stopCoreAfterFailedConnect()
{
    auto self = shared_from_this();
    log_(QStringLiteral("helper disconnect after failed connect"));
    const auto refused = co_await askServiceToDisconnect();
    // No service to reach: nothing runs that this session could stop.
    co_return !refused || refused->noService();
}

// Serves the probe, which runs before the state is connected, when reload() would return without
// doing anything. Where the service cannot reload this does nothing, since a restart would
// displace the connect being probed.
QCoro::Task<> OstrelVpnDesktop::resetOutbound(QString configPath)
{
    auto self = shared_from_this();
    if (serviceStarted_ && client_->supportsReload())
        co_await client_->reload(readConfiguration(configPath), coreSessionId_);
}

// A failed control call leaves here as SpeedLimitsFailed whatever its original type, so connect()
// needs to catch only that type to keep the tunnel up.
QCoro::Task<> OstrelVpnDesktop::sendSpeedLimits(std::shared_ptr<MihomoControl> control, Json payload)
{
    auto self = shared_from_this();
    QString reply;
    std::exception_ptr failure;
    try {
        reply = co_await control->setSpeedLimits(std::move(payload));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        log_(QStringLiteral("speed limits applied ")
             + speedLimitsAppliedCounts(reply).value_or(QStringLiteral("apps=? closed=?")));
        co_return;
    }
    try {
        std::rethrow_exception(failure);
    } catch (const SpeedLimitsFailed &e) {
        log_(QStringLiteral("speed limits failed: ") + e.code());
        throw;
    } catch (...) {
        log_(QStringLiteral("speed limits failed: vpn.internal"));
        throw SpeedLimitsFailed(QString::fromLatin1(VpnErrorCode::internal));
    }
}

// Diagnostic only: a failed health request is logged and swallowed, so it cannot replace the error
// that the connect is about to report.
QCoro::Task<> OstrelVpnDesktop::logServiceHealth()
{
    auto self = shared_from_this();
    std::optional<ServiceHealth> health;
    std::exception_ptr failure;
    try {
        health = co_await client_->health();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        log_(QStringLiteral("helper health failed: ") + exceptionText(failure));
        co_return;
    }
    const auto flag = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
    log_(QStringLiteral("helper health mihomoRunning=") + flag(health->mihomoRunning) + QStringLiteral(" wintun=")
         + flag(health->wintunPresent) + QStringLiteral(" lastError=")
         + health->lastErrorCode.value_or(QStringLiteral("-")));
    for (const QString &line : health->coreLogLines)
        log_(QStringLiteral("mihomo: ") + redactCoreLogLine(line));
}

QCoro::Task<> OstrelVpnDesktop::reload(QString configPath)
{
    auto self = shared_from_this();
    if (current_ != DesktopVpnState::connected || !serviceStarted_)
        co_return;
    if (client_->supportsReload()) {
        co_await client_->reload(readConfiguration(configPath), coreSessionId_);
        co_return;
    }
    // Without reload support the core is restarted under a new session id, and listeners see
    // disconnected and connecting in between. If the disconnect throws, connect() is not reached.
    co_await disconnect();
    co_await connect(configPath);
}

QCoro::Task<> OstrelVpnDesktop::setSpeedLimits(Json payload)
{
    auto self = shared_from_this();
    // The copy keeps the control object alive through the exchange even if a disconnect resets
    // control_ meanwhile.
    auto control = control_;
    if (!control || current_ != DesktopVpnState::connected)
        co_return;
    co_await sendSpeedLimits(control, std::move(payload));
}

QCoro::Task<> OstrelVpnDesktop::disconnect()
{
    auto self = shared_from_this();
    // Raised even when no core is started, so that a connect still in its handshake notices and
    // gives up.
    ++stops_;
    control_.reset();
    if (serviceStarted_) {
        // Cleared before the await, so an overlapping disconnect does not send a second request.
        serviceStarted_ = false;
        const int session = sessionCounter_;
        // With no service to reach, no core of this session runs any more: that is done.
        // A refusal or an unfinished exchange is not: the core may still run, and the next
        // disconnect asks again.
        if (const auto refused = co_await askServiceToDisconnect(); refused && !refused->noService()) {
            // If the counter was 4 before the await and is 5 now, the flag belongs to the newer
            // connect and is left alone.
            if (session == sessionCounter_)
                serviceStarted_ = true;
            throw *refused;
        }
    }
    emitState(DesktopVpnState::disconnected);
}

QCoro::Task<> OstrelVpnDesktop::dispose()
{
    auto self = shared_from_this();
    if (disposed_)
        co_return;
    // Set before the await, so a second dispose returns at once.
    disposed_ = true;
    std::exception_ptr failure;
    try {
        co_await disconnect();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!streamClosed_) {
        // From here emitState() queues nothing more, so closed() follows the state that
        // disconnect() has already queued.
        streamClosed_ = true;
        auto *stream = stream_.get();
        QMetaObject::invokeMethod(stream, [stream] { emit stream->closed(); }, Qt::QueuedConnection);
    }
    // A connect still running needs the pipe to stop its core; its guard then disposes the client.
    if (connectsRunning_ == 0) {
        try {
            client_->dispose();
        } catch (...) {
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

}  // namespace ostrel::vpn
