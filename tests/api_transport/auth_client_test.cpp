#include "auth_client.h"
#include "backend_fixture.h"
#include "exceptions.h"
#include "retrying_http_client.h"
#include "task_outcome.h"
#include "tunnel_aware_client.h"

using namespace ostrel::api;
using namespace ostrel::api::testing;
using namespace std::chrono_literals;
using nlohmann::json;

class AuthClientTest : public BackendTest {
protected:
    // The client as start-up builds it: over the retrying client and the current host.
    std::unique_ptr<AuthClient> clientFor(QUrl host, std::chrono::milliseconds timeout = 30s)
    {
        auto resolver = std::make_shared<ApiHostResolver>(QList<QUrl>{host}, std::make_shared<InMemoryHostStore>());
        auto http = std::make_shared<RetryingHttpClient>(std::shared_ptr<HttpClient>(createOstrelHttpClient()),
                                                         resolver, RetryingHttpClientOptions{.connectTimeout = 5s});
        return std::make_unique<AuthClient>(resolver->current(), http, timeout);
    }

    // Arms an answer of the given status and body for one path.
    void answer(const char *path, int status, const std::string &body, const char *contentType = nullptr)
    {
        json fault{{"path", path}, {"mode", "status"}, {"status", status}, {"body", body}};
        if (contentType)
            fault["contentType"] = contentType;
        a->addFault(fault);
    }

    std::string whoamiUrl() const { return a->url("/api/auth/whoami").toString().toStdString(); }
};

TEST_F(AuthClientTest, MeRefreshLogout)
{
    const auto session = a->createSession("ada@example.com");
    auto client = clientFor(a->baseUrl());

    const auto me = run(client->me(session.accessToken));
    ASSERT_TRUE(me.ok()) << me.errorText();
    EXPECT_EQ(me.value->email, "ada@example.com");
    EXPECT_EQ(me.value->id, session.userId);

    a->clearRequests();
    const auto pair = run(client->refresh(session.sessionId, session.refreshToken, "device-1"));
    ASSERT_TRUE(pair.ok()) << pair.errorText();
    EXPECT_FALSE(pair.value->accessToken.isEmpty());
    EXPECT_NE(pair.value->refreshToken, session.refreshToken);
    const json log = a->requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0]["path"], "/api/auth/refresh");
    // Keys in this order.
    EXPECT_EQ(log[0]["body"], R"({"session_id":")" + session.sessionId.toStdString() + R"(","refresh_token":")"
                                  + session.refreshToken.toStdString() + R"(","device_id":"device-1"})");
    EXPECT_EQ(loggedHeader(log[0], "authorization"), std::nullopt);
    EXPECT_EQ(loggedHeader(log[0], "accept"), "application/json");

    a->clearRequests();
    const auto out = run(client->logout(pair.value->accessToken));
    ASSERT_TRUE(out.ok()) << out.errorText();
    const json logout = a->requests();
    ASSERT_EQ(logout.size(), 1u);
    EXPECT_EQ(logout[0]["body"], "{}");
    EXPECT_EQ(loggedHeader(logout[0], "authorization"), "Bearer " + pair.value->accessToken.toStdString());

    // The session is gone: the old token is refused with its problem details.
    const auto after = run(client->me(pair.value->accessToken));
    const auto *refused = after.errorAs<OstrelApiException>();
    ASSERT_TRUE(refused) << after.errorText();
    EXPECT_EQ(refused->status(), 401);
    EXPECT_EQ(refused->code(), "unauthorized");
    EXPECT_EQ(refused->message(), "Unauthorized");
}

TEST_F(AuthClientTest, FieldErrorsOfARefusedRefresh)
{
    auto client = clientFor(a->baseUrl());
    const auto outcome = run(client->refresh("s", "", "d"));
    const auto *error = outcome.errorAs<OstrelApiException>();
    ASSERT_TRUE(error) << outcome.errorText();
    EXPECT_EQ(error->status(), 400);
    EXPECT_EQ(error->problem().fieldErrorsFor("refresh_token"), QStringList({"required"}));
    EXPECT_EQ(error->problem().userMessage(), "required");
}

