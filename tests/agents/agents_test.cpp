/*
 * Checks how a typed spending cap and an agent card's text are formed, then drives the agents
 * provider and its screen model against the test back end. The model tests follow one path: build
 * a container, build an AgentsScreenModel on it, wait for its view to become data or error, act,
 * and wait again. Results are read from the model's signals, from its agents and rows, and from
 * the requests the back end recorded. Failures are produced by faults set on the back end, which
 * have to be in place before the request they are meant for. The data tests rely on a fresh
 * account starting with two agents.
 */
#include "help_test_support.h"
#include "row_signals.h"
#include "wrong_shape_answers.h"

#include "features/agents/application/agent_providers.h"
#include "features/agents/domain/agent_cap.h"
#include "features/agents/presentation/agents_screen_model.h"

#include <QAbstractItemModel>
#include <QSignalSpy>

using namespace ostrel::help::test;
using namespace ostrel::agents;

namespace {

// A cap is typed in whole units and returned in cents, so "7" gives 700. Outer spaces and a
// leading plus are accepted, and "-0" counts as 0. Other negatives, fractions, exponents, hex and
// non-Latin digits give no value. Nine digits are the most: 999999999 gives 99999999900, and one
// digit more is refused.
TEST(AgentCap, TypedCaps)
{
    struct Case {
        const char *typed;
        std::optional<qint64> cents;
    };
    const std::vector<Case> cases{
        {"0", 0},           {"7", 700},          {" 200 ", 20000},       {"+5", 500},
        {"999999999", 99999999900},               {"1000000000", std::nullopt},  // 10 digits
        {"99999999999999999999", std::nullopt}, {"-5", std::nullopt},   {"-0", 0},
        {"12.5", std::nullopt}, {"abc", std::nullopt}, {"", std::nullopt}, {"   ", std::nullopt},
        {"1e3", std::nullopt},  {"0x10", std::nullopt}, {"+", std::nullopt}, {"٣", std::nullopt},
    };
    // The texts are read as UTF-8 because one of the cases is a digit outside ASCII.
    for (const Case &c : cases)
        EXPECT_EQ(agentCapCents(QString::fromUtf8(c.typed)), c.cents) << c.typed;
}

// The card shows whole dollars, with halves rounded up: 150 cents gives $2, 49 gives $0 and 50
// gives $1. Scopes keep the order of the list, and an empty list has a wording of its own.
TEST(AgentCard, Line)
{
    api::Agent agent;
    agent.spentCents = 150;
    agent.spendCapCents = 20000;
    agent.scopes = {QStringLiteral("vault"), QStringLiteral("card")};
    agent.active = true;
    EXPECT_EQ(agentCardLine(agent), "$2/$200 · vault · card · Active");
    agent.spentCents = 49;
    agent.scopes.clear();
    agent.active = false;
    EXPECT_EQ(agentCardLine(agent), "$0/$200 · No scopes · Disabled");
    agent.spentCents = 50;
    EXPECT_TRUE(agentCardLine(agent).startsWith(QStringLiteral("$1/")));
}

class AgentsTest : public HelpBackendTest {
protected:
    // Picks the recorded requests with this exact method and path, in the order they were
    // recorded. A call to /api/me/agents/1 is not counted under /api/me/agents.
    json requestsTo(const std::string &method, const std::string &path)
    {
        json found = json::array();
        for (const json &entry : backend->requests())
            if (entry["method"] == method && entry["path"] == path)
                found.push_back(entry);
        return found;
    }
    // go is the one callback that leaves a trace. It captures this, so a model using it must not
    // outlive the fixture; the tests keep their models as locals.
    core::PageNavigation navigation()
    {
        return core::PageNavigation{.push = [](const QString &) {},
                                    .pop = [] {},
                                    .canPop = [] { return false; },
                                    .go = [this](const QString &location) { visited.push_back(location); },
                                    .currentPath = [] { return QStringLiteral("/agents"); }};
    }
    std::vector<QString> visited;
};

TEST_F(AgentsTest, TheListFollowsTheSession)
{
    auto container = makeContainer(std::nullopt);
    // The subscription keeps the provider in use across the sign-in, so the same container is seen
    // going from the empty list to the account's agents.
    const auto sub = container->listen(agentsProvider, [](const auto &) {});
    ASSERT_TRUE(waitUntil([&] { return container->read(agentsProvider).hasValue(); }));
    EXPECT_TRUE(container->read(agentsProvider).value().isEmpty());
    // Signed out, the empty list is made locally: no request may have been sent for it.
    EXPECT_EQ(requestsTo("GET", "/api/me/agents").size(), 0u);
    waitOrThrow(session->signIn(freshBundle()));
    // Waits for loading to end as well as for a value, since a value alone was already there
    // before the sign-in.
    ASSERT_TRUE(waitUntil([&] {
        const auto value = container->read(agentsProvider);
        return !value.isLoading() && value.hasValue() && value.value().size() == 2;
    }));
}

TEST_F(AgentsTest, CreateSwitchAndRevoke)
{
    auto container = makeContainer(freshBundle());
    AgentsScreenModel model(*container, navigation());
    ASSERT_TRUE(waitUntil([&] { return model.view() == QStringLiteral("data"); }));
    ASSERT_EQ(model.agents().size(), 2);
    QSignalSpy toasts(&model, &AgentsScreenModel::toast);
    QSignalSpy tokens(&model, &AgentsScreenModel::tokenReady);

    // Bad names and caps send nothing.
    for (const auto &[name, cap] : std::vector<std::pair<QString, QString>>{
             {QStringLiteral("   "), QStringLiteral("5")},
             {QStringLiteral("Bot"), QStringLiteral("-5")},
             {QStringLiteral("Bot"), QStringLiteral("12.5")},
             {QStringLiteral("Bot"), QStringLiteral("")},
             {QStringLiteral("Bot"), QStringLiteral("1234567890")}}) {
        AgentCreateModel form;
        form.setName(name);
        form.setCap(cap);
        model.create(&form);
        // The message is there as soon as create() returns, as no request is involved. takeFirst()
        // also removes it, so the next round sees its own message.
        EXPECT_EQ(toasts.takeFirst().at(0).toString(), "Enter a name and a non-negative cap.") << cap.toStdString();
    }
    EXPECT_EQ(model.createsSent(), 0);

    // Scopes in the order ticked: untick vault, tick mail, tick vault.
    AgentCreateModel form;
    // A new form starts with a cap of 200 and the vault scope ticked, which is why the first
    // toggle below unticks it.
    EXPECT_EQ(form.cap(), "200");
    EXPECT_EQ(form.scopes(), QStringList{QStringLiteral("vault")});
    form.setName(QStringLiteral("  Travel bot  "));
    form.setCap(QStringLiteral("7"));
    form.toggleScope(QStringLiteral("vault"));
    form.toggleScope(QStringLiteral("mail"));
    // The scopes go from [vault] to [], then [mail], then [mail, vault]. A scope ticked again goes
    // to the end, and the request must keep that order.
    form.toggleScope(QStringLiteral("vault"));
    model.create(&form);
    ASSERT_TRUE(tokens.wait(10000));
    const json created = requestsTo("POST", "/api/me/agents");
    ASSERT_EQ(created.size(), 1u);
    // The back end keeps a request's body as text, so it is parsed a second time here.
    const json body = json::parse(created[0]["body"].get<std::string>());
    EXPECT_EQ(body["name"], "Travel bot");
    EXPECT_EQ(body["scopes"], json::array({"mail", "vault"}));
    EXPECT_EQ(body["spend_cap_cents"], 700);
    // The token goes to its dialog's model only, and from there to the clipboard.
    std::unique_ptr<AgentTokenModel> dialog(model.tokenModel(nullptr));
    EXPECT_TRUE(dialog->token().startsWith(QStringLiteral("oak_")));
    EXPECT_TRUE(clipboard->held.isEmpty());
    EXPECT_EQ(dialog->copy(), "Token copied");
    EXPECT_EQ(clipboard->held, dialog->token());
    for (const QList<QVariant> &toast : toasts)
        EXPECT_FALSE(toast.at(0).toString().contains(dialog->token()));
    // The token is handed out once: the first dialog's model took it, and a second one gets an
    // empty text.
    std::unique_ptr<AgentTokenModel> again(model.tokenModel(nullptr));
    EXPECT_TRUE(again->token().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return model.agents().size() == 3; }));

    // A cap of 0 and no scopes.
    AgentCreateModel zero;
    // Zero is a valid cap and must be sent as 0, not treated as missing. In the same way, no
    // scopes must arrive as an empty array.
    zero.setName(QStringLiteral("Zero"));
    zero.setCap(QStringLiteral("0"));
    zero.toggleScope(QStringLiteral("vault"));
    model.create(&zero);
    ASSERT_TRUE(waitUntil([&] { return requestsTo("POST", "/api/me/agents").size() == 2; }));
    // Index 1 is this second creation; the Travel bot request is still at index 0.
    const json zeroBody = json::parse(requestsTo("POST", "/api/me/agents")[1]["body"].get<std::string>());
    EXPECT_EQ(zeroBody["scopes"], json::array());
    EXPECT_EQ(zeroBody["spend_cap_cents"], 0);
    ASSERT_TRUE(waitUntil([&] { return model.agents().size() == 4; }));

    // Switching off; a failed switch leaves the list as it was.
    model.setActive(1, false);
    ASSERT_TRUE(waitUntil([&] { return !model.agents()[0].toMap().value("active").toBool(); }));
    // addFault gives a negative number when it fails, hence the check. The fault is tied to the
    // path of agent 1, so it hits the switch and not the loading of the list.
    ASSERT_GE(backend->addFault(json{{"path", "/api/me/agents/1"}, {"mode", "status"}, {"status", 500},
                                     {"body", R"({"ok":false,"error":{"code":"internal","message":"boom"}})"}}),
              0);
    // Drops earlier messages, so that first() below is the one from the failed switch.
    toasts.clear();
    model.setActive(1, true);
    ASSERT_TRUE(toasts.wait(10000));
    EXPECT_EQ(toasts.first().at(0).toString(), "Something went wrong. Please try again.");
    EXPECT_FALSE(model.agents()[0].toMap().value("active").toBool());
    backend->clearFaults();

    // Revoking.
    toasts.clear();
    // The name is passed along with the id and goes into the message. Four agents become three.
    model.revoke(2, QStringLiteral("Inbox helper"));
    ASSERT_TRUE(toasts.wait(10000));
    EXPECT_EQ(toasts.first().at(0).toString(), "Revoked Inbox helper");
    ASSERT_TRUE(waitUntil([&] { return model.agents().size() == 3; }));
    // The title is built from the name given; no agent called Bot exists at this point.
    EXPECT_EQ(model.revokeTitle(QStringLiteral("Bot")), "Revoke Bot?");
}

