/*
 * Reads one agent from a JSON object and prints it with the token masked. Only "id" is required;
 * the other members fall back to an empty, zero, false or unset value.
 */
#include "models/agent.h"

#include "util/format_read.h"

namespace ostrel::api {

Agent Agent::fromJson(const Json &object)
{
    Agent agent;
    agent.id = format::requiredInteger(object, "id");
    agent.name = format::text(object, "name").value_or(QString());
    if (const Json *scopes = format::list(object, "scopes")) {
        for (const Json &scope : *scopes)
            agent.scopes.append(jsonText(scope));
    }
    agent.spendCapCents = format::integer(object, "spend_cap_cents").value_or(0);
    agent.spentCents = format::integer(object, "spent_cents").value_or(0);
    agent.active = format::boolean(object, "active").value_or(false);
    agent.token = format::text(object, "token");
    return agent;
}

QString Agent::toString() const
{
    // The multi-argument arg() fills the places in one pass, so a name containing "%3" is not
    // substituted again. A set token prints as <redacted> and an unset one as null.
    return QStringLiteral("Agent(id: %1, name: %2, scopes: [%3], active: %4, token: %5)")
        .arg(QString::number(id), name, scopes.join(QStringLiteral(", ")),
             active ? QStringLiteral("true") : QStringLiteral("false"),
             token ? QStringLiteral("<redacted>") : QStringLiteral("null"));
}

}  // namespace ostrel::api
