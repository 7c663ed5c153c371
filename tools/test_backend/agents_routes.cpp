/*
 * Serves the caller's agents over four routes that list, create, switch on or off, and delete
 * them. The state is held in memory per user, seeded on first use, and shared by the handlers
 * through one shared pointer, so a change made by one route is seen by the next. Ids are looked up
 * only within the caller's own list, and a refusal returns before any agent is changed.
 */
#include "area_state.h"
#include "envelope.h"
#include "router.h"
#include "routes.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace ostrel::backend {

namespace {

// The scopes the app offers ("vault", "card", "mail") and the finer ones of outside programs.
const std::vector<std::string> kScopes{"vault",     "card",       "mail",        "vpn:read",     "esim:read",
                                       "esim:order", "mail:send", "drive:read", "drive:write", "tickets:write"};

struct Agent {
    long long id;
    std::string name;
    std::vector<std::string> scopes;
    long long spendCapCents;
    long long spentCents;
    bool active;
    std::string lastUsedAt;

    Json toJson() const
    {
        Json json{{"id", id},
                  {"name", name},
                  {"scopes", scopes},
                  {"spend_cap_cents", spendCapCents},
                  {"spent_cents", spentCents},
                  {"active", active}};
        // An agent that was never used has an empty lastUsedAt, which goes out as JSON null rather
        // than an empty string.
        json["last_used_at"] = lastUsedAt.empty() ? Json() : Json(lastUsedAt);
        return json;
    }
};

struct Agents {
    std::vector<Agent> list;
    // Starts after the seeded ids 1 and 2. It only goes up, so the id of a deleted agent is not
    // given out again.
    long long nextId = 3;
};

Agents seedAgents(const User &)
{
    Agents agents;
    agents.list.push_back({1, "Travel planner", {"esim:read", "esim:order"}, 5000, 1899, true, isoFromNow(-3 * 3600)});
    agents.list.push_back({2, "Inbox helper", {"mail:send"}, 0, 0, false, ""});
    return agents;
}

// Compares ids as text, so a path id such as "abc" or "01" finds nothing and needs no parsing. The
// result points into the vector and holds only until the list grows or shrinks.
Agent *agentOf(Agents &agents, const std::string &id)
{
    for (Agent &agent : agents.list) {
        if (std::to_string(agent.id) == id)
            return &agent;
    }
    return nullptr;
}

}  // namespace

void addAgentsRoutes(Router &router, Store &store)
{
    auto accounts = std::make_shared<PerUser<Agents>>(seedAgents);

    router.get("/api/me/agents", signedInOk(store, [accounts](const Caller &caller, const Request &) {
        Json list = Json::array();
        for (const Agent &agent : accounts->of(*caller.user).list)
            list.push_back(agent.toJson());
        return okAnswer(std::move(list));
    }));

    router.post("/api/me/agents", signedInOk(store, [accounts](const Caller &caller, const Request &request) {
        Agents &agents = accounts->of(*caller.user);
        const std::optional<Json> body = jsonObjectBody(request);
        const std::string name = textMember(body, "name");
        if (name.empty() || name.size() > 60)
            return okRefusal(422, "validation", "Give the agent a name of up to 60 characters.",
                             Json{{"name", "1 to 60 characters"}});
        const Json scopes = body->value("scopes", Json::array());
        std::vector<std::string> granted;
        // Anything but an array counts as no scopes, and the agent is created with none; a single
        // unknown entry refuses the whole request.
        for (const Json &scope : scopes.is_array() ? scopes : Json::array()) {
            if (!scope.is_string() || std::find(kScopes.begin(), kScopes.end(), scope.get<std::string>()) == kScopes.end())
                return okRefusal(422, "agents.unknown_scope", "One of the scopes is not known.");
            granted.push_back(scope.get<std::string>());
        }
        const Json cap = body->value("spend_cap_cents", Json());
        // A missing cap reads as null and is refused like a negative or fractional one; 0 is
        // accepted.
        if (!cap.is_number_integer() || cap.get<long long>() < 0)
            return okRefusal(422, "validation", "The spending cap must be a whole number of cents.");
        // The id is taken only after the checks have passed, so a refused request uses none up.
        Agent agent{agents.nextId++, name, granted, cap.get<long long>(), 0, true, ""};
        agents.list.push_back(agent);
        Json answer = agent.toJson();
        // The token joins the answer only: Agent has no field for it, so the list route cannot
        // return it.
        answer["token"] = "oak_" + randomToken();  // shown once
        return okAnswer(std::move(answer));
    }));

    router.patch("/api/me/agents/{id}", signedInOk(store, [accounts](const Caller &caller, const Request &request) {
        Agent *agent = agentOf(accounts->of(*caller.user), request.params.at("id"));
        if (!agent)
            return okRefusal(404, "agents.not_found", "No such agent.");
        const std::optional<Json> body = jsonObjectBody(request);
        // The contains test comes first because operator[] on a const Json needs the key to exist.
        if (!body || !body->contains("active") || !(*body)["active"].is_boolean())
            return okRefusal(422, "validation", "active must be true or false.");
        agent->active = (*body)["active"].get<bool>();
        return okAnswer(agent->toJson());
    }));

    router.del("/api/me/agents/{id}", signedInOk(store, [accounts](const Caller &caller, const Request &request) {
        Agents &agents = accounts->of(*caller.user);
        const std::string id = request.params.at("id");
        if (!agentOf(agents, id))
            return okRefusal(404, "agents.not_found", "No such agent.");
        std::erase_if(agents.list, [&](const Agent &agent) { return std::to_string(agent.id) == id; });
        return emptyResponse(204);
    }));
}

}  // namespace ostrel::backend
