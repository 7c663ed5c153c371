/*
 * Lists, creates, switches and deletes agents under "/me/agents". Each method builds the address
 * and, where needed, a JSON body, awaits core_.send and reads the result. The rules choose the
 * envelope reading for good and error answers alike. list() expects an array under "data",
 * create() and update() a single record there, and destroy() reads nothing.
 */
#include "agent_client.h"

#include "util/format_read.h"
#include "util/reading_modes.h"

namespace ostrel::api {

namespace {
// A number needs no escaping, unlike the text ids of other clients.
QString agentPath(qint64 id) { return QStringLiteral("/me/agents/") + QString::number(id); }
}  // namespace

const RequestRules &AgentClient::rules()
{
    // One shared object, alive until the program ends; its verbs must cover those the methods
    // below send.
    static const RequestRules rules{
        .headers = {},
        .methods = {"GET", "POST", "PATCH", "DELETE"},
        .answer = AnswerRule::OkEnvelope,
        .error = ErrorRule::Envelope,
        .unsupportedMethodText = "unsupported: ",
    };
    return rules;
}

AgentClient::AgentClient(QUrl base, std::shared_ptr<HttpClient> client, std::chrono::milliseconds timeout)
    : core_(std::move(base), std::move(client), timeout, rules())
{
}

QCoro::Task<QList<Agent>> AgentClient::list(QString accessToken) const
{
    const QUrl url = core_.endpoint(QStringLiteral("/me/agents"));
    const Json answer = co_await core_.send("GET", url, accessToken);
    co_return requiredObjectItems<Agent>(answer, "data");
}

QCoro::Task<Agent> AgentClient::create(QString accessToken, QString name, QStringList scopes,
                                       qint64 spendCapCents) const
{
    Json body = Json::object();
    body["name"] = name.toStdString();
    // Set before the loop so that an empty `scopes` is sent as [] and not left out.
    body["scopes"] = Json::array();
    for (const QString &scope : scopes)
        body["scopes"].push_back(scope.toStdString());
    body["spend_cap_cents"] = spendCapCents;
    const QUrl url = core_.endpoint(QStringLiteral("/me/agents"));
    const Json answer = co_await core_.send("POST", url, accessToken, std::move(body));
    co_return Agent::fromJson(format::requiredData(answer));
}

QCoro::Task<Agent> AgentClient::update(QString accessToken, qint64 agentId, bool active) const
{
    Json body = Json::object();
    body["active"] = active;
    const QUrl url = core_.endpoint(agentPath(agentId));
    const Json answer = co_await core_.send("PATCH", url, accessToken, std::move(body));
    co_return Agent::fromJson(format::requiredData(answer));
}

QCoro::Task<> AgentClient::destroy(QString accessToken, qint64 agentId) const
{
    const QUrl url = core_.endpoint(agentPath(agentId));
    co_await core_.send("DELETE", url, accessToken);
}

}  // namespace ostrel::api
