#pragma once

#include "http_message.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace ostrel::backend {

struct User {
    std::string id;
    std::string email;
    bool emailVerified = true;
    std::string provider = "email";
    std::string locale = "en";
    std::string createdAt;  // ISO-8601, UTC
    std::string fullName;

    Json toJson() const;
};

// One signed-in device: the current token pair of a user.
struct Session {
    std::string id;
    std::string userId;
    std::string deviceId;
    std::string accessToken;
    std::string refreshToken;
};

struct TokenPair {
    std::string accessToken;
    std::string refreshToken;
    int expiresIn = 3600;
    int refreshExpiresIn = 30 * 24 * 3600;

    Json toJson() const;
};

// The back end's whole in-memory state. Each area keeps its part here so that routes of one
// area can see what another changed (a sign-out ends what the session owned).
class Store {
public:
    Store();

    User &addUser(User user);  // gives the user an id when it has none
    User *user(const std::string &id);
    User *userByEmail(const std::string &email);

    // Opens a session with fresh tokens; the given ids and tokens are kept when not empty.
    Session &openSession(const std::string &userId, Session seed = {});
    Session *sessionByAccessToken(const std::string &token);
    Session *sessionByRefreshToken(const std::string &token);
    TokenPair rotateTokens(Session &session);  // the old pair stops working
    void endSession(const std::string &sessionId);

    // The signed-in user of a request's bearer token, or none.
    User *authenticate(const Request &request);

    Json appFeatures = Json::object();  // feature key to on or off, in the order served
    // Downloaded texts by the locale code asked for: {"locale" (as answered), "version",
    // "bundle"}; filled by the i18n routes, replaced through their control.
    std::map<std::string, Json> textBundles;
    // The app's latest release by platform, replaced through the config routes' control.
    std::map<std::string, Json> appReleases;
    // Demo data for a person trying the app: the VPN's servers are dialable on loopback and
    // each read of an own server's details moves its install one step.
    bool demo = false;

    // The desktop sign-ins waiting for a phone, which a signed-in device looks up and approves
    // by its user code (without the dash) as a device link; set by the sign-in routes.
    struct DeviceLoginDesk {
        std::function<std::optional<std::string>(const std::string &code)> status;  // none: no such code
        std::function<bool(const std::string &code, const std::string &userId)> approve;
    };
    DeviceLoginDesk deviceLogins;

private:
    std::map<std::string, User> m_users;
    std::map<std::string, Session> m_sessions;
    int m_nextUser = 1;
    int m_nextSession = 1;
};

std::string randomToken();
std::string nowIso();

}  // namespace ostrel::backend
