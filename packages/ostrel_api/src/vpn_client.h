#pragma once

#include "api_request_core.h"
#include "models/vpn_models.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>

namespace ostrel::api {

// The account's VPN domain: summary and service nodes, subscription links, node profiles,
// usage reports and quota, own servers with their enrolment and client configuration, and
// WireGuard peers. Every call takes the caller's access token; failures are
// OstrelApiException, OstrelTransportException, or JsonReadError from a record reader.
class VpnClient {
public:
    VpnClient(QUrl base, std::shared_ptr<HttpClient> client, std::chrono::milliseconds timeout = std::chrono::seconds(30));

    const QUrl &base() const { return core_.base(); }

    QCoro::Task<VpnSummary> fetchVpnSummary(QString accessToken) const;                       // GET /me/vpn
    // GET /me/vpn: the objects of the top-level "subscriptions" list.
    QCoro::Task<QList<OstrelVpnSubscription>> listVpnSubscriptions(QString accessToken) const;
    QCoro::Task<MeVpnConfig> fetchVpnServers(QString accessToken) const;                      // GET /me/vpn/config
    QCoro::Task<OstrelVpnConfig> getVpnConfig(QString accessToken, QString subscriptionId) const;  // ?subid=
    QCoro::Task<MeVpnProfile> fetchVpnProfile(QString accessToken, QString serverId) const;    // GET /vpn/profile?server_id=
    QCoro::Task<> reportUsage(QString accessToken, VpnUsageReport report) const;             // POST /me/vpn/usage
    QCoro::Task<VpnUsage> getUsageCurrent(QString accessToken) const;                        // GET /me/vpn/usage

    QCoro::Task<ByoVpnServerList> listByoServers(QString accessToken) const;                 // GET /vpn/byo-servers
    QCoro::Task<ByoEnrollment> createByoServer(QString accessToken, QString name) const;     // POST /vpn/byo-servers
    QCoro::Task<ByoVpnServer> getByoServer(QString accessToken, QString nodeId) const;
    QCoro::Task<ByoVpnServer> renameByoServer(QString accessToken, QString nodeId, QString name) const;
    QCoro::Task<> deleteByoServer(QString accessToken, QString nodeId) const;
    QCoro::Task<ByoServerConfig> getByoServerConfig(QString accessToken, QString nodeId) const;
    // POST /vpn/wireguard/peers with {"byo_server_id", "public_key"}.
    QCoro::Task<WireguardPairing> pairWireguardByo(QString accessToken, QString byoServerId, QString publicKey) const;

    static const RequestRules &rules();

private:
    QString byoPath(const QString &nodeId) const;

    ApiRequestCore core_;
};

}  // namespace ostrel::api
