/*
 * Checks the client for the profile, account deletion and live activity picks against the backend
 * of the shared fixture. The first test walks one account through requesting and cancelling its
 * deletion, re-reading the profile after each step, and then changes the picks. The failure test
 * covers how error bodies of different forms become one kind of API error. ProfileRecords parses
 * JSON directly to fix the fallbacks for missing or odd fields.
 */
#include "client_test_support.h"
#include "profile_client.h"

using namespace ostrel::api;
using namespace ostrel::api::clients_test;

class ProfileClientTest : public ClientTest {
protected:
    ProfileClient client() const { return ProfileClient(base(), http, kNormal); }
};

TEST_F(ProfileClientTest, ProfileDeletionAndLiveActivities)
{
    const ProfileClient profiles = client();
    const auto profile = run(profiles.getProfile(token));
    ASSERT_TRUE(profile.ok()) << profile.errorText();
    EXPECT_EQ(profile.value->id, session.userId);
    EXPECT_TRUE(profile.value->email.endsWith("@example.com"));
    EXPECT_TRUE(profile.value->emailVerified);
    EXPECT_EQ(profile.value->userType, "individual");
    // Compared as a list, so the order the backend sends is kept.
    EXPECT_EQ(profile.value->features, QStringList({"vpn", "esim", "identity", "drive"}));
    EXPECT_EQ(profile.value->country, "DE");
    EXPECT_EQ(profile.value->deletion, std::nullopt);
    EXPECT_TRUE(profile.value->createdAt.has_value());

    // The deletion comes back inside a second optional, which is empty when the answer has no
    // data, as the last test shows.
    const auto requested = run(profiles.requestDeletion(token));
    ASSERT_TRUE(requested.ok()) << requested.errorText();
    ASSERT_TRUE(requested.value->has_value());
    EXPECT_EQ((*requested.value)->daysLeft, 7);
    // Compared with six days and not seven, because the clock moves on between the backend's
    // answer and this check.
    EXPECT_GT((*requested.value)->eraseAt, QDateTime::currentDateTimeUtc().addDays(6));
    EXPECT_EQ(requestsTo("/me/account/delete").back()["body"], R"({"confirm":"DELETE"})");

    const auto pending = run(profiles.getProfile(token));
    ASSERT_TRUE(pending.ok()) << pending.errorText();
    ASSERT_TRUE(pending.value->deletion.has_value());
    // The profile must report the same moment as the request did, so the erase time is fixed once
    // and not worked out anew on each read.
    EXPECT_EQ(pending.value->deletion->eraseAt, (*requested.value)->eraseAt);

    // Cancelling succeeds with an empty value, and the profile read afterwards confirms that the
    // deletion is gone. This request sends an empty JSON object, not an empty body.
    const auto cancelled = run(profiles.cancelDeletion(token));
    ASSERT_TRUE(cancelled.ok()) << cancelled.errorText();
    EXPECT_EQ(*cancelled.value, std::nullopt);
    EXPECT_EQ(requestsTo("/me/account/delete/cancel").back()["body"], "{}");
    EXPECT_EQ(run(profiles.getProfile(token)).value->deletion, std::nullopt);

    const auto picks = run(profiles.getLiveActivities(token));
    ASSERT_TRUE(picks.ok()) << picks.errorText();
    EXPECT_EQ(picks.value->lockScreen, QStringLiteral("vpn_status"));
    EXPECT_EQ(picks.value->dynamicIsland, std::nullopt);
    EXPECT_EQ(loggedHeader(requestsTo("/me/live-activities").back(), "content-type"), std::nullopt);

    // The two fields are set in the opposite order to the expected body, which shows that the
    // client and not the caller fixes the key order.
    LiveActivitiesChange change;
    change.dynamicIsland = QStringLiteral("esim_usage");
    change.lockScreen = std::optional<QString>();  // cleared: sent as null
    const auto stored = run(profiles.putLiveActivities(token, change));
    ASSERT_TRUE(stored.ok()) << stored.errorText();
    // The answer holds the new state: the null cleared the vpn_status seen above.
    EXPECT_EQ(stored.value->lockScreen, std::nullopt);
    EXPECT_EQ(stored.value->dynamicIsland, QStringLiteral("esim_usage"));
    const json put = requestsTo("/me/live-activities").back();
    EXPECT_EQ(put["body"], R"({"lock_screen":null,"dynamic_island":"esim_usage"})");
    EXPECT_EQ(loggedHeader(put, "content-type"), "application/json");
}

