/*
 * Tests two clients that are called without an access token: ConfigClient for feature switches and
 * the app version, I18nBundleClient for text bundles. Both can ask whether something already held
 * is still current, the app version by entity tag and the bundle by version number, and then get a
 * "not modified" value or an empty optional instead of the data. The tests read the back end's own
 * data and its request log, then arm prepared answers; two tables fix which exception each bad
 * answer leads to.
 */
#include "client_test_support.h"
#include "config_client.h"
#include "i18n_bundle_client.h"

using namespace ostrel::api;
using namespace ostrel::api::clients_test;

class ConfigClientTest : public ClientTest {
protected:
    ConfigClient config() const { return ConfigClient(base(), http, kNormal); }
    I18nBundleClient bundles() const { return I18nBundleClient(base(), http, kNormal); }
};

TEST_F(ConfigClientTest, FeatureSwitchesInTheServersOrder)
{
    const auto features = run(config().appFeatures());
    ASSERT_TRUE(features.ok()) << features.errorText();
    ASSERT_EQ(features.value->size(), 7);
    // The order is the one sent, not a sorted one: by name "agents" would come before "vpn", yet
    // it is last.
    EXPECT_EQ(features.value->first(), qMakePair(QStringLiteral("vpn"), true));
    EXPECT_EQ(features.value->last().first, "agents");
    const json get = requestsTo("/availability").back();
    EXPECT_EQ(loggedHeader(get, "accept"), "application/json");
    // The switches are asked for without credentials, and as a GET has no body there is no content
    // type either.
    EXPECT_EQ(loggedHeader(get, "authorization"), std::nullopt);
    EXPECT_EQ(loggedHeader(get, "content-type"), std::nullopt);

    answer("/availability", 200, R"({"data":{"app_features":{"esim":false,"vpn":true}}})");
    const auto mixed = run(config().appFeatures());
    ASSERT_TRUE(mixed.ok()) << mixed.errorText();
    // A switch that is off stays in the map as false; it is not dropped.
    EXPECT_EQ(*mixed.value, (AppFeatureMap{{"esim", false}, {"vpn", true}}));

    // Switches that are absent give an empty map, not an error: outside "data", missing, null, or
    // with a list as the whole answer. Switches of the wrong type do fail, as the table of
    // failures below shows.
    for (const char *body : {R"({"app_features":{"vpn":false}})", R"({"data":{}})", R"({"data":{"app_features":null}})", "[]"}) {
        backend->clearFaults();
        answer("/availability", 200, body);
        const auto none = run(config().appFeatures());
        ASSERT_TRUE(none.ok()) << body << ": " << none.errorText();
        EXPECT_TRUE(none.value->isEmpty()) << body;
    }
}

