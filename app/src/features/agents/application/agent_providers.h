#pragma once

#include "api/api_client_providers.h"
#include "core/providers/providers.h"

#include <models/agent.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>

namespace ostrel::agents {

// The account's API agents. Every call runs as the signed-in user through withAutoRefresh and
// lets its failures propagate; the actions leave the list alone, their callers invalidate it.

// The client, from start-up.
using app::agentClientProvider;

// The agents in the server's order, kept for the run; again on every change of the session.
// Signed out: an empty list without a request.
extern const core::AsyncProvider<QList<api::Agent>> agentsProvider;

// The created agent carries its token, which the caller shows once and keeps nowhere.
QCoro::Task<api::Agent> createAgent(core::Ref ref, QString name, QStringList scopes, qint64 spendCapCents);
QCoro::Task<> setAgentActive(core::Ref ref, qint64 id, bool active);
QCoro::Task<> deleteAgent(core::Ref ref, qint64 id);

class AgentActions {
public:
    explicit AgentActions(core::Ref ref) : m_ref(std::move(ref)) {}

    QCoro::Task<api::Agent> create(QString name, QStringList scopes, qint64 spendCapCents) const
    {
        return createAgent(m_ref, std::move(name), std::move(scopes), spendCapCents);
    }
    QCoro::Task<> setActive(qint64 id, bool active) const { return setAgentActive(m_ref, id, active); }
    QCoro::Task<> remove(qint64 id) const { return deleteAgent(m_ref, id); }

private:
    core::Ref m_ref;
};
extern const core::Provider<std::shared_ptr<AgentActions>> agentActionsProvider;

}  // namespace ostrel::agents
