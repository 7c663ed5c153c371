/*
 * Sends the calls for the account's own servers through the sign-in session. Each one checks the
 * session, then wraps the client call in a lambda that takes the token, so that withAutoRefresh
 * can run it again with a new one.
 */
#include "features/vpn/data/vpn_repository.h"

#include "features/auth/application/with_auto_refresh.h"
#include "vpn_errors.h"

namespace ostrel::vpn {

VpnRepository::VpnRepository(std::shared_ptr<api::VpnClient> client, std::shared_ptr<auth::MagicLinkSession> session)
    : client_(std::move(client)), session_(std::move(session))
{
}

void VpnRepository::requireSignedIn() const
{
    // A missing session counts as signed out.
    if (!session_ || !session_->isSignedIn())
        throw StateError(QStringLiteral("vpn API called while signed out"));
}

QCoro::Task<api::ByoEnrollment> VpnRepository::createByoServer(QString name) const
{
    // Thrown inside a coroutine, so the caller meets the StateError when awaiting the task, not at
    // the call itself.
    requireSignedIn();
    auto client = client_;
    // Captures copies instead of this, so the call does not depend on the repository's lifetime.
    // The name is not moved out, since a second run needs it again.
    auto call = [client, name](QString token) { return client->createByoServer(std::move(token), name); };
    co_return co_await auth::withAutoRefresh(session_, std::move(call));
}

QCoro::Task<api::ByoVpnServer> VpnRepository::renameByoServer(QString serverId, QString name) const
{
    requireSignedIn();
    auto client = client_;
    auto call = [client, serverId, name](QString token) { return client->renameByoServer(std::move(token), serverId, name); };
    co_return co_await auth::withAutoRefresh(session_, std::move(call));
}

QCoro::Task<> VpnRepository::deleteByoServer(QString serverId) const
{
    requireSignedIn();
    auto client = client_;
    auto call = [client, serverId](QString token) { return client->deleteByoServer(std::move(token), serverId); };
    co_await auth::withAutoRefresh(session_, std::move(call));
}

}  // namespace ostrel::vpn
