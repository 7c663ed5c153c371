/*
 * Plays the sign-in server with two flows that both end in a fresh session. In the first, an
 * e-mail address gets a link token; verifying it signs a known user in, or hands out a
 * registration token that completes the sign-up. In the second, a device starts a grant and polls
 * with its device code until someone approves the matching user code, through a control route or
 * through the callbacks placed in the store. Links, registrations and grants live in one shared
 * state in memory, while users and sessions belong to the store. Expiry is checked when an entry
 * is used, not by a timer.
 */
#include "magic_link_routes.h"

#include "area_state.h"
#include "router.h"
#include "store.h"

#include <QRandomGenerator>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>

namespace ostrel::backend {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kLinkLifetime = std::chrono::minutes(10);
// Held in seconds because its count is sent as "expires_in" without conversion.
constexpr auto kRegistrationLifetime = std::chrono::seconds(900);
constexpr auto kGrantLifetime = std::chrono::minutes(10);
// Only told to the client; the poll handler does not measure the time between polls.
constexpr int kPollIntervalSeconds = 5;
// A sign-up must send back exactly this text, so changing it turns away clients that still hold
// the former value.
constexpr const char *kDeclarationVersion = "2025-01";

struct MagicLink {
    std::string email;
    // A steady clock time, so changing the system's date neither expires a link nor revives it.
    Clock::time_point expiresAt;
    // A used link stays in the map with this flag set, and a second attempt gets the same answer
    // as an unknown token.
    bool used = false;
};

// Stands for an address that was proved through a link but had no account at that moment.
// Completing the sign-up removes it.
struct Registration {
    std::string email;
    Clock::time_point expiresAt;
};

struct DeviceGrant {
    std::string deviceCode;
    std::string client;
    // A grant starts as pending and leaves that state once, to approved, declined or expired.
    // Approved moves on to done when the device collects its tokens. Pending turns into expired
    // when a poll or a status lookup notices the time, so the stored text can lag behind the
    // clock.
    std::string status = "pending";  // approved, declined, expired, done
    std::string userId;              // who approved it
    Clock::time_point expiresAt;
};

// What the sign-in routes remember beyond the store's users and sessions.
struct SignInState {
    std::map<std::string, MagicLink> links;            // by link token
    std::map<std::string, Registration> registrations;  // by registration token
    // The keys keep their dash. Polls come with the device code and device links with a dashless
    // code, so both have to search the map instead of using the key.
    std::map<std::string, DeviceGrant> grants;          // by user code
};

void announce(const std::string &line)
{
    std::printf("[sign-in] %s\n", line.c_str());
    // Without the flush, the line could sit in the buffer when the output goes to a pipe, and
    // whoever waits for the link would not see it.
    std::fflush(stdout);
}

// The origin the caller reached us on, for the addresses we hand out.
std::string originOf(const Request &request)
{
    const std::string host = request.header("host");
    return "http://" + (host.empty() ? std::string("127.0.0.1") : host);
}

std::string userCode()
{
    static constexpr char kLetters[] = "BCDFGHJKLMNPQRSTVWXZ";
    std::string code;
    for (int i = 0; i < 8; ++i) {
        if (i == 4)
            code += '-';
        // One is taken off for the terminating zero, which sizeof counts. The bound itself is
        // excluded, so the index runs from 0 to 19.
        code += kLetters[QRandomGenerator::system()->bounded(int(sizeof kLetters - 1))];
    }
    return code;
}

// A text member, or nothing when it is absent or not a text.
std::optional<std::string> textOf(const Json &body, const char *key)
{
    const auto it = body.find(key);
    if (it == body.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

Response badRequest(std::string_view code, std::string_view detail)
{
    return problemResponse(400, "Bad Request", code, detail);
}

// What a sign-in answers: the session's tokens with the user.
Response bundleAnswer(Store &store, const User &user)
{
    const Session &session = store.openSession(user.id);
    return jsonResponse(200, Json{{"access_token", session.accessToken},
                                  {"refresh_token", session.refreshToken},
                                  {"token_type", "Bearer"},
                                  {"expires_in", 3600},
                                  {"user", {{"id", user.id}, {"email", user.email}, {"whmcs_client_id", nullptr}}}});
}

// Finds the account or creates it, so a caller needs no check of its own and a repeated call with
// the same address adds no second user.
User &userFor(Store &store, const std::string &email)
{
    if (User *known = store.userByEmail(email))
        return *known;
    User fresh;
    fresh.email = email;
    fresh.createdAt = nowIso();
    return store.addUser(std::move(fresh));
}

Response requestLink(SignInState &state, const Request &request)
{
    const std::optional<Json> body = jsonObjectBody(request);
    const std::optional<std::string> email = body ? textOf(*body, "email") : std::nullopt;
    // Only an "@" is required; no further check of the address is made.
    if (!email || email->find('@') == std::string::npos)
        return validationProblem("an e-mail address is required", Json{{"email", {"invalid"}}});
    const std::string token = randomToken();
    // An earlier link for the same address is left alone, so several can be open at once.
    state.links[token] = MagicLink{*email, Clock::now() + kLinkLifetime};
    const std::string link = originOf(request) + "/login/verify?token=" + token;
    announce("link for " + *email + ": " + link);
    // The link is part of the answer as well as the printed line, so a test can go on without any
    // mail being sent.
    return jsonResponse(200, Json{{"ok", true}, {"sent", true}, {"devLink", link}});
}

Response verifyLink(Store &store, SignInState &state, const Request &request)
{
    const std::optional<Json> body = jsonObjectBody(request);
    const std::optional<std::string> token = body ? textOf(*body, "token") : std::nullopt;
    if (!token || token->empty())
        return badRequest("invalid_request", "\"token\" is required");
    // Only the type is checked, and it is done before the lookup so that a malformed body does not
    // use up the link.
    if (body->contains("store_country") && !(*body)["store_country"].is_string())
        return badRequest("invalid_request", "\"store_country\" must be a text");
    const auto found = state.links.find(*token);
    // Tested before the expiry, so a link that is both used and too old is reported as invalid,
    // not as expired.
    if (found == state.links.end() || found->second.used)
        return badRequest("auth.link_invalid", "the link is unknown or was used already");
    if (Clock::now() > found->second.expiresAt)
        return problemResponse(410, "Gone", "auth.link_expired", "the link has expired");
    // Set before the outcome is known: the link is spent even when the answer is a 409, and from
    // then on only the registration token leads further.
    found->second.used = true;
    const std::string email = found->second.email;
    if (const User *user = store.userByEmail(email))
        return bundleAnswer(store, *user);

    // No account exists yet, so none is created here. The 409 carries what the client needs to
    // finish the sign-up, which is why it uses the overload that takes a whole JSON object.
    const std::string registrationToken = randomToken();
    state.registrations[registrationToken] = Registration{email, Clock::now() + kRegistrationLifetime};
    return problemResponse(409, Json{{"type", "about:blank"},
                                     {"title", "Registration required"},
                                     {"status", 409},
                                     {"code", "auth.registration_required"},
                                     {"registration_token", registrationToken},
                                     {"declaration_version", kDeclarationVersion},
                                     {"expires_in", kRegistrationLifetime.count()},
                                     {"email", email}});
}

Response completeRegistration(Store &store, SignInState &state, const Request &request)
{
    const std::optional<Json> body = jsonObjectBody(request);
    const std::optional<std::string> token = body ? textOf(*body, "registration_token") : std::nullopt;
    // A missing body or token is treated like an unknown one and answers 410. Getting past the
    // next check therefore proves that there is a body, and the lines below may dereference it.
    const auto found = token ? state.registrations.find(*token) : state.registrations.end();
    if (found == state.registrations.end() || Clock::now() > found->second.expiresAt)
        return problemResponse(410, "Gone", "auth.registration_invalid", "the sign-up is unknown or has expired");
    // Only the JSON value true passes; the text "true", the number 1 and a missing member do not.
    if (body->value("age_confirmed", Json()) != Json(true))
        return badRequest("auth.consent_required", "the age must be confirmed");
    // A missing version compares as unequal and gets the same 409 as an outdated one. Neither
    // refusal removes the registration, so the client can try again with the same token until it
    // expires.
    if (textOf(*body, "declaration_version") != std::optional<std::string>(kDeclarationVersion))
        return problemResponse(409, "Conflict", "auth.declaration_changed", "the declaration has a newer version");
    // Copied first, because erasing the entry destroys the string it refers to.
    const std::string email = found->second.email;
    state.registrations.erase(found);
    // The account may have been created since the link was verified, for instance by a device
    // approval, and userFor then returns that one.
    return bundleAnswer(store, userFor(store, email));
}

Response deviceStart(SignInState &state, const Request &request)
{
    const std::optional<Json> body = jsonObjectBody(request);
    const std::optional<std::string> client = body ? textOf(*body, "client") : std::nullopt;
    if (!client || client->empty())
        return badRequest("invalid_request", "\"client\" is required");
    std::string code = userCode();
    // Grants are not removed when they finish, so this also avoids the codes of old ones. Reusing
    // a code would overwrite its grant.
    while (state.grants.count(code))
        code = userCode();
    DeviceGrant grant;
    grant.deviceCode = randomToken();
    grant.client = *client;
    grant.expiresAt = Clock::now() + kGrantLifetime;
    state.grants[code] = grant;
    const std::string origin = originOf(request);
    announce("device code " + code + " for a " + *client + " client; approve it with: curl -X POST " + origin +
             "/__control/device-logins/approve -d '{\"user_code\":\"" + code + "\",\"email\":\"demo@example.com\"}'");
    return jsonResponse(200, Json{{"device_code", grant.deviceCode},
                                  {"user_code", code},
                                  {"verification_uri_complete", origin + "/link?code=" + code},
                                  {"interval", kPollIntervalSeconds},
                                  {"expires_in", std::chrono::duration_cast<std::chrono::seconds>(kGrantLifetime).count()}});
}

Response devicePoll(Store &store, SignInState &state, const Request &request)
{
    const std::optional<Json> body = jsonObjectBody(request);
    const std::optional<std::string> deviceCode = body ? textOf(*body, "device_code") : std::nullopt;
    if (!deviceCode || deviceCode->empty())
        return badRequest("invalid_request", "\"device_code\" is required");
    for (auto &[code, grant] : state.grants) {
        if (grant.deviceCode != *deviceCode)
            continue;
        // Has to come before the pending answer, or a device would be told to wait without end.
        // Only a pending grant expires; one approved in time can still be collected later.
        if (grant.status == "pending" && Clock::now() > grant.expiresAt)
            grant.status = "expired";
        if (grant.status == "pending")
            return badRequest("authorization_pending", "waiting for the phone");
        if (grant.status == "expired")
            return badRequest("expired_token", "the code has expired");
        if (grant.status == "declined")
            return badRequest("access_denied", "the sign-in was declined");
        if (grant.status == "approved") {
            // The approval stored just the user's id, and the account may have been removed since.
            const User *user = store.user(grant.userId);
            if (!user)
                return badRequest("access_denied", "the approving account is gone");
            // Makes the approval good for one session: the next poll finds "done", matches none of
            // the cases and leaves the loop for "invalid_grant".
            grant.status = "done";
            return bundleAnswer(store, *user);
        }
        break;
    }
    return badRequest("invalid_grant", "unknown or finished device code");
}

// The phone's side of a device login, for tests and for a person trying the app.
Response decideDeviceLogin(Store &store, SignInState &state, const Request &request, const std::string &decision)
{
    const std::optional<Json> body = jsonObjectBody(request);
    const std::optional<std::string> code = body ? textOf(*body, "user_code") : std::nullopt;
    if (!code)
        return badRequest("invalid_request", "\"user_code\" is required");
    const auto found = state.grants.find(*code);
    if (found == state.grants.end())
        return notFoundProblem("device_login.not_found", "no such user code");
    DeviceGrant &grant = found->second;
    // A decision is final. A second one gets a 409 that names the current status, even if it asks
    // for the same thing.
    if (grant.status != "pending")
        return problemResponse(409, "Conflict", "device_login.decided", "the login is " + grant.status);
    if (decision == "approve") {
        // An address without an account gets one, so a test can approve a login without preparing
        // a user.
        const std::string email = textOf(*body, "email").value_or("demo@example.com");
        grant.userId = userFor(store, email).id;
        grant.status = "approved";
        announce("device code " + *code + " approved for " + email);
    } else if (decision == "decline") {
        grant.status = "declined";
    } else {
        // Reached for "expire", which lets a test see an expired code without waiting out the
        // lifetime.
        grant.status = "expired";
    }
    return jsonResponse(200, Json{{"user_code", *code}, {"status", grant.status}});
}

Json grantsJson(const SignInState &state)
{
    // Starts as an array so that having no grants is listed as [] instead of null.
    Json list = Json::array();
    for (const auto &[code, grant] : state.grants)
        list.push_back(Json{{"user_code", code}, {"client", grant.client}, {"status", grant.status}});
    return list;
}

// A grant's user code as a device link writes it: without the dash.
DeviceGrant *grantByLinkCode(SignInState &state, const std::string &code)
{
    // Compares without the dash on the stored side only: "BCDFGHJK" finds "BCDF-GHJK", while a
    // code that still has its dash finds nothing. The pointer leads into the map and stays valid
    // when other grants are added.
    for (auto &[userCode, grant] : state.grants) {
        std::string bare = userCode;
        bare.erase(std::remove(bare.begin(), bare.end(), '-'), bare.end());
        if (bare == code)
            return &grant;
    }
    return nullptr;
}

}  // namespace

void addMagicLinkRoutes(Router &router, Store &store)
{
    // The route handlers and the two store callbacks each hold this pointer, so the state lives as
    // long as any of them. The store is captured by reference and must outlive the router's
    // handlers.
    auto state = std::make_shared<SignInState>();
    store.deviceLogins.status = [state](const std::string &code) -> std::optional<std::string> {
        DeviceGrant *grant = grantByLinkCode(*state, code);
        if (!grant)
            return std::nullopt;
        // The same expiry step as in the poll, so a device link and the waiting device are told
        // the same status.
        if (grant->status == "pending" && Clock::now() > grant->expiresAt)
            grant->status = "expired";
        return grant->status;
    };
    store.deviceLogins.approve = [state](const std::string &code, const std::string &userId) {
        DeviceGrant *grant = grantByLinkCode(*state, code);
        // False covers both an unknown code and one already decided, and in either case the grant
        // is left as it was.
        if (!grant || grant->status != "pending")
            return false;
        // Takes the id of an existing user from the caller, unlike the control route, which starts
        // from an e-mail address and may create the account.
        grant->userId = userId;
        grant->status = "approved";
        announce("device code " + code + " approved through a device link");
        return true;
    };
    router.post("/api/auth/request-link", [state](const Request &r) { return requestLink(*state, r); });
    router.post("/api/auth/verify-link", [&store, state](const Request &r) { return verifyLink(store, *state, r); });
    router.post("/api/auth/complete-registration",
                [&store, state](const Request &r) { return completeRegistration(store, *state, r); });
    router.post("/api/auth/device/start", [state](const Request &r) { return deviceStart(*state, r); });
    router.post("/api/auth/device/poll", [&store, state](const Request &r) { return devicePoll(store, *state, r); });

    // One handler is registered per decision, and each captures its own copy of the word, because
    // the loop variable is gone by the time a request arrives.
    for (const std::string decision : {"approve", "decline", "expire"}) {
        router.post("/__control/device-logins/" + decision, [&store, state, decision](const Request &r) {
            return decideDeviceLogin(store, *state, r, decision);
        });
    }
    router.get("/__control/device-logins", [state](const Request &) { return jsonResponse(200, grantsJson(*state)); });
    // Where a printed sign-in link leads when it is opened in a browser instead of the app.
    router.get("/login/verify", [](const Request &) {
        Response response = emptyResponse(200);
        response.body = "Copy this page's address, then choose \"Paste login link\" in the app.\n";
        return response.withHeader("Content-Type", "text/plain; charset=utf-8");
    });
}

}  // namespace ostrel::backend
