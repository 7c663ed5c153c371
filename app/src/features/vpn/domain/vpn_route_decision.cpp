#include "features/vpn/domain/vpn_route_decision.h"

#include <util/record_read.h>

namespace ostrel::vpn {

bool VpnRouteDecision::isDirect() const
{
    if (rule.toUpper() == QLatin1String("DIRECT"))
        return true;
    for (const QString &chain : chains) {
        if (chain.toUpper() == QLatin1String("DIRECT"))
            return true;
    }
    return false;
}

VpnRouteDecision VpnRouteDecision::fromConnection(const api::Json &connection, const QDateTime &now)
{
    VpnRouteDecision decision;
    const QDateTime start = api::timeIfParses(connection, "start").value_or(QDateTime());
    decision.start = (start.isValid() ? start : now).toUTC();
    const api::Json *metadata = api::presentMember(connection, "metadata");
    if (metadata && metadata->is_object()) {
        decision.host = api::readText(*metadata, "host").value_or(QString()).trimmed();
        decision.destinationIp = api::readText(*metadata, "destinationIP").value_or(QString()).trimmed();
    }
    decision.rule = api::readText(connection, "rule").value_or(QString()).trimmed();
    decision.rulePayload = api::readText(connection, "rulePayload").value_or(QString()).trimmed();
    decision.chains = api::textItems(connection, "chains");
    return decision;
}

}  // namespace ostrel::vpn
