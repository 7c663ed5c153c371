#pragma once

#include "features/auth/application/magic_link_session.h"

#include <vpn_client.h>

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace ostrel::vpn {

// The account's own servers: create, rename and delete, as the signed-in user. Each call
// runs through withAutoRefresh (one token refresh on a 401); signed out it throws StateError
// "vpn API called while signed out" before any request. Client errors pass on unchanged.
class VpnRepository {
public:
    VpnRepository(std::shared_ptr<api::VpnClient> client, std::shared_ptr<auth::MagicLinkSession> session);

    QCoro::Task<api::ByoEnrollment> createByoServer(QString name) const;
    QCoro::Task<api::ByoVpnServer> renameByoServer(QString serverId, QString name) const;
    QCoro::Task<> deleteByoServer(QString serverId) const;

private:
    void requireSignedIn() const;

    std::shared_ptr<api::VpnClient> client_;
    std::shared_ptr<auth::MagicLinkSession> session_;
};

}  // namespace ostrel::vpn
