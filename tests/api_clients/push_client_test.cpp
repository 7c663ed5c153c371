/*
 * Runs a push client against the fixture's backend, compares the bodies it posts and the
 * preference groups it reads back, then feeds JSON straight to the records with no network
 * involved. The fixture supplies the address, the HTTP client and the token. Preference lists are
 * flattened to one short text, so a single comparison covers order, count and both flags. The
 * failure table ties each fault to the error the caller must get.
 */
#include "client_test_support.h"
#include "push_client.h"

using namespace ostrel::api;
using namespace ostrel::api::clients_test;

using Category = PushNotificationCategory;

namespace {
// Keeps the list order and ends each entry with a space, so the expected texts end with one too.
// An enabled, locked security group gives "security_alerts+L "; an empty list gives an empty text.
std::string describe(const QList<PushCategoryPreference> &preferences)
{
    std::string text;
    for (const PushCategoryPreference &p : preferences)
        text += wireName(p.category).toStdString() + (p.enabled ? "+" : "-") + (p.locked ? "L " : " ");
    return text;
}
}  // namespace

class PushClientTest : public ClientTest {
protected:
    PushClient client() const { return PushClient(base(), http, kNormal); }
};

TEST_F(PushClientTest, RegistrationAndPreferences)
{
    const PushClient push = client();
    const auto registered = run(push.registerDevice(token, "hw-1", PushPlatform::android, "fcm-token"));
    ASSERT_TRUE(registered.ok()) << registered.errorText();
    // The call names no provider: "fcm" is filled in for the android platform. The comparison is
    // on text, so the order of the keys counts as well.
    EXPECT_EQ(requestsTo("/push/devices").back()["body"],
              R"({"platform":"android","provider":"fcm","token":"fcm-token","hardware_id":"hw-1"})");

    const auto web = run(push.registerDevice(token, "hw-1", PushPlatform::web, "t"));
    const auto *unsupported = web.errorAs<UnsupportedOperationError>();
    ASSERT_TRUE(unsupported) << web.errorText();
    EXPECT_STREQ(unsupported->what(), "web push is not supported");
    // Still the one android request from above: the web registration fails before anything is
    // sent.
    EXPECT_EQ(requestsTo("/push/devices").size(), 1u);

    const auto preferences = run(push.getPreferences(token));
    ASSERT_TRUE(preferences.ok()) << preferences.errorText();
    EXPECT_EQ(describe(preferences.value->preferences), "security_alerts+L billing_renewals+ product_news- ");

    // Product news comes first here and in the body sent, while the answer keeps the security
    // group in front.
    const auto updated = run(push.updatePreferences(
        token, {{Category::productNews, true, false}, {Category::billingRenewals, false, true}}));
    ASSERT_TRUE(updated.ok()) << updated.errorText();
    EXPECT_EQ(describe(updated.value->preferences), "security_alerts+L billing_renewals- product_news+ ");
    // A group goes with the categories it covers; "locked" never travels.
    EXPECT_EQ(requestsTo("/push/preferences").back()["body"],
              R"({"preferences":[{"category":"product_news","enabled":true},{"category":"product","enabled":true},)"
              R"({"category":"marketing","enabled":true},{"category":"billing_renewals","enabled":false},)"
              R"({"category":"subscription","enabled":false},{"category":"esim_usage","enabled":false}]})");
}

