/*
 * Registers HTTP calls through which a test steers and inspects the running back end: it can add,
 * list and clear faults, read and clear the request log, and open sessions directly. The handlers
 * check the request, then pass the work to the FaultTable, RequestLog or Store handed in by the
 * caller, so no state is kept here. Two further routes, a redirect and an echo, answer from the
 * request alone.
 */
#include "faults.h"
#include "request_log.h"
#include "router.h"
#include "routes.h"
#include "store.h"

#include <set>

namespace ostrel::backend {

namespace {

Response badRequest(const std::string &detail)
{
    return problemResponse(400, "Bad Request", "invalid_request", detail);
}

Response addFault(FaultTable &faults, const Request &request)
{
    // With exceptions switched off, malformed text yields a discarded value instead of a throw,
    // and goes on to Fault::fromJson like any other body.
    const Json body = Json::parse(request.body, nullptr, false);
    std::string error;
    std::optional<Fault> fault = Fault::fromJson(body, &error);
    if (!fault)
        return badRequest(error);
    return jsonResponse(201, Json{{"id", faults.add(std::move(*fault))}});
}

// Signs a user in without the e-mail round trip, so that tests hold tokens at once.
Response createSession(Store &store, const Request &request)
{
    const std::optional<Json> body = jsonObjectBody(request);
    if (!body || !body->value("email", Json()).is_string())
        return badRequest("the body must be a JSON object with an \"email\" text");
    const std::string email = (*body)["email"].get<std::string>();
    User *user = store.userByEmail(email);
    // full_name counts only for a user created here; one found by e-mail keeps the stored name.
    if (!user) {
        User fresh;
        fresh.email = email;
        fresh.fullName = body->value("full_name", std::string());
        user = &store.addUser(std::move(fresh));
    }
    const Session &session = store.openSession(user->id);
    return jsonResponse(201, Json{{"user", user->toJson()},
                                  {"session_id", session.id},
                                  {"access_token", session.accessToken},
                                  {"refresh_token", session.refreshToken}});
}

Response redirect(const Request &request)
{
    const std::string to = request.queryValue("to");
    if (to.empty())
        return badRequest("\"to\" names the redirect target");
    const std::string statusText = request.queryValue("status");
    // atoi gives 0 for text that is not a number, so status=abc fails the check below just as
    // status=200 does. Leaving status out gives 302.
    const int status = statusText.empty() ? 302 : std::atoi(statusText.c_str());
    static const std::set<int> redirects{301, 302, 303, 307, 308};
    if (!redirects.count(status))
        return badRequest("\"status\" must be 301, 302, 303, 307 or 308");
    return emptyResponse(status).withHeader("Location", to);
}

}  // namespace

// The handlers hold store, faults and log by reference, so all three must outlive the router.
void addControlRoutes(Router &router, Store &store, FaultTable &faults, RequestLog &log)
{
    router.post("/__control/faults", [&faults](const Request &r) { return addFault(faults, r); });
    router.get("/__control/faults", [&faults](const Request &) { return jsonResponse(200, faults.toJson()); });
    router.del("/__control/faults", [&faults](const Request &) {
        faults.clear();
        return emptyResponse(204);
    });
    router.get("/__control/requests", [&log](const Request &) { return jsonResponse(200, log.toJson()); });
    router.del("/__control/requests", [&log](const Request &) {
        log.clear();
        return emptyResponse(204);
    });
    router.post("/__control/sessions", [&store](const Request &r) { return createSession(store, r); });

    router.add("*", "/__test/redirect", redirect);
    router.add("*", "/__test/echo", [](const Request &r) { return jsonResponse(200, r.toJson()); });
}

}  // namespace ostrel::backend
