#pragma once

#include "api_request_core.h"
#include "models/agent.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>

namespace ostrel::api {

// The user's API agents: list, create, switch on or off, delete. Answers use the "ok"
// envelope, read whatever the status; a refusal's problem comes from the envelope's "error"
// alone. The Agent reader throws FormatError.
class AgentClient {
public:
    AgentClient(QUrl base, std::shared_ptr<HttpClient> client, std::chrono::milliseconds timeout = std::chrono::seconds(30));

    const QUrl &base() const { return core_.base(); }

    QCoro::Task<QList<Agent>> list(QString accessToken) const;  // GET /me/agents
    // POST /me/agents with {"name", "scopes", "spend_cap_cents"}.
    QCoro::Task<Agent> create(QString accessToken, QString name, QStringList scopes, qint64 spendCapCents) const;
    // PATCH /me/agents/<id> with {"active"}.
    QCoro::Task<Agent> update(QString accessToken, qint64 agentId, bool active) const;
    QCoro::Task<> destroy(QString accessToken, qint64 agentId) const;  // DELETE /me/agents/<id>

    static const RequestRules &rules();

private:
    ApiRequestCore core_;
};

}  // namespace ostrel::api