// The agents are a list model that changes row by row: a refresh with the same answer
// signals nothing, a switched agent changes its own row only.
TEST_F(AgentsTest, TheListChangesRowByRow)
{
    auto container = makeContainer(freshBundle());
    AgentsScreenModel model(*container, navigation());
    QSignalSpy refreshed(&model, &AgentsScreenModel::refreshFinished);
    ASSERT_TRUE(waitUntil([&] { return model.view() == QStringLiteral("data"); }));
    // The rows are fetched by property name through the meta-object, the way QML reaches them.
    auto *rows = qobject_cast<QAbstractItemModel *>(model.property("rows").value<QObject *>());
    ASSERT_TRUE(rows);
    const auto names = rows->roleNames();
    // Finds a role's number from its name and reads the cell afresh on each call, so it can be
    // used inside a wait. An unknown role name gives -1.
    const auto at = [&](int row, const char *role) { return rows->data(rows->index(row, 0), names.key(role, -1)); };
    ASSERT_EQ(rows->rowCount(), 2);
    EXPECT_EQ(at(0, "name").toString(), model.agents()[0].toMap().value("name").toString());
    EXPECT_EQ(at(1, "line").toString(), model.agents()[1].toMap().value("line").toString());
    EXPECT_TRUE(at(0, "active").toBool());

    // Attached after the first load, so the rows inserted by that load are not counted.
    ostrel::testing::RowSignals told(rows);
    model.refresh();
    ASSERT_TRUE(waitUntil([&] { return refreshed.size() == 1; }));
    EXPECT_EQ(told.all(), 0);

    model.setActive(at(0, "agentId").toLongLong(), false);
    ASSERT_TRUE(waitUntil([&] { return !at(0, "active").toBool(); }));
    EXPECT_EQ(told.structural(), 0);
    ASSERT_GE(told.changed.size(), 1);
    // A change is reported as a first and a last index. Both must be row 0; a range reaching row 1
    // would mean that the untouched agent was redrawn too.
    for (const QList<QVariant> &range : told.changed) {
        EXPECT_EQ(range[0].value<QModelIndex>().row(), 0);
        EXPECT_EQ(range[1].value<QModelIndex>().row(), 0);
    }
}