TEST_F(ProfileClientTest, FailuresOfEveryKind)
{
    const ProfileClient normal = client();
    const ProfileClient quick(base(), http, kQuick);
    const QString t = token;
    const auto get = [t](const ProfileClient &c) { return discard(c.getProfile(t)); };
    // Both picks are set, but the long one is what the backend is meant to refuse, so this call
    // fails without any fault in place.
    const auto put = [t](const ProfileClient &c) {
        LiveActivitiesChange change;
        change.lockScreen = QStringLiteral("a very long pick name that the server refuses because it is too long");
        change.dynamicIsland = QStringLiteral("x");
        return discard(c.putLiveActivities(t, change));
    };
    using Case = FailureCase<ProfileClient>;
    // The arguments of apiError are status, code, title and, where there is one, detail. A body
    // without code and title falls back to internal and "HTTP n". The detail then comes from
    // error, from message, where the number 12 turns into text, or from errors, whose texts are
    // joined: "is taken" and "too long" give "is taken; too long".
    const std::vector<Case> cases{
        {"field errors only", "", {}, put, apiError(422, "internal", "HTTP 422", "must be a pick name or null")},
        {"error text", "/me/profile", answerFault(503, R"({"error":"maintenance"})"), get,
         apiError(503, "internal", "HTTP 503", "maintenance")},
        {"message number", "/me/profile", answerFault(400, R"({"message":12})"), get,
         apiError(400, "internal", "HTTP 400", "12")},
        {"joined field errors", "/me/profile", answerFault(422, R"({"errors":{"email":["is taken"],"name":"too long"}})"),
         get, apiError(422, "internal", "HTTP 422", "is taken; too long")},
        {"problem details", "/me/profile", answerFault(403, R"({"title":"Forbidden","status":403,"code":"forbidden"})"), get,
         apiError(403, "forbidden", "Forbidden")},
        {"empty 200", "/me/profile", answerFault(200, ""), get, transportError("empty 2xx body from " + url("/me/profile"))},
        {"not JSON", "/me/live-activities", answerFault(200, "<html>"),
         [t](const ProfileClient &c) { return discard(c.getLiveActivities(t)); },
         transportError("malformed response body from " + url("/me/live-activities"))},
        {"a list", "/me/account/delete", answerFault(200, "[]"),
         [t](const ProfileClient &c) { return discard(c.requestDeletion(t)); },
         transportError("unexpected response shape from " + url("/me/account/delete") + ": array")},
        {"e-mail a number", "/me/profile", answerFault(200, R"({"data":{"email":5}})"), get, typeError()},
        {"answer stalls", "/me/profile", stallFault(), get, transportError("timeout contacting " + url("/me/profile")), true},
        {"connection dropped", "/me/account/delete/cancel", dropFault(),
         [t](const ProfileClient &c) { return discard(c.cancelDeletion(t)); },
         transportError("network error contacting " + url("/me/account/delete/cancel"))},
    };
    runFailureCases(*backend, normal, quick, cases);
}

