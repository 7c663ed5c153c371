/*
 * Serves token refresh, the signed-in user's details and sign-out on top of Store, which holds the
 * users and sessions. The handlers take a token from the bearer header or the JSON body, ask Store
 * for the matching user or session and answer 401 when the lookup finds nothing. addAuthRoutes
 * binds them to their paths and adds the magic-link routes to the same router.
 */
#include "magic_link_routes.h"
#include "router.h"
#include "routes.h"
#include "store.h"

namespace ostrel::backend {

namespace {

Response unauthorized(std::string_view detail)
{
    return problemResponse(401, "Unauthorized", "unauthorized", detail);
}

Response refresh(Store &store, const Request &request)
{
    const std::optional<Json> body = jsonObjectBody(request);
    if (!body)
        return problemResponse(400, "Bad Request", "invalid_request", "the body must be a JSON object");
    // The contains check has to come first: body is const, and operator[] on a const JSON object
    // must not be given a missing key.
    const Json &refreshToken = body->contains("refresh_token") ? (*body)["refresh_token"] : Json();
    if (!refreshToken.is_string() || refreshToken.get<std::string>().empty()) {
        // errors maps the member to a list of messages, here {"refresh_token": ["required"]}.
        return problemResponse(400, Json{{"type", "about:blank"},
                                         {"title", "Bad Request"},
                                         {"status", 400},
                                         {"code", "invalid_request"},
                                         {"errors", {{"refresh_token", {"required"}}}}});
    }
    Session *session = store.sessionByRefreshToken(refreshToken.get<std::string>());
    if (!session)
        return unauthorized("unknown or revoked refresh token");
    const Json sessionId = body->value("session_id", Json());
    // session_id is optional and is compared only when it is a non-empty string; a null or a
    // number counts as not sent.
    if (sessionId.is_string() && !sessionId.get<std::string>().empty() &&
        sessionId.get<std::string>() != session->id)
        return unauthorized("the refresh token belongs to another session");
    const Json deviceId = body->value("device_id", Json());
    if (deviceId.is_string())
        session->deviceId = deviceId.get<std::string>();
    return jsonResponse(200, store.rotateTokens(*session).toJson());
}

Response whoami(Store &store, const Request &request)
{
    const User *user = store.authenticate(request);
    // A missing and an unknown token both end up here, so the header is looked at again to choose
    // the detail.
    if (!user)
        return unauthorized(request.bearerToken().empty() ? "no bearer token" : "unknown access token");
    return jsonResponse(200, Json{{"data", user->toJson()}});
}

// The older client signs out with its bearer token and an empty body; the newer one sends
// its refresh token without a bearer.
Response logout(Store &store, const Request &request)
{
    // The bearer token alone decides the branch: when one is sent but unknown, the answer is 401
    // and a refresh token in the body is not tried.
    if (request.bearerToken().empty()) {
        const std::optional<Json> body = jsonObjectBody(request);
        const Json refreshToken = body ? body->value("refresh_token", Json()) : Json();
        if (!refreshToken.is_string() || refreshToken.get<std::string>().empty())
            return unauthorized("no bearer token and no refresh token");
        const Session *session = store.sessionByRefreshToken(refreshToken.get<std::string>());
        if (!session)
            return unauthorized("unknown or revoked refresh token");
        store.endSession(session->id);
        return emptyResponse(204);
    }
    const Session *session = store.sessionByAccessToken(request.bearerToken());
    if (!session)
        return unauthorized("unknown access token");
    store.endSession(session->id);
    return emptyResponse(204);
}

}  // namespace

void addAuthRoutes(Router &router, Store &store)
{
    router.post("/api/auth/refresh", [&store](const Request &r) { return refresh(store, r); });
    router.get("/api/auth/whoami", [&store](const Request &r) { return whoami(store, r); });
    router.post("/api/auth/logout", [&store](const Request &r) { return logout(store, r); });
    addMagicLinkRoutes(router, store);
}

}  // namespace ostrel::backend
