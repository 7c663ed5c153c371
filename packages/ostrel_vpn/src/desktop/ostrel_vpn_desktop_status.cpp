/*
 * Asks the service what it runs and compares the reported session id with this session's own.
 * serviceStatus() only reads, while attach() performs the handshake first and may take a running
 * core over, after which disconnect() can stop it.
 */
#include "ostrel_vpn_desktop.h"

#include "mihomo_control.h"
#include "windows_service_client.h"

#include <util/json_read.h>

namespace ostrel::vpn {

QCoro::Task<DesktopSessionStatus> OstrelVpnDesktop::serviceStatus()
{
    auto self = shared_from_this();
    const Json status = co_await client_->call(QStringLiteral("status"));
    DesktopSessionStatus result;
    result.state = api::readText(status, "state").value_or(QString());
    result.sessionId = api::readText(status, "sessionId");
    // Before the first connect sessionId_ is empty; the isEmpty() test keeps an empty reported id
    // from matching it.
    result.ownSession = result.sessionId && !sessionId_.isEmpty() && *result.sessionId == sessionId_;
    result.noSessionReason = api::readText(status, "noSessionReason");
    // Asked every second while connected: the error is wanted only when something is wrong.
    if (result.connected())
        co_return result;
    const ServiceHealth health = co_await client_->health();
    result.lastErrorCode = health.lastErrorCode;
    co_return result;
}

QCoro::Task<DesktopSessionStatus> OstrelVpnDesktop::attach(QString ownSessionId)
{
    auto self = shared_from_this();
    co_await client_->handshake();
    const Json status = co_await client_->call(QStringLiteral("status"));
    DesktopSessionStatus result;
    result.state = api::readText(status, "state").value_or(QString());
    result.sessionId = api::readText(status, "sessionId");
    result.ownSession = result.sessionId && !ownSessionId.isEmpty() && *result.sessionId == ownSessionId;
    // Checked after the awaits, because a connect may have begun meanwhile and its state must not
    // be overwritten.
    if (result.state != QLatin1String("connected") || current_ != DesktopVpnState::disconnected || serviceStarted_)
        co_return result;
    // The core is this session's to stop from now on, and only that core.
    serviceStarted_ = true;
    coreSessionId_ = result.sessionId.value_or(QString());
    if (result.ownSession) {
        sessionId_ = ownSessionId;
        control_ = std::make_shared<ServiceMihomoControl>(client_, clock_, ownSessionId);
        // Set without emitState(), so no stateChanged is queued; the caller learns of it from the
        // returned status.
        current_ = DesktopVpnState::connected;
    }
    co_return result;
}

}  // namespace ostrel::vpn
