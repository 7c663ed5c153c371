#pragma once

#include "http_message.h"
#include "store.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace ostrel::backend {

// What the routes of an area share: who is calling, the common refusals, and the area's
// state per user, seeded with demo content on first use.

// The signed-in caller of a request: the user and the session of its bearer token.
struct Caller {
    User *user = nullptr;
    Session *session = nullptr;
};

// The caller, or none when the request carries no valid access token.
std::optional<Caller> callerOf(Store &store, const Request &request);
Response unauthorizedAnswer(const Request &request);
Response validationProblem(std::string detail, Json errors = Json::object());
Response notFoundProblem(std::string_view code, std::string_view detail);

// UTC ISO-8601 text of now plus `seconds`.
std::string isoFromNow(long long seconds);

// One area's state of each user, made by `seed` the first time the user is seen.
template <typename State>
class PerUser {
public:
    explicit PerUser(std::function<State(const User &)> seed) : m_seed(std::move(seed)) {}

    State &of(const User &user)
    {
        auto found = m_states.find(user.id);
        if (found == m_states.end())
            found = m_states.emplace(user.id, m_seed(user)).first;
        return found->second;
    }

    template <typename Visit>
    void forEach(Visit visit)
    {
        for (auto &[id, state] : m_states)
            visit(id, state);
    }

private:
    std::function<State(const User &)> m_seed;
    std::map<std::string, State> m_states;
};

// Runs `handler` for a signed-in caller; answers 401 for anyone else.
template <typename Handler>
auto signedIn(Store &store, Handler handler)
{
    return [&store, handler = std::move(handler)](const Request &request) -> Response {
        const std::optional<Caller> caller = callerOf(store, request);
        if (!caller)
            return unauthorizedAnswer(request);
        return handler(*caller, request);
    };
}

}  // namespace ostrel::backend
