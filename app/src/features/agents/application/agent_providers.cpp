/*
 * Fetches and changes the account's agents, with every request wrapped in withAutoRefresh, which
 * hands the token to the lambda. The list depends on the session, while the three actions only
 * look at it once per call. The actions change nothing locally, so a new state appears only after
 * agentsProvider has been invalidated and loaded again.
 */
#include "features/agents/application/agent_providers.h"

#include "features/auth/application/magic_link_providers.h"
#include "features/auth/application/with_auto_refresh.h"

namespace ostrel::agents {

const core::AsyncProvider<QList<api::Agent>> agentsProvider{
    "agentsProvider", [](core::Ref &ref) -> QCoro::Task<QList<api::Agent>> {
        // Watched, not read, so that signing in or out loads the list again.
        const auto session = ref.watch(auth::magicLinkSessionProvider);
        if (!session->isSignedIn())
            co_return QList<api::Agent>{};
        const auto client = ref.read(agentClientProvider);
        // Named: g++ 12 may destroy a lambda temporary of a co_await expression twice.
        auto loading = auth::withAutoRefresh(session, [client](QString token) { return client->list(token); });
        co_return co_await std::move(loading);
    }};

QCoro::Task<api::Agent> createAgent(core::Ref ref, QString name, QStringList scopes, qint64 spendCapCents)
{
    const auto client = ref.read(agentClientProvider);
    const auto session = ref.read(auth::magicLinkSessionProvider);
    // The task is named before it is awaited, for the reason given in agentsProvider; the other
    // actions do the same.
    auto creating = auth::withAutoRefresh(session, [client, name, scopes, spendCapCents](QString token) {
        return client->create(token, name, scopes, spendCapCents);
    });
    co_return co_await std::move(creating);
}

QCoro::Task<> setAgentActive(core::Ref ref, qint64 id, bool active)
{
    const auto client = ref.read(agentClientProvider);
    const auto session = ref.read(auth::magicLinkSessionProvider);
    auto updating = auth::withAutoRefresh(session, [client, id, active](QString token) { return client->update(token, id, active); });
    co_await std::move(updating);
}

QCoro::Task<> deleteAgent(core::Ref ref, qint64 id)
{
    const auto client = ref.read(agentClientProvider);
    const auto session = ref.read(auth::magicLinkSessionProvider);
    auto deleting = auth::withAutoRefresh(session, [client, id](QString token) { return client->destroy(token, id); });
    co_await std::move(deleting);
}

// The object keeps the ref it was built with and passes it to the functions above.
const core::Provider<std::shared_ptr<AgentActions>> agentActionsProvider{
    "agentActionsProvider", [](core::Ref &ref) { return std::make_shared<AgentActions>(ref); }};

}  // namespace ostrel::agents