TEST_F(AuthClientTest, ProblemDetailsForms)
{
    struct Case {
        int status;
        std::string body;
        const char *contentType;
        int problemStatus;
        QString message;
        QString code;
        std::optional<QString> detail;
    };
    const Case cases[] = {
        {401, R"({"title":"Unauthorized","status":401,"code":"unauthorized"})", nullptr, 401, "Unauthorized",
         "unauthorized", std::nullopt},
        {403, R"({"title":"Frozen","status":403,"code":"access.denied","reason":"frozen"})", "application/problem+json",
         403, "Frozen", "access.denied", std::nullopt},
        {502, "<html><body>Bad gateway</body></html>", "text/html", 502, "HTTP 502", "internal", std::nullopt},
        {400, R"("oops")", nullptr, 400, "HTTP 400", "internal", QStringLiteral("\"oops\"")},
        {500, "", nullptr, 500, "HTTP 500", "internal", std::nullopt},
    };
    auto client = clientFor(a->baseUrl());
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " " + c.body);
        a->clearFaults();
        answer("/api/auth/whoami", c.status, c.body, c.contentType);
        const auto outcome = run(client->me("token"));
        const auto *error = outcome.errorAs<OstrelApiException>();
        ASSERT_TRUE(error) << outcome.errorText();
        EXPECT_EQ(error->problem().status, c.problemStatus);
        EXPECT_EQ(error->message(), c.message);
        EXPECT_EQ(error->code(), c.code);
        EXPECT_EQ(error->problem().detail, c.detail);
    }
    const auto outcome = run(client->me("token"));
    EXPECT_EQ(outcome.errorAs<OstrelApiException>()->problem().raw.value("reason", json()), json());

    a->clearFaults();
    answer("/api/auth/whoami", 403, R"({"title":"Frozen","status":403,"reason":"frozen"})");
    const auto frozen = run(client->me("token"));
    EXPECT_EQ(frozen.errorAs<OstrelApiException>()->problem().raw["reason"], "frozen");
}

TEST_F(AuthClientTest, GoodStatusesWithUnusableBodies)
{
    auto client = clientFor(a->baseUrl());
    struct Case {
        std::string body;
        const char *contentType;
        std::string message;
    };
    const Case cases[] = {
        {"[1,2]", nullptr, "unexpected response shape from " + whoamiUrl() + ": array"},
        {"not json", "text/plain", "malformed response body from " + whoamiUrl()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body);
        a->clearFaults();
        answer("/api/auth/whoami", 200, c.body, c.contentType);
        const auto outcome = run(client->me("token"));
        const auto *error = outcome.errorAs<OstrelTransportException>();
        ASSERT_TRUE(error) << outcome.errorText();
        EXPECT_EQ(error->message().toStdString(), c.message);
    }

    // A 204 without a body completes a logout.
    a->clearFaults();
    answer("/api/auth/logout", 204, "");
    EXPECT_TRUE(run(client->logout("token")).ok());

    // The user is read from the whole answer when "data" is not an object; a missing e-mail fails.
    a->clearFaults();
    answer("/api/auth/whoami", 200, R"({"data":[1],"email":"whole@example.com","id":7})");
    const auto whole = run(client->me("token"));
    ASSERT_TRUE(whole.ok()) << whole.errorText();
    EXPECT_EQ(whole.value->email, "whole@example.com");
    EXPECT_EQ(whole.value->id, "7");
    a->clearFaults();
    answer("/api/auth/whoami", 200, R"({"data":{"id":1}})");
    EXPECT_TRUE(run(client->me("token")).errorAs<JsonReadError>());
}

TEST_F(AuthClientTest, TimeOutAndNetworkErrorsAreTransportErrors)
{
    auto client = clientFor(a->baseUrl(), 300ms);
    for (const json &fault : {json{{"mode", "delay_head"}, {"ms", 20000}}, json{{"mode", "stall_body"}, {"ms", 20000}}}) {
        SCOPED_TRACE(fault.dump());
        a->clearFaults();
        json armed = fault;
        armed["path"] = "/api/auth/whoami";
        a->addFault(armed);
        const auto outcome = run(client->me("token"));
        const auto *error = outcome.errorAs<OstrelTransportException>();
        ASSERT_TRUE(error) << outcome.errorText();
        EXPECT_EQ(error->message().toStdString(), "timeout contacting " + whoamiUrl());
        EXPECT_TRUE(error->cause());
    }

    const QUrl refused(QStringLiteral("http://127.0.0.1:%1/api").arg(ostrel::testing::TestBackend::unusedPort()));
    auto offline = clientFor(refused);
    const auto outcome = run(offline->me("token"));
    const auto *error = outcome.errorAs<OstrelTransportException>();
    ASSERT_TRUE(error) << outcome.errorText();
    EXPECT_EQ(error->message(), "network error contacting " + refused.toString() + "/auth/whoami");
    EXPECT_EQ(error->toString(), "OstrelTransportException(" + error->message() + ")");
}