TEST_F(PushClientTest, FailuresOfEveryKind)
{
    const PushClient normal = client();
    const PushClient quick(base(), http, kQuick);
    const QString t = token;
    const auto get = [t](const PushClient &c) { return discard(c.getPreferences(t)); };
    using Case = FailureCase<PushClient>;
    // An object without a status is still read, and its status becomes 500 although the answer was
    // a 400; a status sent as text drops the whole body for the plain "HTTP 400" fallback. The
    // refused registration sets no fault: the empty hardware id itself draws the 422.
    const std::vector<Case> cases{
        {"problem without status", "/push/preferences", answerFault(400, R"({"title":"Bad input","code":"validation"})"), get,
         apiError(500, "validation", "Bad input")},
        {"status as text", "/push/preferences", answerFault(400, R"({"title":"Bad input","status":"400"})"), get,
         apiError(400, "internal", "HTTP 400")},
        {"refused registration", "", {},
         [t](const PushClient &c) { return discard(c.registerDevice(t, "", PushPlatform::ios, "apns-token")); },
         apiError(422, "validation", "Unprocessable Entity")},
        {"not JSON", "/push/preferences", answerFault(200, "<html>"), get, formatError()},
        {"a list", "/push/preferences", answerFault(200, "[]"), get,
         transportError("unexpected response shape from " + url("/push/preferences") + ": array")},
        {"legacy list an object", "/push/preferences", answerFault(200, R"({"data":{"preferences":{}}})"), get, typeError()},
        {"enabled a text", "/push/preferences",
         answerFault(200, R"({"preferences_v2":[{"category":"product_news","enabled":"on"}]})"), get, typeError()},
        {"device data a list", "/push/devices", answerFault(200, R"({"data":[]})"),
         [t](const PushClient &c) { return discard(c.registerDevice(t, "h", PushPlatform::ios, "x")); }, typeError()},
        {"answer stalls", "/push/preferences", stallFault(), get,
         transportError("timeout contacting " + url("/push/preferences")), true},
        {"connection dropped", "/push/preferences", dropFault(), get,
         transportError("network error contacting " + url("/push/preferences"))},
    };
    runFailureCases(*backend, normal, quick, cases);
}

TEST(PushRecords, GroupsFromEitherList)
{
    struct Row {
        const char *json;
        const char *groups;
    };
    // The newer list wins when both are present; its entries that are unknown, not objects or not
    // groups are skipped. In the old list, product alone leaves product_news off, and product with
    // marketing turns it on. A repeated esim_usage, false then true, leaves billing on, and
    // security set to false still gives an enabled, locked group. A list with no known category
    // gives no groups, not the defaults.
    for (const Row &row : std::vector<Row>{
             {R"({"preferences_v2":[{"category":"product_news","enabled":true}],"preferences":[{"category":"security","enabled":false}]})",
              "product_news+ "},
             {R"({"preferences_v2":[{"category":"security","enabled":true},{"category":"nope"},3]})", ""},
             {R"({"preferences":[{"category":"subscription","enabled":true},{"category":"product","enabled":true},{"category":"security","enabled":false}]})",
              "security_alerts+L billing_renewals+ product_news- "},
             {R"({"preferences":[{"category":"esim_usage","enabled":false},{"category":"esim_usage","enabled":true},{"category":"product","enabled":true},{"category":"marketing","enabled":true}]})",
              "security_alerts+L billing_renewals+ product_news+ "},
             {R"({"preferences":[]})", ""},
             {R"({"data":{"preferences":[{"category":"weather","enabled":true},"x"]}})", ""},
         }) {
        EXPECT_EQ(describe(PushPreferences::fromJson(Json::parse(row.json)).preferences), row.groups) << row.json;
    }

    EXPECT_EQ(describe(PushPreferences{}.withDefaults().preferences), "security_alerts+L billing_renewals+ product_news- ");
    // Security is a single category and not a group, so it is dropped. Product news appears twice
    // and the later entry wins, which gives "product_news-L"; the two groups not given get their
    // defaults.
    const PushPreferences given{{{Category::productNews, true, false}, {Category::security, false, false},
                                 {Category::productNews, false, true}}};
    EXPECT_EQ(describe(given.withDefaults().preferences), "security_alerts+L billing_renewals+ product_news-L ");

    try {
        PushCategoryPreference::fromJson(Json::parse(R"({"category":"weather"})"));
        // Reached when nothing was thrown; without it the test would pass on a silent read.
        ADD_FAILURE() << "an unknown category was read";
    } catch (const FormatError &error) {
        EXPECT_STREQ(error.what(), "unknown push category: weather");
    }
    EXPECT_THROW(PushCategoryPreference::fromJson(Json::parse(R"({"category":3})")), JsonReadError);

    EXPECT_EQ(categoryFromWire("esim_usage"), Category::esimUsage);
    EXPECT_EQ(toString(Category::esimUsage), "PushNotificationCategory.esimUsage");
    EXPECT_EQ(toString(PushPlatform::web), "PushPlatform.web");
    EXPECT_TRUE(isGroup(Category::billingRenewals));
    EXPECT_FALSE(isGroup(Category::marketing));
}
