/*
 * Answers the push endpoints from one in-memory PushAccount per user: registering a device,
 * reading preferences and changing them. The account stores six fine categories, and the three
 * groups in kGroups are worked out from them whenever an answer is built, so no stored group state
 * can drift. Reading and updating both end in preferencesAnswer, so a client gets the same shape
 * from either. An account is written only after the whole request has passed its checks.
 */
#include "area_state.h"
#include "router.h"
#include "routes.h"

#include <array>
#include <memory>

namespace ostrel::backend {

namespace {

// Both names in covers must be keys of PushAccount::enabled, because preferencesAnswer looks them
// up with at(), which throws on a missing key.
struct Group {
    const char *name;
    std::array<const char *, 2> covers;
    bool locked;
};

const std::array<Group, 3> kGroups{{
    {"security_alerts", {"security", "vpn_status"}, true},
    {"billing_renewals", {"subscription", "esim_usage"}, false},
    {"product_news", {"product", "marketing"}, false},
}};

bool isKnown(const std::string &category)
{
    for (const Group &group : kGroups) {
        if (category == group.name || category == group.covers[0] || category == group.covers[1])
            return true;
    }
    return false;
}

struct PushAccount {
    // The server keeps the finer categories; a group is on when all it covers are on.
    std::map<std::string, bool> enabled{{"security", true},     {"vpn_status", true}, {"subscription", true},
                                        {"esim_usage", true},   {"product", false},   {"marketing", false}};
    std::map<std::string, Json> devices;  // hardware id to registration
    // Counts per account: the first device of each user is pd_1, so ids are unique only within one
    // account.
    int nextDevice = 1;
};

Response preferencesAnswer(const PushAccount &account)
{
    Json groups = Json::array();
    for (const Group &group : kGroups) {
        // With product on and marketing off, product_news is reported off; it takes both.
        const bool on = account.enabled.at(group.covers[0]) && account.enabled.at(group.covers[1]);
        groups.push_back({{"category", group.name}, {"enabled", on}, {"locked", group.locked}});
    }
    Json legacy = Json::array();
    for (const auto &[category, on] : account.enabled)
        legacy.push_back({{"category", category}, {"enabled", on}});
    return jsonResponse(200, Json{{"data", {{"preferences_v2", std::move(groups)}, {"preferences", std::move(legacy)}}}});
}

Response updatePreferences(PushAccount &account, const Request &request)
{
    const std::optional<Json> body = jsonObjectBody(request);
    if (!body || !body->value("preferences", Json()).is_array())
        return validationProblem("preferences must be a list");
    // Changes are gathered first and applied after the loop, so one bad item refuses the request
    // with the account untouched. A category sent twice keeps its last value.
    std::map<std::string, bool> changes;
    for (const Json &item : (*body)["preferences"]) {
        // value() throws on anything but an object or null, so other items become null here and
        // fail the check below.
        const Json category = item.is_object() ? item.value("category", Json()) : Json();
        const Json enabled = item.is_object() ? item.value("enabled", Json()) : Json();
        if (!category.is_string() || !isKnown(category.get<std::string>()) || !enabled.is_boolean())
            return problemResponse(422, "Unprocessable Entity", "push.unknown_category",
                                   "each preference needs a known category and enabled true or false");
        changes[category.get<std::string>()] = enabled.get<bool>();
    }
    for (const auto &[category, on] : changes) {
        if (account.enabled.count(category))
            account.enabled[category] = on;
    }
    // Security alerts cannot be switched off.
    account.enabled["security"] = true;
    // Set after the loop: a request that sends either one as false still gets 200, with both on
    // again in the answer.
    account.enabled["vpn_status"] = true;
    return preferencesAnswer(account);
}

Response registerDevice(PushAccount &account, const Request &request)
{
    const std::optional<Json> body = jsonObjectBody(request);
    // A missing body, a missing key and a value that is no string all read as empty, so one
    // emptiness check covers them.
    const auto text = [&body](const char *key) {
        const Json value = body ? body->value(key, Json()) : Json();
        return value.is_string() ? value.get<std::string>() : std::string();
    };
    const std::string platform = text("platform");
    const std::string provider = text("provider");
    const bool pairs = (platform == "ios" && provider == "apns") || (platform == "android" && provider == "fcm");
    if (!pairs || text("token").empty() || text("hardware_id").empty())
        return validationProblem("platform, its provider, token and hardware_id are required",
                                 {{"provider", {"must be apns for ios and fcm for android"}}});
    // operator[] adds a null entry for a new hardware id, which is how created is found out. The
    // checks must come first, or a refused request would leave that null behind. A known hardware
    // id keeps its device_id and gets 200.
    Json &device = account.devices[text("hardware_id")];
    const bool created = device.is_null();
    if (created)
        device = Json{{"device_id", "pd_" + std::to_string(account.nextDevice++)}};
    device["platform"] = platform;
    device["push_enabled"] = true;
    return jsonResponse(created ? 201 : 200,
                        Json{{"data", {{"device_id", device["device_id"]}, {"push_enabled", true}}}});
}

}  // namespace

void addPushRoutes(Router &router, Store &store)
{
    auto accounts = std::make_shared<PerUser<PushAccount>>([](const User &) { return PushAccount{}; });
    router.post("/api/push/devices", signedIn(store, [accounts](const Caller &caller, const Request &request) {
        return registerDevice(accounts->of(*caller.user), request);
    }));
    router.get("/api/push/preferences", signedIn(store, [accounts](const Caller &caller, const Request &) {
        return preferencesAnswer(accounts->of(*caller.user));
    }));
    router.put("/api/push/preferences", signedIn(store, [accounts](const Caller &caller, const Request &request) {
        return updatePreferences(accounts->of(*caller.user), request);
    }));
}

}  // namespace ostrel::backend