TEST_F(ConfigClientTest, AppVersionRevalidatesByEntityTag)
{
    const ConfigClient client = config();
    const auto first = run(client.appVersion(std::nullopt, AppPlatform::windows));
    ASSERT_TRUE(first.ok()) << first.errorText();
    // Points into the result held by first, which therefore has to live as long as modified is
    // used, down to the end of the test. It is null if the answer was "not modified".
    const auto *modified = std::get_if<AppVersionModified>(&*first.value);
    ASSERT_TRUE(modified);
    EXPECT_EQ(modified->info.platform, "windows");
    EXPECT_EQ(modified->info.latest, "1.8.2");
    EXPECT_EQ(modified->info.minSupported, "1.6.0");
    EXPECT_FALSE(modified->info.forceUpdate);
    EXPECT_TRUE(modified->info.url->startsWith("https://"));
    // The weak mark and the quotes are taken off on reading, so the caller keeps the bare tag.
    EXPECT_EQ(modified->etag, QStringLiteral("av-windows-1.8.2"));  // sent weak and quoted
    EXPECT_EQ(requestsTo("/config/app-version").back()["query"], "platform=windows");
    EXPECT_EQ(loggedHeader(requestsTo("/config/app-version").back(), "if-none-match"), std::nullopt);

    const auto again = run(client.appVersion(modified->etag, AppPlatform::windows));
    ASSERT_TRUE(again.ok()) << again.errorText();
    EXPECT_TRUE(std::holds_alternative<AppVersionNotModified>(*again.value));
    // The bare tag goes out in quotes again, but without the weak mark.
    EXPECT_EQ(loggedHeader(requestsTo("/config/app-version").back(), "if-none-match"), "\"av-windows-1.8.2\"");

    // An empty tag is not sent; a 304 with a body still means "not modified".
    run(client.appVersion(QString(), AppPlatform::windows));
    EXPECT_EQ(loggedHeader(requestsTo("/config/app-version").back(), "if-none-match"), std::nullopt);
    // From here on this answer stands in for the route, so the rest of the test works only on the
    // info read before.
    answer("/config/app-version", 304, "{\"data\":{}}");
    EXPECT_TRUE(std::holds_alternative<AppVersionNotModified>(*run(client.appVersion("x", AppPlatform::ios)).value));

    const Json stored = modified->info.toJson();
    // Compared as text, which fixes the order of the keys too.
    EXPECT_EQ(stored.dump(), R"({"platform":"windows","latest":"1.8.2","min_supported":"1.6.0","force_update":false,)"
                             R"("url":"https://downloads.example.com/ostrel/OstrelSetup-1.8.2.exe","notes":"Faster connects and a clearer network screen in 1.8.2."})");
    // Reading the written form and writing it again must give the same JSON, so nothing is lost on
    // the way through storage.
    EXPECT_EQ(AppVersionInfo::fromJson(stored).toJson(), stored);
    EXPECT_EQ(toString(AppPlatform::windows), "AppPlatform.windows");
}

TEST_F(ConfigClientTest, FailuresOfEveryKind)
{
    const ConfigClient normal = config();
    const ConfigClient quick(base(), http, kQuick);
    const auto features = [](const ConfigClient &c) { return discard(c.appFeatures()); };
    const auto version = [](const ConfigClient &c) { return discard(c.appVersion(std::nullopt, AppPlatform::windows)); };
    // Transport errors quote the whole address, query included.
    const std::string versionUrl = url("/config/app-version?platform=windows");
    using Case = FailureCase<ConfigClient>;
    // The two calls report the same trouble differently: HTML with a 200 is a FormatError for the
    // switches but a "malformed response" for the version, and a stalled answer is a "network
    // error" for one and a "timeout" for the other. A switch must be a real boolean, so 1 is
    // refused. A problem whose title is a number is not read as one and falls back to code
    // "internal" with "HTTP 422".
    const std::vector<Case> cases{
        {"a number as switch", "/availability", answerFault(200, R"({"data":{"app_features":{"vpn":1}}})"), features,
         transportError("unexpected app feature switches")},
        {"switches a list", "/availability", answerFault(200, R"({"data":{"app_features":[true]}})"), features,
         transportError("unexpected app feature switches")},
        {"HTML with 200", "/availability", answerFault(200, "<html>"), features, formatError()},
        {"empty 200", "/availability", answerFault(200, ""), features, formatError()},
        {"HTML with 503", "/availability", answerFault(503, "<html>"), features, apiError(503, "internal", "HTTP 503")},
        {"switches stall", "/availability", stallFault(), features,
         transportError("network error contacting " + url("/availability")), true},
        {"version not JSON", "/config/app-version", answerFault(200, "<html>"), version,
         transportError("malformed response from " + versionUrl)},
        {"version empty", "/config/app-version", answerFault(200, ""), version,
         transportError("malformed response from " + versionUrl)},
        {"version a list", "/config/app-version", answerFault(200, "[]"), version,
         transportError("unexpected response shape from " + versionUrl)},
        {"version problem", "/config/app-version",
         answerFault(422, R"({"title":"Unprocessable Entity","status":422,"code":"validation"})"), version,
         apiError(422, "validation", "Unprocessable Entity")},
        {"version problem of wrong kinds", "/config/app-version", answerFault(422, R"({"title":1,"status":422})"), version,
         apiError(422, "internal", "HTTP 422")},
        {"version stalls", "/config/app-version", stallFault(), version, transportError("timeout contacting " + versionUrl),
         true},
        {"version dropped", "/config/app-version", dropFault(), version,
         transportError("network error contacting " + versionUrl)},
    };
    runFailureCases(*backend, normal, quick, cases);
}

TEST_F(ConfigClientTest, TextBundlesRevalidateByVersion)
{
    const I18nBundleClient client = bundles();
    const auto german = run(client.fetch("de", std::nullopt));
    ASSERT_TRUE(german.ok()) << german.errorText();
    // There are two layers: the outcome says whether the call succeeded, the optional inside
    // whether a bundle was sent. Both are checked before the double dereference below.
    ASSERT_TRUE(german.value->has_value());
    const I18nBundle &bundle = **german.value;
    EXPECT_EQ(bundle.locale, "de");
    EXPECT_EQ(bundle.version, 4);
    // The texts are grouped in sections, and one with a letter outside ASCII shows that UTF-8
    // comes through unchanged.
    EXPECT_EQ(bundle.bundle["common"]["back"], "Zurück");
    // Sorted keys would begin with "bundle", so this shows that the order of writing is kept.
    EXPECT_EQ(bundle.toJson().begin().key(), "locale");
    // The caller gives only the locale; the client adds ns=app itself.
    EXPECT_EQ(requestsTo("/i18n/bundles").back()["query"], "ns=app&locale=de");
    EXPECT_EQ(loggedHeader(requestsTo("/i18n/bundles").back(), "authorization"), std::nullopt);

    const auto current = run(client.fetch("de", 4));
    ASSERT_TRUE(current.ok()) << current.errorText();
    // The server is at version 4 as well, so the call succeeds with an empty optional: the caller
    // keeps the bundle it has.
    EXPECT_EQ(*current.value, std::nullopt);
    EXPECT_EQ(requestsTo("/i18n/bundles").back()["query"], "ns=app&locale=de&version=4");

    const auto older = run(client.fetch("de", 3));
    // With version 3 in hand the whole bundle is sent again. The second condition is evaluated
    // only if the call succeeded, so a failed outcome is not dereferenced.
    ASSERT_TRUE(older.ok() && older.value->has_value()) << older.errorText();

    const auto unknown = run(client.fetch("xx", std::nullopt));
    ASSERT_TRUE(unknown.errorAs<OstrelApiException>()) << unknown.errorText();
    // An unknown locale has to be an error with the server's code; an empty optional would tell
    // the caller that its bundle is current.
    EXPECT_EQ(unknown.errorAs<OstrelApiException>()->code(), "i18n.unknown_locale");

    // Reading is lenient here: a null locale becomes empty, 2.9 is cut to 2 and a list in place of
    // the bundle becomes an empty object. A version given as text is not accepted, as a row below
    // shows.
    EXPECT_EQ(I18nBundle::fromJson(Json::parse(R"({"locale":null,"version":2.9,"bundle":["x"]})")).toJson().dump(),
              R"({"locale":"","version":2,"bundle":{}})");
}

TEST_F(ConfigClientTest, TextBundleFailures)
{
    const I18nBundleClient normal = bundles();
    const I18nBundleClient quick(base(), http, kQuick);
    const auto fetch = [](const I18nBundleClient &c) { return discard(c.fetch("de", std::nullopt)); };
    const std::string address = url("/i18n/bundles?ns=app&locale=de");
    using Case = FailureCase<I18nBundleClient>;
    // JSON without "data" has an unexpected shape, while a body that does not parse is malformed.
    // The 404 carries no status of its own, so its title and code are ignored in favour of
    // "internal" and "HTTP 404". The 400 has a status and is read as a problem, and then its
    // numeric code ends in JsonReadError.
    const std::vector<Case> cases{
        {"no data", "/i18n/bundles", answerFault(200, R"({"locale":"de","version":1})"), fetch,
         transportError("unexpected response shape from " + address)},
        {"empty 200", "/i18n/bundles", answerFault(200, ""), fetch, transportError("malformed response from " + address)},
        {"HTML 200", "/i18n/bundles", answerFault(200, "<html>"), fetch, transportError("malformed response from " + address)},
        {"HTML 500", "/i18n/bundles", answerFault(500, "<html>"), fetch, apiError(500, "internal", "HTTP 500")},
        {"problem without status", "/i18n/bundles", answerFault(404, R"({"title":"Gone","code":"gone"})"), fetch,
         apiError(404, "internal", "HTTP 404")},
        {"unguarded problem", "/i18n/bundles", answerFault(400, R"({"status":400,"code":7})"), fetch, typeError()},
        {"version a text", "/i18n/bundles", answerFault(200, R"({"data":{"locale":"de","version":"4"}})"), fetch, typeError()},
        {"answer stalls", "/i18n/bundles", stallFault(), fetch, transportError("timeout contacting " + address), true},
        {"connection dropped", "/i18n/bundles", dropFault(), fetch, transportError("network error contacting " + address)},
    };
    runFailureCases(*backend, normal, quick, cases);
}
