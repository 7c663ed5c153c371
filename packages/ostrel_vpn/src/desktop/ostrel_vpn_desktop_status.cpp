#include "ostrel_vpn_desktop.h"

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
    result.ownSession = result.sessionId && !sessionId_.isEmpty() && *result.sessionId == sessionId_;
    const ServiceHealth health = co_await client_->health();
    result.lastErrorCode = health.lastErrorCode;
    co_return result;
}

}  // namespace ostrel::vpn
