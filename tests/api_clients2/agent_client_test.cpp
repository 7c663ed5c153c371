/*
 * Drives AgentClient through the back end of ClientTest: one test takes an agent from creation to
 * deletion, another gives a table of bad answers to runFailureCases, and two tests without the
 * fixture check the parsing of an Agent and the refusal of an unknown HTTP method. Each client
 * call goes through run(), which yields an outcome holding a value or an error. The first test
 * depends on its order, since the id returned by create is what update and destroy act on.
 */
#include "agent_client.h"
#include "client_test_support.h"

using namespace ostrel::api;
using namespace ostrel::api::clients_test;

class AgentClientTest : public ClientTest {
protected:
    AgentClient client() const { return AgentClient(base(), http, kNormal); }
};

TEST_F(AgentClientTest, ListCreateSwitchAndDelete)
{
    const AgentClient agents = client();
    const auto list = run(agents.list(token));
    // ASSERT rather than EXPECT, because the lines below dereference value, which a failed call
    // does not fill.
    ASSERT_TRUE(list.ok()) << list.errorText();
    ASSERT_EQ(list.value->size(), 2);
    EXPECT_EQ(list.value->at(0).scopes, QStringList({"esim:read", "esim:order"}));
    EXPECT_EQ(list.value->at(0).spentCents, 1899);
    // The list names no token for this agent, while the answer to create below carries one and the
    // answer to update has none again.
    EXPECT_EQ(list.value->at(0).token, std::nullopt);

    const auto made = run(agents.create(token, "Backup bot", {"drive:read", "drive:write"}, 2000));
    ASSERT_TRUE(made.ok()) << made.errorText();
    EXPECT_TRUE(made.value->active);
    ASSERT_TRUE(made.value->token);
    EXPECT_TRUE(made.value->token->startsWith("oak_"));
    EXPECT_FALSE(made.value->toString().contains(*made.value->token));
    EXPECT_TRUE(made.value->toString().contains("token: <redacted>"));
    // Compared as parsed JSON, so the order of the keys in the sent text does not matter.
    EXPECT_EQ(json::parse(requestsTo("/me/agents").back()["body"].get<std::string>()),
              json({{"name", "Backup bot"}, {"scopes", {"drive:read", "drive:write"}}, {"spend_cap_cents", 2000}}));

    const auto off = run(agents.update(token, made.value->id, false));
    ASSERT_TRUE(off.ok()) << off.errorText();
    EXPECT_FALSE(off.value->active);
    EXPECT_EQ(off.value->token, std::nullopt);
    EXPECT_TRUE(run(agents.destroy(token, made.value->id)).ok());  // 204, empty body
    // Two agents again, as at the start, so the created one is really gone.
    EXPECT_EQ(run(agents.list(token)).value->size(), 2);

    // Trailing slashes of the base address are dropped before the path is joined, or the path
    // would arrive with a run of slashes in it.
    const AgentClient slashes(QUrl(base().toString() + "///"), http, kNormal);
    ASSERT_TRUE(run(slashes.list(token)).ok());
    EXPECT_EQ(backend->requests().back()["path"], "/api/me/agents");
}

TEST_F(AgentClientTest, FailuresOfEveryKind)
{
    const AgentClient normal = client();
    const AgentClient quick(base(), http, kQuick);
    using Case = FailureCase<AgentClient>;
    // A local copy, because a lambda cannot capture a member by name; the rows then own their
    // token.
    const QString t = token;
    // A row holds a name, the path and fault to set up, the call and the error expected. Rows with
    // an empty path rely on the back end's own refusal. "message only" shows that ok:false is an
    // error even under status 200, with the code falling back to "internal".
    const std::vector<Case> cases{
        {"expired token", "", {}, [](const AgentClient &c) { return discard(c.list("stale")); },
         apiError(401, "unauthorized", "Sign in to continue")},
        {"unknown scope", "", {}, [t](const AgentClient &c) { return discard(c.create(t, "x", {"root"}, 0)); },
         apiError(422, "agents.unknown_scope", "One of the scopes is not known.")},
        {"message only", "/me/agents", answerFault(200, R"({"ok":false,"error":{"message":"Paused"}})"),
         [t](const AgentClient &c) { return discard(c.list(t)); }, apiError(200, "internal", "Paused")},
        {"an error page", "/me/agents", answerFault(503, "<html>"), [t](const AgentClient &c) { return discard(c.list(t)); },
         transportError("malformed body from " + url("/me/agents"))},
        {"answer stalls", "/me/agents", stallFault(), [t](const AgentClient &c) { return discard(c.list(t)); },
         transportError("timeout contacting " + url("/me/agents")), true},
        {"connection dropped", "/me/agents", dropFault(), [t](const AgentClient &c) { return discard(c.list(t)); },
         transportError("network error contacting " + url("/me/agents"))},
        {"agent without id", "/me/agents", answerFault(200, R"({"data":[{"name":"x"}]})"),
         [t](const AgentClient &c) { return discard(c.list(t)); }, formatError("\"id\" is required")},
        {"created without data", "/me/agents", answerFault(200, R"({"ok":true,"data":[]})", {{"method", "POST"}}),
         [t](const AgentClient &c) { return discard(c.create(t, "x", {}, 0)); }, formatError()},
    };
    runFailureCases(*backend, normal, quick, cases);
}

TEST(AgentRecord, DefaultsAndScopesAsText)
{
    // 3.7 is cut to 3, not rounded to 4, and scopes that are no strings turn into text. Members
    // left out get 0, false or an empty name.
    const Agent agent = Agent::fromJson(Json::parse(R"({"id":3.7,"scopes":[1,"a",true]})"));
    EXPECT_EQ(agent.id, 3);
    EXPECT_EQ(agent.scopes, QStringList({"1", "a", "true"}));
    EXPECT_EQ(agent.spendCapCents, 0);
    EXPECT_FALSE(agent.active);
    EXPECT_EQ(agent.toString(), "Agent(id: 3, name: , scopes: [1, a, true], active: false, token: null)");
    // The leniency covers the entries, not the list itself: a bare string is not taken as a list
    // of one.
    EXPECT_THROW(Agent::fromJson(Json::parse(R"({"id":1,"scopes":"all"})")), FormatError);
}

TEST(AgentClientRules, AnUnknownMethodIsRefusedBeforeSending)
{
    // The HTTP client is null, so the refusal has to come before anything tries to send.
    const ApiRequestCore core(QUrl("http://127.0.0.1:1/api"), nullptr, 1s, AgentClient::rules());
    const auto outcome = run(core.exchange("PUT", core.endpoint("/me/agents"), QStringLiteral("t")));
    const auto *error = outcome.errorAs<OstrelTransportException>();
    ASSERT_TRUE(error) << outcome.errorText();
    EXPECT_EQ(error->message(), "network error contacting http://127.0.0.1:1/api/me/agents");
    try {
        // The message only speaks of a network error; the real reason is kept in cause() and has
        // to be rethrown to be read. A cause of another type would escape this handler and fail
        // the test.
        std::rethrow_exception(error->cause());
    } catch (const std::invalid_argument &cause) {
        EXPECT_STREQ(cause.what(), "unsupported: PUT");
    }
}
