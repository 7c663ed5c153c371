/*
 * Answers the product catalogue, the call top-up offers and each user's automatic top-up setting,
 * all for signed-in callers. The catalogue and the offers are constant; the only state is a
 * CallBilling for each user, held in a PerUser that the two auto-top-up handlers share, so the GET
 * shows what the PUT stored. Offers are found by key through topupOf, both to check what a client
 * sends and to fill in the amounts of an answer.
 */
#include "area_state.h"
#include "envelope.h"
#include "router.h"
#include "routes.h"

#include <memory>
#include <vector>

namespace ostrel::backend {

namespace {

struct TopupOption {
    const char *key;
    int amountCents;
    int bonusCents;
};

// Adding a row here is enough to offer, accept and report a new option, since the routes list this
// table and search it by key. Amounts are in cents: call-25 costs 2500 and carries a bonus of 250.
const std::vector<TopupOption> kTopups{{"call-10", 1000, 0}, {"call-25", 2500, 250}, {"call-50", 5000, 750}};

// Null for a key that is not on offer, the empty string included. The pointer leads into the
// constant table, so callers may keep it.
const TopupOption *topupOf(const std::string &key)
{
    for (const TopupOption &option : kTopups) {
        if (key == option.key)
            return &option;
    }
    return nullptr;
}

Json plan(const char *sku, const char *name, const char *interval, int cents, Json extra = Json::object())
{
    Json json{{"sku", sku},
              {"name", name},
              {"interval", interval},
              {"price", {{"cents", cents}, {"currency", "USD"}, {"available", true}}}};
    // update overwrites whole top-level members, so an extra "price" would replace the built one,
    // currency included.
    json.update(extra);
    return json;
}

Json productsJson()
{
    // The mail plan is written out instead of built with plan(), which would give it an interval
    // and a price in cents. Lists are wrapped in Json::array because bare braces that hold only
    // string-keyed pairs are read as an object.
    return Json::array({
        {{"key", "vpn"},
         {"name", "Ostrel VPN"},
         {"tagline", "Private browsing on every device"},
         {"kind", "subscription"},
         {"plans", Json::array({plan("vpn-month", "Monthly", "month", 999, {{"device_cap", 5}}),
                                plan("vpn-year", "Yearly", "year", 5999,
                                     {{"device_cap", 10}, {"featured", true},
                                      {"includes", Json::array({"10 devices", "Smart routing", "Kill switch"})}})})}},
        {{"key", "call"},
         {"name", "Ostrel Line"},
         {"tagline", "A second number in the cloud"},
         {"kind", "subscription"},
         {"plans", Json::array({plan("call-month", "Line", "month", 499,
                                     {{"includes", Json::array({"1 number", "Voicemail", "SMS"})}})})}},
        {{"key", "drive"},
         {"name", "Ostrel Drive"},
         {"kind", "subscription"},
         {"plans", Json::array({plan("drive-200", "200 GB", "year", 2999, {{"data_quota_gb", 200}}),
                                plan("drive-1000", "1 TB", "year", 7999, {{"data_quota_gb", 1000}})})}},
        {{"key", "mail"},
         {"name", "Ostrel Mail"},
         {"kind", "addon"},
         {"plans", Json::array({{{"sku", "mail-free"}, {"name", "Included"}, {"price", {{"available", false}}}}})}},
    });
}

struct CallBilling {
    bool autoEnabled = false;
    std::string autoKey;
    int thresholdCents = 200;
    std::string lastError;
};

Json autoTopupJson(const CallBilling &billing)
{
    // Without a chosen option, key and amount_cents are null while bonus_cents is 0; with call-25
    // they are "call-25", 2500 and 250.
    const TopupOption *option = topupOf(billing.autoKey);
    Json json{{"enabled", billing.autoEnabled},
              {"key", option ? Json(option->key) : Json()},
              {"threshold_cents", billing.thresholdCents},
              {"amount_cents", option ? Json(option->amountCents) : Json()},
              {"bonus_cents", option ? option->bonusCents : 0},
              {"currency", "USD"},
              {"card", {{"brand", "visa"}, {"last4", "4242"}, {"wallet", nullptr}}}};
    json["last_error"] = billing.lastError.empty() ? Json() : Json(billing.lastError);
    return json;
}

}  // namespace

void addBillingRoutes(Router &router, Store &store)
{
    // The shared_ptr is copied into both handlers, which keeps the settings alive for as long as
    // the routes exist.
    auto accounts = std::make_shared<PerUser<CallBilling>>([](const User &) { return CallBilling{}; });

    router.get("/api/billing/products", signedIn(store, [](const Caller &, const Request &) {
        return dataAnswer(200, productsJson(), Json{{"currency", "USD"}});
    }));

    router.get("/api/me/call/top-ups", signedIn(store, [](const Caller &, const Request &) {
        Json options = Json::array();
        for (const TopupOption &option : kTopups)
            options.push_back({{"key", option.key},
                               {"amount_cents", option.amountCents},
                               {"bonus_cents", option.bonusCents},
                               {"currency", "USD"}});
        return dataAnswer(200, Json{{"on_sale", true}, {"options", std::move(options)}});
    }));

    router.post("/api/me/call/top-ups", signedIn(store, [](const Caller &, const Request &request) {
        const TopupOption *option = topupOf(textMember(jsonObjectBody(request), "key"));
        if (!option)
            return validationProblem("unknown top-up option", Json{{"key", Json::array({"Choose one of the offers."})}});
        // Nothing is stored: the reply is built from the option and two new random tokens, so
        // repeating the request gives a different checkout_url.
        return dataAnswer(201, Json{{"checkout_url", "pi_call_" + randomToken().substr(0, 12) + "_secret_" +
                                                         randomToken().substr(0, 16)},
                                    {"amount_cents", option->amountCents},
                                    {"currency", "USD"},
                                    {"publishable_key", "pk_test_ostrel_demo"}});
    }));

    router.get("/api/me/call/auto-top-up", signedIn(store, [accounts](const Caller &caller, const Request &) {
        return dataAnswer(200, autoTopupJson(accounts->of(*caller.user)));
    }));

    router.put("/api/me/call/auto-top-up", signedIn(store, [accounts](const Caller &caller, const Request &request) {
        CallBilling &billing = accounts->of(*caller.user);
        const std::optional<Json> body = jsonObjectBody(request);
        if (!body || !body->contains("enabled") || !(*body)["enabled"].is_boolean())
            return validationProblem("enabled must be true or false");
        const std::string key = textMember(body, "key");
        if (!key.empty() && !topupOf(key))
            return validationProblem("unknown top-up option", Json{{"key", Json::array({"Choose one of the offers."})}});
        const bool enabled = (*body)["enabled"].get<bool>();
        // Turning it on needs an amount, either sent now or stored by an earlier PUT. Turning it
        // off keeps the stored key, so after {"enabled": true, "key": "call-10"} and {"enabled":
        // false}, a bare {"enabled": true} is accepted and uses call-10 again.
        if (enabled && key.empty() && billing.autoKey.empty())
            return validationProblem("choose the amount to top up with", Json{{"key", Json::array({"Required."})}});
        // The checks are all above this line, so a refused request leaves the setting unchanged.
        billing.autoEnabled = enabled;
        if (!key.empty())
            billing.autoKey = key;
        return dataAnswer(200, autoTopupJson(billing));
    }));
}

}  // namespace ostrel::backend
