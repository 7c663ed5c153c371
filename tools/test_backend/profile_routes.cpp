/*
 * Answers the profile, account deletion and live-activity calls from a ProfileState kept in memory
 * for each user. addProfileRoutes creates the shared PerUser store; signed-in handlers reach the
 * state through the caller, control calls through an e-mail address looked up in the store.
 * Deletion is only a pair of times here: requesting sets them, cancelling clears them, and the
 * profile reports the days left.
 */
#include "area_state.h"
#include "router.h"
#include "routes.h"

#include <QDateTime>

#include <cmath>
#include <memory>

namespace ostrel::backend {

namespace {

struct ProfileState {
    std::string firstname;
    std::string lastname;
    std::string company;
    std::string address1 = "Hauptstrasse 1";
    std::string city = "Berlin";
    std::string postcode = "10115";
    std::string country = "DE";
    std::string phone = "+49 30 1234567";
    bool marketingOptIn = false;
    std::string lastSeenAt;
    // Set and cleared together with deletionEraseAt: deletionJson tests only the erase time and
    // then reads both.
    std::optional<std::string> deletionRequestedAt;
    std::optional<std::string> deletionEraseAt;
    std::optional<Json> features;  // set by a control call; else the account's defaults
    // Null means no pick for that place.
    Json liveActivities = Json{{"lock_screen", "vpn_status"}, {"dynamic_island", nullptr}};
};

// Splits the full name at its first blank: "One Two Three" gives "One" and "Two Three". Without a
// blank, find returns npos, substr takes the whole name as first name and the last name stays
// empty.
ProfileState seedProfile(const User &user)
{
    ProfileState state;
    const std::size_t blank = user.fullName.find(' ');
    state.firstname = user.fullName.substr(0, blank);
    state.lastname = blank == std::string::npos ? "" : user.fullName.substr(blank + 1);
    state.lastSeenAt = nowIso();
    return state;
}

constexpr int kDeletionDays = 7;

// Whole days until the erase time, a started day counting as one.
long long daysLeftUntil(const std::string &eraseAt)
{
    const QDateTime erase = QDateTime::fromString(QString::fromStdString(eraseAt), Qt::ISODateWithMs);
    // secsTo is negative once the time has passed, and Qt returns 0 for a text it cannot parse as
    // a date; both end as 0 days left.
    const qint64 seconds = QDateTime::currentDateTimeUtc().secsTo(erase);
    // Adding 86399 rounds the division up: 1 second gives 1 day, 86400 seconds still 1, and 86401
    // give 172800 / 86400 = 2.
    return seconds <= 0 ? 0 : (seconds + 86399) / 86400;
}

Json deletionJson(const ProfileState &state)
{
    // No deletion scheduled is a JSON null, not an object with empty members.
    if (!state.deletionEraseAt)
        return nullptr;
    return Json{{"requested_at", *state.deletionRequestedAt},
                {"erase_at", *state.deletionEraseAt},
                {"days_left", daysLeftUntil(*state.deletionEraseAt)}};
}

// The demo account holds every restricted feature; other accounts some of them.
Json defaultFeatures(const User &user)
{
    if (user.id == "usr_demo")
        return Json{"vpn", "esim", "vault", "drive", "identity", "agents"};
    return Json{"vpn", "esim", "identity", "drive"};
}

// name comes from the user record, while firstname and lastname come from the split made when the
// state was seeded. features and user_type sit beside data, not inside it.
Response profileAnswer(const User &user, const ProfileState &state)
{
    Json data{{"id", user.id},
              {"email", user.email},
              {"email_verified", user.emailVerified},
              {"created_at", user.createdAt},
              {"last_seen_at", state.lastSeenAt},
              {"name", user.fullName},
              {"firstname", state.firstname},
              {"lastname", state.lastname},
              {"locale", user.locale},
              {"marketing_opt_in", state.marketingOptIn},
              {"company", state.company},
              {"address1", state.address1},
              {"address2", ""},
              {"city", state.city},
              {"state", ""},
              {"postcode", state.postcode},
              {"country", state.country},
              {"billing_country", state.country},
              {"phone", state.phone},
              {"tax_id", ""},
              {"deletion", deletionJson(state)}};
    // A list set by the control call wins even when it is empty, so a test can take away every
    // feature.
    Json features = state.features ? *state.features : defaultFeatures(user);
    return jsonResponse(200, Json{{"data", std::move(data)}, {"user_type", "individual"}, {"features", std::move(features)}});
}

Response putLiveActivities(ProfileState &state, const Request &request)
{
    const std::optional<Json> body = jsonObjectBody(request);
    if (!body)
        return jsonResponse(422, Json{{"error", "the body must be a JSON object"}});
    // The whole body is checked before anything is stored, so one bad member leaves both picks as
    // they were.
    Json errors = Json::object();
    for (const auto &[key, value] : body->items()) {
        if (key != "lock_screen" && key != "dynamic_island")
            errors[key] = "is not a live-activity place";
        else if (!value.is_null() && (!value.is_string() || value.get<std::string>().size() > 64))
            errors[key] = {"must be a pick name or null"};
    }
    // A framework validation answer: field errors and nothing else.
    if (!errors.empty())
        return jsonResponse(422, Json{{"errors", std::move(errors)}});
    // Only the places named in the body change: {"lock_screen": null} clears that pick and keeps
    // dynamic_island. An empty object changes nothing and still gets the current picks back.
    for (const auto &[key, value] : body->items())
        state.liveActivities[key] = value;
    return jsonResponse(200, Json{{"data", state.liveActivities}});
}

}  // namespace

void addProfileRoutes(Router &router, Store &store)
{
    auto profiles = std::make_shared<PerUser<ProfileState>>(seedProfile);

    router.get("/api/me/profile", signedIn(store, [profiles](const Caller &caller, const Request &) {
        return profileAnswer(*caller.user, profiles->of(*caller.user));
    }));
    router.post("/api/me/account/delete", signedIn(store, [profiles](const Caller &caller, const Request &request) {
        const std::optional<Json> body = jsonObjectBody(request);
        // A missing confirm reads as null and is refused like a wrong one; the match is exact, so
        // "delete" fails.
        if (!body || body->value("confirm", Json()) != "DELETE")
            return jsonResponse(422, Json{{"errors", {{"confirm", {"must be DELETE"}}}}});
        ProfileState &state = profiles->of(*caller.user);
        // A repeated request keeps the first dates, so asking again does not push the erase time
        // back.
        if (!state.deletionEraseAt) {
            state.deletionRequestedAt = nowIso();
            state.deletionEraseAt = isoFromNow(24LL * 3600 * kDeletionDays);
        }
        return jsonResponse(200, Json{{"data", {{"deletion", deletionJson(state)}}}});
    }));
    // Answers the same when nothing was scheduled, so it can be called twice.
    router.post("/api/me/account/delete/cancel", signedIn(store, [profiles](const Caller &caller, const Request &) {
        ProfileState &state = profiles->of(*caller.user);
        state.deletionRequestedAt.reset();
        state.deletionEraseAt.reset();
        return jsonResponse(200, Json{{"data", {{"deletion", nullptr}, {"cancelled", true}}}});
    }));

    // {"email", "features": [...]}: the features that user's profile lists from now on.
    router.post("/__control/profile/features", [profiles, &store](const Request &request) {
        const std::optional<Json> body = jsonObjectBody(request);
        // Without a body or a text email the user is null, so the test of !user below also guards
        // the later uses of body.
        User *user = body && body->value("email", Json()).is_string() ? store.userByEmail((*body)["email"].get<std::string>()) : nullptr;
        if (!user || !body->value("features", Json()).is_array())
            return validationProblem("the body names a known \"email\" and a \"features\" list");
        profiles->of(*user).features = (*body)["features"];
        return jsonResponse(200, Json{{"features", (*body)["features"]}});
    });
    // {"email", "erase_at": ISO text or null}: schedules (or drops) that user's deletion.
    router.post("/__control/profile/deletion", [profiles, &store](const Request &request) {
        const std::optional<Json> body = jsonObjectBody(request);
        User *user = body && body->value("email", Json()).is_string() ? store.userByEmail((*body)["email"].get<std::string>()) : nullptr;
        // An absent erase_at reads as null and therefore drops the deletion, just as an explicit
        // null does.
        const Json eraseAt = body ? body->value("erase_at", Json()) : Json();
        if (!user || !(eraseAt.is_null() || eraseAt.is_string()))
            return validationProblem("the body names a known \"email\" and an \"erase_at\" text or null");
        ProfileState &state = profiles->of(*user);
        if (eraseAt.is_null()) {
            state.deletionRequestedAt.reset();
            state.deletionEraseAt.reset();
        } else {
            // Keeps the time of an earlier request and fills in the current one only if there was
            // none, so both times are set.
            state.deletionRequestedAt = state.deletionRequestedAt.value_or(nowIso());
            // Stored as given; a past time is allowed and shows as 0 days left.
            state.deletionEraseAt = eraseAt.get<std::string>();
        }
        return jsonResponse(200, Json{{"deletion", deletionJson(state)}});
    });
    router.get("/api/me/live-activities", signedIn(store, [profiles](const Caller &caller, const Request &) {
        return jsonResponse(200, Json{{"data", profiles->of(*caller.user).liveActivities}});
    }));
    router.put("/api/me/live-activities", signedIn(store, [profiles](const Caller &caller, const Request &request) {
        return putLiveActivities(profiles->of(*caller.user), request);
    }));
}

}  // namespace ostrel::backend