TEST_F(AgentsTest, AFailedLoadSaysWhatWentWrongAndNeverThatThereAreNone)
{
    // Three answers of the wrong shape: a single object in place of the list, an agent without an
    // id, and an id sent as text.
    const auto cases = ostrel::testing::listLoadFailures(R"({"data":{"id":1,"name":"Bot"}})", R"({"data":[{"name":"Bot"}]})",
                                                         R"({"data":[{"id":"1","name":"Bot"}]})");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ostrel::testing::armOnGet(*backend, c, "/api/me/agents"));
        // A new container for each case, so that no value or error is carried over from the one
        // before.
        auto container = makeContainer(freshBundle());
        AgentsScreenModel model(*container, navigation());
        ASSERT_TRUE(waitUntil([&] { return model.view() == QStringLiteral("error"); })) << model.view().toStdString();
        EXPECT_EQ(model.errorText(), c.said);
        EXPECT_EQ(model.rows()->rowCount(), 0);
    }
    backend->clearFaults();
}

TEST_F(AgentsTest, LoadFailureAndCreateFailure)
{
    ASSERT_GE(backend->addFault(json{{"path", "/api/me/agents"}, {"method", "GET"}, {"mode", "status"}, {"status", 503},
                                     {"body", "{}"}}),
              0);
    auto container = makeContainer(freshBundle());
    AgentsScreenModel model(*container, navigation());
    ASSERT_TRUE(waitUntil([&] { return model.view() == QStringLiteral("error"); }));
    model.refresh();
    // Read straight after refresh(), before the event loop has run, so no answer can have come in
    // yet.
    EXPECT_EQ(model.view(), "error");  // the pull keeps the error view until the answer
    backend->clearFaults();
    QSignalSpy refreshed(&model, &AgentsScreenModel::refreshFinished);
    // wait() reports only signals that arrive while it runs; the count covers one that came
    // earlier. This refresh has to finish before the next is started, and its own outcome isn't
    // checked.
    ASSERT_TRUE(refreshed.wait(10000) || refreshed.count() > 0);
    model.refresh();
    ASSERT_TRUE(waitUntil([&] { return model.view() == QStringLiteral("data"); }));

    // The HTTP status is 200 and only the body says that it failed, so the model has to look at
    // "ok". Being limited to POST, the fault leaves the loading of the list alone.
    ASSERT_GE(backend->addFault(json{{"path", "/api/me/agents"}, {"method", "POST"}, {"mode", "status"}, {"status", 200},
                                     {"body", R"({"ok":false,"error":{"code":"x","message":"no"}})"}}),
              0);
    QSignalSpy toasts(&model, &AgentsScreenModel::toast);
    AgentCreateModel form;
    form.setName(QStringLiteral("Bot"));
    // The cap is left at the form's default of 200, so the form is accepted and the failure comes
    // from the answer.
    model.create(&form);
    ASSERT_TRUE(toasts.wait(10000));
    EXPECT_EQ(toasts.first().at(0).toString(), "Couldn't create. Please try again.");
    model.back();
    // With canPop answering false there is nothing to go back to, so back() goes to the settings
    // page instead.
    EXPECT_EQ(visited, std::vector<QString>{"/settings"});
}

}  // namespace
