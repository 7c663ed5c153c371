/*
 * Runs the sign-in client against the test back end and checks what it returns, which error type
 * it raises and what it sent. Most tests follow one path: a client call is run with settle,
 * errorAs picks the expected error type out of the outcome, and requestsTo reads the request back
 * from the log. Where the back end would not give the wanted reply by itself, answer or fault sets
 * it up first, so that step has to come before the call it is meant for. Accounts and e-mail
 * addresses are numbered through the accounts counter.
 */
#include "auth_test_support.h"

#include <auth_client.h>
#include <client_errors.h>
#include <exceptions.h>

namespace ostrel::auth::test {
namespace {

using api::MagicLinkException;
using api::RegistrationRequiredException;

class MagicLinkClientTest : public BackendTest {
protected:
    // The token of the link that request-link would have e-mailed.
    QString linkToken(const QString &email)
    {
        // Goes to the back end directly and not through the client under test, since the client's
        // result is not where the link is read from.
        const auto reply = control("POST", QStringLiteral("/api/auth/request-link"), json{{"email", email.toStdString()}});
        const std::string link = reply.json().value("devLink", std::string());
        const auto at = link.find("token=");
        EXPECT_NE(at, std::string::npos) << reply.body.toStdString();
        // "token=" is six characters long, so at + 6 is where the value starts: a link ending in
        // "?token=abc" gives "abc". Everything up to the end is taken, so the token has to be the
        // last part of the link.
        return QString::fromStdString(link.substr(at + 6));
    }
};

TEST_F(MagicLinkClientTest, LinkOfAKnownAddressSignsIn)
{
    // The account must exist before its link is verified. An address without one leads to a
    // pending registration, as the next test shows.
    const api::MobileAuthBundle known = signedInBundle("known");
    const auto sent = settle(client->requestLink(known.email));
    ASSERT_FALSE(sent.error) << errorText(sent.error);
    EXPECT_TRUE(sent.value->sent);
    const json request = requestsTo("/api/auth/request-link").at(0);
    // The logged body is compared as text, so an extra field or different spacing would fail as
    // well.
    EXPECT_EQ(request["body"], json({{"email", known.email.toStdString()}}).dump());

    const auto verified = settle(client->verifyLink(std::nullopt, linkToken(known.email)));
    ASSERT_FALSE(verified.error) << errorText(verified.error);
    EXPECT_EQ(verified.value->userId, known.userId);
    EXPECT_EQ(verified.value->email, known.email);
    EXPECT_FALSE(verified.value->tokens.accessToken.isEmpty());
    // The desktop has no storefront, so only the token goes.
    EXPECT_EQ(bodyOf(requestsTo("/api/auth/verify-link").back()).size(), 1u);

    // A token from the link has to be accepted as a working access token, not merely be present.
    const auto again = settle(client->whoami(verified.value->tokens.accessToken));
    ASSERT_FALSE(again.error) << errorText(again.error);
    EXPECT_TRUE(*again.value);

    // A printed link opened in a browser says how to use it.
    const auto page = backend->call("GET", QStringLiteral("/login/verify?token=x"));
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.indexOf("Paste login link"), -1);
}

TEST_F(MagicLinkClientTest, NewAddressRegistersThroughThePendingRegistration)
{
    const QString email = QStringLiteral("newcomer.%1@example.com").arg(++accounts);
    const auto verified = settle(client->verifyLink(QStringLiteral("DEU"), linkToken(email)));
    const auto *required = errorAs<RegistrationRequiredException>(verified.error);
    ASSERT_TRUE(required) << errorText(verified.error);
    EXPECT_EQ(required->code(), QStringLiteral("auth.registration_required"));
    EXPECT_EQ(required->pending().email, email);
    // Exact equality is possible because the expiry is counted from the fixture's now and not from
    // the running clock. 900 seconds are 15 minutes.
    EXPECT_EQ(required->pending().expiresAt, now.addSecs(900));
    EXPECT_EQ(bodyOf(requestsTo("/api/auth/verify-link").back())["store_country"], "DEU");
    // The registration token is a secret: neither the message nor the text form shows it.
    EXPECT_EQ(QString::fromUtf8(required->what()).indexOf(required->pending().registrationToken), -1);
    EXPECT_EQ(required->pending().toString().indexOf(required->pending().registrationToken), -1);
    // The placeholder proves that the message still quotes the answer. Without this check, the two
    // above would also pass if the body were simply left out.
    EXPECT_NE(QString::fromUtf8(required->what()).indexOf(QStringLiteral("\"registration_token\":\"<redacted>\"")), -1);

    const api::PendingRegistration pending = required->pending();
    // A declaration version other than the one in the pending registration is refused with its own
    // code. The refusal does not use up the registration token, as the next call succeeds with the
    // same one.
    const auto changed = settle(client->completeRegistration(QStringLiteral("1999-01"), pending.registrationToken));
    ASSERT_TRUE(errorAs<MagicLinkException>(changed.error));
    EXPECT_EQ(errorAs<MagicLinkException>(changed.error)->code(), QStringLiteral("auth.declaration_changed"));

    const auto created = settle(client->completeRegistration(pending.declarationVersion, pending.registrationToken));
    ASSERT_FALSE(created.error) << errorText(created.error);
    EXPECT_EQ(created.value->email, email);
    // age_confirmed is sent as true although the caller passes no such argument, so
    // completeRegistration may only be called once the user has confirmed.
    EXPECT_EQ(bodyOf(requestsTo("/api/auth/complete-registration").back()),
              json({{"registration_token", pending.registrationToken.toStdString()},
                    {"age_confirmed", true},
                    {"declaration_version", pending.declarationVersion.toStdString()}}));
}

TEST_F(MagicLinkClientTest, ErrorAnswersCarryStatusCodeAndAShortRedactedSnippet)
{
    struct Case {
        const char *name;
        int status;
        std::string body;
        // Empty when the answer holds no usable code, which covers a missing one, a number and an
        // empty text.
        std::optional<QString> code;
        QString snippet;  // what the message ends with
    };
    // 300 characters exceed the limit of the quoted snippet, so the message keeps the first 240
    // and adds an ellipsis.
    const std::string longBody(300, 'x');
    // The last case pins down how tokens are hidden: at any depth shown here only the value is
    // replaced. The odd spacing in "refresh_token" : survives, so the rest of the quoted answer
    // stays as the server wrote it.
    const std::vector<Case> cases{
        {"empty body", 500, "", std::nullopt, QStringLiteral(": (empty body)")},
        {"long body", 400, longBody, std::nullopt, QStringLiteral(": ") + QString(240, 'x') + QStringLiteral("…")},
        {"numeric code", 400, R"({"code":7})", std::nullopt, QStringLiteral(R"(: {"code":7})")},
        {"empty code", 400, R"({"code":""})", std::nullopt, QStringLiteral(R"(: {"code":""})")},
        {"token values", 401, R"({"code":"auth.bad","access_token":"sekrit","nested":{"refresh_token" : "sekrit2"}})",
         QStringLiteral("auth.bad"),
         QStringLiteral(R"(: {"code":"auth.bad","access_token":"<redacted>","nested":{"refresh_token" : "<redacted>"}})")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        answer("/api/auth/refresh", c.status, c.body);
        const auto outcome = settle(client->refresh(QStringLiteral("r")));
        const auto *error = errorAs<MagicLinkException>(outcome.error);
        ASSERT_TRUE(error) << errorText(outcome.error);
        EXPECT_FALSE(errorAs<RegistrationRequiredException>(outcome.error));
        EXPECT_EQ(error->status(), c.status);
        EXPECT_EQ(error->code(), c.code);
        EXPECT_TRUE(error->message().startsWith(QStringLiteral("HTTP %1 from https://").arg(c.status))) << error->what();
        EXPECT_TRUE(error->message().endsWith(c.snippet)) << error->what();
        // Searching for "sekrit" finds "sekrit2" too, so one check covers both the outer and the
        // nested token.
        EXPECT_EQ(QString::fromUtf8(error->what()).indexOf(QStringLiteral("sekrit")), -1);
    }

    // A registration problem with an empty token is an ordinary refusal.
    answer("/api/auth/verify-link", 409,
           R"({"code":"auth.registration_required","registration_token":"","declaration_version":"v"})");
    // Without a registration token there is nothing to hand to completeRegistration, so the code
    // alone must not produce the registration error. It is still readable on the ordinary one.
    const auto plain = settle(client->verifyLink(std::nullopt, QStringLiteral("t")));
    ASSERT_TRUE(errorAs<MagicLinkException>(plain.error));
    EXPECT_FALSE(errorAs<RegistrationRequiredException>(plain.error));
    EXPECT_EQ(errorAs<MagicLinkException>(plain.error)->code(), QStringLiteral("auth.registration_required"));
}

TEST_F(MagicLinkClientTest, GoodAnswersOfTheWrongShape)
{
    // "data" that is not an object leaves the whole answer as the payload.
    answer("/api/auth/request-link", 200, R"({"data":[1],"sent":true})");
    const auto whole = settle(client->requestLink(QStringLiteral("a@b.c")));
    ASSERT_FALSE(whole.error) << errorText(whole.error);
    EXPECT_TRUE(whole.value->sent);

    // A list at the top level has no fields to read. The error carries no status although the
    // server answered 200, and its message ends with the JSON type that was found.
    answer("/api/auth/request-link", 200, "[1]");
    const auto list = settle(client->requestLink(QStringLiteral("a@b.c")));
    ASSERT_TRUE(errorAs<MagicLinkException>(list.error));
    EXPECT_FALSE(errorAs<MagicLinkException>(list.error)->status());
    EXPECT_TRUE(errorAs<MagicLinkException>(list.error)->message().startsWith(QStringLiteral("unexpected response shape from ")));
    EXPECT_TRUE(errorAs<MagicLinkException>(list.error)->message().endsWith(QStringLiteral(": array")));

    // The JSON reader's own error, without the text it stopped at (it may be a token).
    answer("/api/auth/refresh", 200, R"({"access_token": sekrit})");
    // The unquoted word makes the answer invalid JSON, which is a FormatError. The next answer is
    // valid JSON but lacks fields, and that gives a JsonReadError instead.
    const auto malformed = settle(client->refresh(QStringLiteral("r")));
    ASSERT_TRUE(errorAs<api::FormatError>(malformed.error)) << errorText(malformed.error);
    EXPECT_EQ(errorText(malformed.error).find("sekrit"), std::string::npos);

    answer("/api/auth/refresh", 200, R"({"access_token":"a"})");
    EXPECT_TRUE(errorAs<api::JsonReadError>(settle(client->refresh(QStringLiteral("r"))).error));

    // devLink may be absent, as in the first answer of this test, but once present it has to be
    // text. A number fails the whole read even though sent is fine.
    answer("/api/auth/request-link", 200, R"({"sent":true,"devLink":5})");
    EXPECT_TRUE(errorAs<api::JsonReadError>(settle(client->requestLink(QStringLiteral("a@b.c"))).error));
}

TEST_F(MagicLinkClientTest, DeviceStartReadsTheGrantAndItsInterval)
{
    const auto started = settle(client->deviceStart(QStringLiteral("linux")));
    ASSERT_FALSE(started.error) << errorText(started.error);
    EXPECT_FALSE(started.value->deviceCode.isEmpty());
    EXPECT_TRUE(started.value->verificationUriComplete.endsWith(QStringLiteral("/link?code=") + started.value->userCode));
    EXPECT_EQ(started.value->interval, 5s);
    EXPECT_EQ(bodyOf(requestsTo("/api/auth/device/start").back()), json({{"client", "linux"}}));

    // The first item is JSON text pasted into the answer. Zero, negative and null intervals fall
    // back to 5 seconds, so a caller that waits this long between polls never loops without a
    // pause. Fractions are cut off, not rounded: 2.9 becomes 2.
    const std::vector<std::pair<std::string, std::chrono::seconds>> intervals{
        {"0", 5s}, {"-3", 5s}, {"2.9", 2s}, {"null", 5s}};
    for (const auto &[interval, expected] : intervals) {
        SCOPED_TRACE(interval);
        answer("/api/auth/device/start", 200,
               R"({"device_code":"d","user_code":"u","verification_uri_complete":"v","interval":)" + interval + "}");
        const auto grant = settle(client->deviceStart(QStringLiteral("linux")));
        ASSERT_FALSE(grant.error) << errorText(grant.error);
        EXPECT_EQ(grant.value->interval, expected);
    }

    // A user_code of the wrong type is treated like a missing one. The fault lies in the content
    // of a 200 answer, so the error has no status.
    answer("/api/auth/device/start", 200, R"({"device_code":"d","user_code":5,"verification_uri_complete":"v"})");
    const auto missing = settle(client->deviceStart(QStringLiteral("linux")));
    ASSERT_TRUE(errorAs<MagicLinkException>(missing.error));
    EXPECT_EQ(errorAs<MagicLinkException>(missing.error)->message(), QStringLiteral("device/start: missing code fields"));
    EXPECT_FALSE(errorAs<MagicLinkException>(missing.error)->status());
}

TEST_F(MagicLinkClientTest, DevicePollFollowsTheGrantOnTheBackEnd)
{
    const auto grant = settle(client->deviceStart(QStringLiteral("linux")));
    ASSERT_FALSE(grant.error);
    // Every call polls with the same device code, so the results below are successive stages of
    // one grant and their order matters.
    const auto poll = [&] { return settle(client->devicePoll(grant.value->deviceCode)); };

    // Waiting for approval is a normal result without a bundle, not an error, so a caller can
    // simply poll again.
    auto pending = poll();
    ASSERT_FALSE(pending.error) << errorText(pending.error);
    EXPECT_EQ(pending.value->state, api::DeviceLoginState::pending);
    EXPECT_FALSE(pending.value->bundle);

    const QString email = QStringLiteral("phone.%1@example.com").arg(++accounts);
    // The approval names the grant by its user code, while the client polls by device code. The
    // back end links the two, so the next poll signs in as the approved address.
    ASSERT_EQ(control("POST", QStringLiteral("/__control/device-logins/approve"),
                      json{{"user_code", grant.value->userCode.toStdString()}, {"email", email.toStdString()}})
                  .status,
              200);
    auto signedIn = poll();
    ASSERT_FALSE(signedIn.error) << errorText(signedIn.error);
    EXPECT_EQ(signedIn.value->state, api::DeviceLoginState::signedIn);
    ASSERT_TRUE(signedIn.value->bundle);
    EXPECT_EQ(signedIn.value->bundle->email, email);

    // Any other refusal is no poll state.
    const auto finished = poll();
    // The previous poll handed out the bundle and used up the grant. Polling again is therefore an
    // error, and a caller has to stop once it is signed in.
    ASSERT_TRUE(errorAs<MagicLinkException>(finished.error));
    EXPECT_EQ(errorAs<MagicLinkException>(finished.error)->code(), QStringLiteral("invalid_grant"));

    // These two codes become states even though they arrive with status 400. The device code is
    // already spent by now, which does not matter because the prepared answers are served in place
    // of the back end's own.
    for (const auto &[code, state] : std::vector<std::pair<std::string, api::DeviceLoginState>>{
             {"expired_token", api::DeviceLoginState::expired}, {"access_denied", api::DeviceLoginState::denied}}) {
        answer("/api/auth/device/poll", 400, R"({"code":")" + code + R"("})");
        const auto refused = poll();
        ASSERT_FALSE(refused.error) << errorText(refused.error);
        EXPECT_EQ(refused.value->state, state) << code;
    }
}

TEST_F(MagicLinkClientTest, WhoamiAndLogoutMapTheirStatuses)
{
    const api::MobileAuthBundle account = signedInBundle("whoami");
    // A 401 is the status that marks the token as no longer valid. A 404 is not held against the
    // token and so counts as valid.
    const std::vector<std::pair<int, bool>> mapped{{401, false}, {404, true}};
    for (const auto &[status, valid] : mapped) {
        answer("/api/auth/whoami", status, "");
        const auto outcome = settle(client->whoami(account.tokens.accessToken));
        ASSERT_FALSE(outcome.error) << status << ": " << errorText(outcome.error);
        EXPECT_EQ(*outcome.value, valid) << status;
    }
    // A 403 is neither yes nor no, so it comes out as an error that keeps its status.
    answer("/api/auth/whoami", 403, "");
    EXPECT_EQ(errorAs<MagicLinkException>(settle(client->whoami(account.tokens.accessToken)).error)->status(), 403);
    EXPECT_EQ(loggedBearer(requestsTo("/api/auth/whoami").back()), "Bearer " + account.tokens.accessToken.toStdString());

    // A 404 on logout counts as done, because the caller has nothing left to end. The second
    // logout goes through with the same token, and the refused refresh at the end shows that it
    // was really revoked.
    answer("/api/auth/logout", 404, "");
    EXPECT_FALSE(settle(client->logout(account.tokens.refreshToken)).error);
    const auto revoked = settle(client->logout(account.tokens.refreshToken));
    ASSERT_FALSE(revoked.error) << errorText(revoked.error);
    EXPECT_EQ(bodyOf(requestsTo("/api/auth/logout").back()), json({{"refresh_token", account.tokens.refreshToken.toStdString()}}));
    // This logout is identified by the refresh token in its body alone, so it works without a
    // valid access token.
    EXPECT_FALSE(loggedBearer(requestsTo("/api/auth/logout").back()));
    // The revoked refresh token no longer refreshes.
    EXPECT_EQ(errorAs<MagicLinkException>(settle(client->refresh(account.tokens.refreshToken)).error)->status(), 401);
}

TEST_F(MagicLinkClientTest, TransportFailuresCarryNoStatus)
{
    // The client waits 300 ms and the answer is held back for 60 seconds, so the client's own
    // limit is what ends the call.
    const auto slow = clientFor(backend->baseUrl(), 300ms);
    fault("/api/auth/refresh", json{{"mode", "delay_head"}, {"ms", 60000}, {"times", 1}});
    const auto timedOut = settle(slow->refresh(QStringLiteral("r")));
    const auto *timeout = errorAs<MagicLinkException>(timedOut.error);
    ASSERT_TRUE(timeout) << errorText(timedOut.error);
    EXPECT_EQ(timeout->message(), QStringLiteral("timeout contacting https://ostrel.app/api/auth/refresh"));
    EXPECT_FALSE(timeout->status());
    // The underlying failure is kept as the cause, so the short message does not lose the details.
    EXPECT_TRUE(timeout->cause());

    const QUrl nowhere(QStringLiteral("http://127.0.0.1:%1/api").arg(ostrel::testing::TestBackend::unusedPort()));
    // The message names the public address although the request went to a local port, so the text
    // does not depend on the base URL in use.
    const auto refused = settle(clientFor(nowhere)->refresh(QStringLiteral("r")));
    ASSERT_TRUE(errorAs<MagicLinkException>(refused.error));
    EXPECT_EQ(errorAs<MagicLinkException>(refused.error)->message(),
              QStringLiteral("network error contacting https://ostrel.app/api/auth/refresh"));
    // what() starts with the type name and shows a dash in parentheses for this error without a
    // status.
    EXPECT_TRUE(QString::fromUtf8(errorAs<MagicLinkException>(refused.error)->what()).startsWith(QStringLiteral("MagicLinkException(-): network error")));
}

// The older client sends its own shapes to the same paths.
TEST_F(MagicLinkClientTest, TheOlderClientsShapesAreServedOnTheSamePaths)
{
    const ostrel::testing::BackendSession session = backend->createSession(QStringLiteral("older.%1@example.com").arg(++accounts));
    auto transport = std::static_pointer_cast<api::HttpClient>(std::shared_ptr<api::HttpClient>(api::createOstrelHttpClient()));
    api::AuthClient older(backend->baseUrl(), transport);
    // The older refresh sends session id, refresh token and device id together, where the newer
    // one takes the refresh token alone.
    const auto pair = settle(older.refresh(session.sessionId, session.refreshToken, QStringLiteral("device-1")));
    ASSERT_FALSE(pair.error) << errorText(pair.error);
    const auto user = settle(older.me(pair.value->accessToken));
    ASSERT_FALSE(user.error) << errorText(user.error);
    EXPECT_EQ(user.value->id, session.userId);
    // The older logout is given the access token, not the refresh token.
    EXPECT_FALSE(settle(older.logout(pair.value->accessToken)).error);
    // The newer client checks the token that the older one logged out. Getting false shows that
    // both clients work on the same session in the back end.
    EXPECT_FALSE(*settle(client->whoami(pair.value->accessToken)).value);
}

}  // namespace
}  // namespace ostrel::auth::test
