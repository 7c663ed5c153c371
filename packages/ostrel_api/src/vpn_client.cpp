#include "vpn_client.h"

namespace ostrel::api {

const RequestRules &VpnClient::rules()
{
    static const RequestRules rules{.headers = {}, .methods = {"GET", "POST", "DELETE", "PATCH"}};
    return rules;
}

VpnClient::VpnClient(QUrl base, std::shared_ptr<HttpClient> client, std::chrono::milliseconds timeout)
    : core_(std::move(base), std::move(client), timeout, rules())
{
}

QString VpnClient::byoPath(const QString &nodeId) const
{
    return QStringLiteral("/vpn/byo-servers/") + pathSegment(nodeId);
}

QCoro::Task<VpnSummary> VpnClient::fetchVpnSummary(QString accessToken) const
{
    const Json answer = co_await core_.send("GET", core_.endpoint(QStringLiteral("/me/vpn")), accessToken);
    co_return VpnSummary::fromJson(answer);
}

QCoro::Task<QList<OstrelVpnSubscription>> VpnClient::listVpnSubscriptions(QString accessToken) const
{
    const Json answer = co_await core_.send("GET", core_.endpoint(QStringLiteral("/me/vpn")), accessToken);
    QList<OstrelVpnSubscription> subscriptions;
    const auto list = answer.find("subscriptions");
    if (list != answer.end() && list->is_array()) {
        for (const auto &item : *list) {
            if (item.is_object())
                subscriptions.append(OstrelVpnSubscription::fromJson(item));
        }
    }
    co_return subscriptions;
}

QCoro::Task<MeVpnConfig> VpnClient::fetchVpnServers(QString accessToken) const
{
    // Hundreds of servers: read where the parse ran, off the window's thread.
    auto read = [](Json &&answer) { return MeVpnConfig::fromJson(answer); };
    co_return co_await core_.sendAndRead("GET", core_.endpoint(QStringLiteral("/me/vpn/config")), accessToken, std::move(read));
}

QCoro::Task<OstrelVpnConfig> VpnClient::getVpnConfig(QString accessToken, QString subscriptionId) const
{
    const QUrl url = core_.endpoint(QStringLiteral("/me/vpn/config"), {{QStringLiteral("subid"), subscriptionId}});
    const Json answer = co_await core_.send("GET", url, accessToken);
    co_return OstrelVpnConfig::fromJson(answer);
}

QCoro::Task<MeVpnProfile> VpnClient::fetchVpnProfile(QString accessToken, QString serverId) const
{
    const QUrl url = core_.endpoint(QStringLiteral("/vpn/profile"), {{QStringLiteral("server_id"), serverId}});
    const Json answer = co_await core_.send("GET", url, accessToken);
    co_return MeVpnProfile::fromJson(answer);
}

QCoro::Task<> VpnClient::reportUsage(QString accessToken, VpnUsageReport report) const
{
    co_await core_.send("POST", core_.endpoint(QStringLiteral("/me/vpn/usage")), accessToken, report.toJson());
}

QCoro::Task<VpnUsage> VpnClient::getUsageCurrent(QString accessToken) const
{
    const Json answer = co_await core_.send("GET", core_.endpoint(QStringLiteral("/me/vpn/usage")), accessToken);
    co_return VpnUsage::fromJson(answer);
}

QCoro::Task<ByoVpnServerList> VpnClient::listByoServers(QString accessToken) const
{
    auto read = [](Json &&answer) { return ByoVpnServerList::fromJson(answer); };
    co_return co_await core_.sendAndRead("GET", core_.endpoint(QStringLiteral("/vpn/byo-servers")), accessToken, std::move(read));
}

QCoro::Task<ByoEnrollment> VpnClient::createByoServer(QString accessToken, QString name) const
{
    Json body = Json::object();
    body["name"] = name.toStdString();
    const Json answer =
        co_await core_.send("POST", core_.endpoint(QStringLiteral("/vpn/byo-servers")), accessToken, std::move(body));
    co_return ByoEnrollment::fromJson(answer);
}

QCoro::Task<ByoVpnServer> VpnClient::getByoServer(QString accessToken, QString nodeId) const
{
    const Json answer = co_await core_.send("GET", core_.endpoint(byoPath(nodeId)), accessToken);
    co_return ByoVpnServer::fromJson(dataOrWhole(answer));
}

QCoro::Task<ByoVpnServer> VpnClient::renameByoServer(QString accessToken, QString nodeId, QString name) const
{
    Json body = Json::object();
    body["name"] = name.toStdString();
    const Json answer = co_await core_.send("PATCH", core_.endpoint(byoPath(nodeId)), accessToken, std::move(body));
    co_return ByoVpnServer::fromJson(dataOrWhole(answer));
}

QCoro::Task<> VpnClient::deleteByoServer(QString accessToken, QString nodeId) const
{
    co_await core_.send("DELETE", core_.endpoint(byoPath(nodeId)), accessToken);
}

QCoro::Task<ByoServerConfig> VpnClient::getByoServerConfig(QString accessToken, QString nodeId) const
{
    const Json answer =
        co_await core_.send("GET", core_.endpoint(byoPath(nodeId) + QStringLiteral("/config")), accessToken);
    co_return ByoServerConfig::fromJson(answer);
}

QCoro::Task<WireguardPairing> VpnClient::pairWireguardByo(QString accessToken, QString byoServerId,
                                                          QString publicKey) const
{
    Json body = Json::object();
    body["byo_server_id"] = byoServerId.toStdString();
    body["public_key"] = publicKey.toStdString();
    const Json answer =
        co_await core_.send("POST", core_.endpoint(QStringLiteral("/vpn/wireguard/peers")), accessToken, body);
    co_return WireguardPairing::fromJson(answer);
}

}  // namespace ostrel::api