TEST(ProfileRecords, NamesFeaturesAndDeletion)
{
    // An empty name counts as missing and is built from first and last name. With neither of those
    // it stays empty, and displayName() adds no placeholder.
    const Profile joined = Profile::fromJson(Json::parse(R"({"data":{"name":"","firstname":"Ada","lastname":"Lovelace"}})"));
    EXPECT_EQ(joined.name, "Ada Lovelace");
    EXPECT_EQ(joined.displayName(), "Ada Lovelace");
    const Profile empty = Profile::fromJson(Json::parse(R"({"data":{"name":""}})"));
    EXPECT_EQ(empty.name, "");
    EXPECT_EQ(empty.displayName(), "");

    struct ScopeRow {
        const char *json;
        QStringList features;
        const char *userType;
    };
    // Features at the top level win over those inside data. The last row drops the empty text, the
    // number and the second "a", leaving a and b in order, and a user_type that is not text reads
    // as empty.
    for (const ScopeRow &row : std::vector<ScopeRow>{
             {R"({"data":{"features":["x"]},"features":["identity"]})", {"identity"}, ""},
             {R"({"data":{"features":["identity"],"user_type":"business"}})", {"identity"}, "business"},
             {R"({"data":{"id":"u"}})", {}, ""},
             {R"({"features":["a","",3,"a","b"],"user_type":5})", {"a", "b"}, ""},
         }) {
        const Profile read = Profile::fromJson(Json::parse(row.json));
        EXPECT_EQ(read.features, row.features) << row.json;
        EXPECT_EQ(read.userType.toStdString(), row.userType) << row.json;
    }

    // Also read without a data envelope. An empty phone gives way to phonenumber, and country
    // fills in for a missing billing country. Only a JSON boolean can verify the e-mail, so the
    // text "yes" does not.
    const Profile fallbacks = Profile::fromJson(
        Json::parse(R"({"phone":"","phonenumber":"+1 555","companyname":"ACME","country":"NL","email_verified":"yes"})"));
    EXPECT_EQ(fallbacks.phone, "+1 555");
    EXPECT_EQ(fallbacks.company, "ACME");
    EXPECT_EQ(fallbacks.billingCountry, "NL");
    EXPECT_FALSE(fallbacks.emailVerified);

    // Without a readable erase time there is no deletion at all. An array is refused too, even
    // though it holds a valid date.
    EXPECT_EQ(AccountDeletion::tryParse(Json::parse(R"({"erase_at":"soon"})")), std::nullopt);
    EXPECT_EQ(AccountDeletion::tryParse(Json::parse(R"(["2030-01-01T00:00:00Z"])")), std::nullopt);
    const auto deletion = AccountDeletion::tryParse(Json::parse(R"({"erase_at":"2030-01-01T00:00:00Z"})"));
    ASSERT_TRUE(deletion);
    // A missing days_left is 0 and is not worked out from the erase time, so 0 does not prove that
    // the time is up.
    EXPECT_EQ(deletion->daysLeft, 0);
    // A fractional count is cut down, not rounded: 12.5 gives 12.
    EXPECT_EQ(Profile::fromJson(Json::parse(R"({"deletion":{"erase_at":"2030-01-01T00:00:00Z","days_left":12.5}})"))
                  .deletion->daysLeft,
              12);

    // An empty text and a value that is not text both read as no pick.
    const LiveActivitiesPicks picks = LiveActivitiesPicks::fromJson(Json::parse(R"({"lock_screen":"","dynamic_island":4})"));
    EXPECT_EQ(picks.lockScreen, std::nullopt);
    EXPECT_EQ(picks.dynamicIsland, std::nullopt);
}

TEST_F(ProfileClientTest, ADeletionAnswerWithoutDataIsNone)
{
    // The deletion sits at the top level here and not inside data. Profile::fromJson accepts that
    // place, but the answer to a deletion request must yield nothing, and without an error.
    answer("/me/account/delete", 200, R"({"deletion":{"erase_at":"2030-01-01T00:00:00Z"}})");
    const auto none = run(client().requestDeletion(token));
    ASSERT_TRUE(none.ok()) << none.errorText();
    EXPECT_EQ(*none.value, std::nullopt);
}
