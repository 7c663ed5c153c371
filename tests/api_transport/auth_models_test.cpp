#include "models/token_pair.h"
#include "models/user.h"

#include <gtest/gtest.h>

using namespace ostrel::api;

TEST(TokenPairTest, ReadsWithDefaultsAndNeverPrintsTokens)
{
    const TokenPair pair = TokenPair::fromJson(Json::parse(R"({"access_token":"AAA","refresh_token":"RRR"})"));
    EXPECT_EQ(pair.accessToken, "AAA");
    EXPECT_EQ(pair.refreshToken, "RRR");
    EXPECT_EQ(pair.tokenType, "Bearer");
    EXPECT_EQ(pair.expiresIn, 0);
    EXPECT_EQ(pair.refreshExpiresIn, 0);

    const TokenPair full = TokenPair::fromJson(Json::parse(
        R"({"access_token":"AAA","token_type":"bearer","expires_in":899.7,"refresh_token":"RRR","refresh_expires_in":86400})"));
    EXPECT_EQ(full.expiresIn, 899);
    EXPECT_EQ(full.refreshExpiresIn, 86400);
    EXPECT_EQ(full.toString(), "TokenPair(tokenType: bearer, accessToken: <redacted>, refreshToken: <redacted>, "
                               "expiresIn: 899, refreshExpiresIn: 86400)");
    EXPECT_FALSE(full.toString().contains("AAA"));
}

TEST(TokenPairTest, MissingTokensAndWrongKindsFail)
{
    for (const char *json : {R"({"refresh_token":"r"})", R"({"access_token":"a"})",
                             R"({"access_token":1,"refresh_token":"r"})",
                             R"({"access_token":"a","refresh_token":"r","expires_in":"900"})",
                             R"({"access_token":"a","refresh_token":"r","token_type":false})"}) {
        SCOPED_TRACE(json);
        EXPECT_THROW(TokenPair::fromJson(Json::parse(json)), JsonReadError);
    }
}

TEST(UserTest, ReadsWithDefaults)
{
    const User user = User::fromJson(Json::parse(R"({"email":"a@b.c"})"));
    EXPECT_EQ(user.id, "null");
    EXPECT_EQ(user.email, "a@b.c");
    EXPECT_FALSE(user.emailVerified);
    EXPECT_EQ(user.locale, "en");
    EXPECT_EQ(user.createdAt.toMSecsSinceEpoch(), 0);
    EXPECT_FALSE(user.fullName);
    EXPECT_FALSE(user.lastActiveAt);
}

TEST(UserTest, ReadsEveryMember)
{
    const User user = User::fromJson(Json::parse(R"({"id":42,"email":"a@b.c","email_verified":true,
        "provider":"magic","locale":"de","created_at":"2024-03-01T10:20:30Z","full_name":"Ada",
        "avatar_url":"https://x/y.png","last_active_at":"2024-03-02T01:02:03.456+02:00"})"));
    EXPECT_EQ(user.id, "42");
    EXPECT_EQ(user.emailVerified, true);
    EXPECT_EQ(user.provider, "magic");
    EXPECT_EQ(user.locale, "de");
    EXPECT_EQ(user.createdAt, QDateTime(QDate(2024, 3, 1), QTime(10, 20, 30), Qt::UTC));
    EXPECT_EQ(user.fullName, "Ada");
    EXPECT_EQ(user.avatarUrl, "https://x/y.png");
    ASSERT_TRUE(user.lastActiveAt);
    EXPECT_EQ(user.lastActiveAt->toUTC(), QDateTime(QDate(2024, 3, 1), QTime(23, 2, 3, 456), Qt::UTC));
    EXPECT_EQ(User::fromJson(Json::parse(R"({"id":"u-1","email":"a@b.c"})")).id, "u-1");
}

TEST(UserTest, FallbackKeysAndDates)
{
    struct Case {
        const char *json;
        qint64 createdMs;
        std::optional<QString> fullName;
    };
    const Case cases[] = {
        {R"({"email":"e","joined_at":"1970-01-01T00:00:01Z","name":"N"})", 1000, QStringLiteral("N")},
        {R"({"email":"e","created_at":"1970-01-01T00:00:02Z","joined_at":"1970-01-01T00:00:01Z"})", 2000, std::nullopt},
        {R"({"email":"e","created_at":"yesterday","joined_at":"1970-01-01T00:00:01Z"})", 0, std::nullopt},
        {R"({"email":"e","full_name":"F","name":"N"})", 0, QStringLiteral("F")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        const User user = User::fromJson(Json::parse(c.json));
        EXPECT_EQ(user.createdAt.toMSecsSinceEpoch(), c.createdMs);
        EXPECT_EQ(user.fullName, c.fullName);
    }
}

TEST(UserTest, MissingEmailAndWrongKindsFail)
{
    for (const char *json : {R"({"id":1})", R"({"email":null})", R"({"email":"e","email_verified":"yes"})",
                             R"({"email":"e","locale":1})", R"({"email":"e","last_active_at":"soon"})",
                             R"({"email":"e","last_active_at":5})", R"({"email":"e","created_at":5})", "[]"}) {
        SCOPED_TRACE(json);
        EXPECT_THROW(User::fromJson(Json::parse(json)), JsonReadError);
    }
}
