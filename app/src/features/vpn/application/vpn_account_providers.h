#pragma once

#include "api/api_client_providers.h"
#include "core/providers/providers.h"
#include "features/vpn/application/vpn_engine_providers.h"
#include "features/vpn/data/mobile_vpn_client.h"
#include "features/vpn/data/remote_vpn_cache.h"
#include "features/vpn/data/vpn_repository.h"
#include "features/vpn/data/vpn_secure_stores.h"

#include <models/vpn_models.h>

#include <QList>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace ostrel::vpn {

// The account's VPN data for the screens and the engine. Providers that watch the session
// load again on every sign-in, token refresh and sign-out, and give their signed-out value
// without a request while nobody is signed in. Calls run through withAutoRefresh.

// The own-server operations as the signed-in user (the VPN domain client of start-up).
extern const core::Provider<std::shared_ptr<VpnRepository>> vpnRepositoryProvider;
// The signed-in session's access token, none when signed out.
extern const core::Provider<std::optional<QString>> magicLinkSessionAccessToken;

// The preferences store when start-up gave one (older builds kept server links there).
std::shared_ptr<platform::PreferencesStore> vpnPreferencesOrNone(core::Ref &ref);

// The servers kept on this device (secure store).
extern const core::Provider<std::shared_ptr<LocalVpnNodeStore>> localVpnNodeStoreProvider;
// Their list, newest first; building it applies the fixed test server setting.
class LocalVpnNodesNotifier : public core::AsyncNotifier<QList<LocalVpnNode>> {
public:
    // Removes the row and publishes the list loaded again.
    QCoro::Task<> remove(QString id);

protected:
    QCoro::Task<QList<LocalVpnNode>> load(core::Ref ref) override;

private:
    std::shared_ptr<LocalVpnNodeStore> store() const;
};
inline const core::NotifierProvider<LocalVpnNodesNotifier> localVpnNodesProvider{"localVpnNodesProvider"};

// The developers' node-API panel: not configured in this build.
struct V2RaySocksNodeApiSettings {
    QUrl endpoint;
    bool hasToken = false;
    int nodeId = 0;
    QString nodeType = QStringLiteral("v2ray");
};
extern const core::Provider<V2RaySocksNodeApiSettings> v2RaySocksNodeApiSettingsProvider;

// The per-account cache of subscriptions and link bodies (secure store).
extern const core::Provider<std::shared_ptr<RemoteVpnCacheStore>> remoteVpnCacheStoreProvider;

// Own-server lists and configurations give up after 10 s (core::TimeoutError).
inline constexpr std::chrono::seconds kByoLimit{10};

extern const core::AsyncProvider<std::optional<api::VpnSummary>> vpnSummaryProvider;      // signed out: none
extern const core::AsyncProvider<QList<api::MeVpnNode>> meVpnServersProvider;             // signed out: empty
extern const core::AsyncProvider<api::ByoVpnServerList> byoServersProvider;               // signed out: empty
extern const core::AsyncProvider<QList<MobileService>> myServicesProvider;                // signed out: empty
// Fetched, then cached per account; on a failure the cached list, else the failure.
extern const core::AsyncProvider<QList<api::OstrelVpnSubscription>> myVpnSubscriptionsProvider;
// Per service id; fetched, then cached; on a failure the cached body of that service, else the
// failure. Signed out: MobileVpnException "Not signed in".
extern const core::AsyncFamily<MobileSublink, qint64> serviceSublinkProvider;
// Per subscription id, per screen; not cached. Signed out: MobileVpnException "Not signed in".
extern const core::AsyncFamily<api::OstrelVpnConfig, QString> vpnConfigProvider;
// Per server id, per screen.
extern const core::AsyncFamily<api::MeVpnProfile, QString> vpnProfileProvider;
// Per own-server node id, per screen; 10 s.
extern const core::AsyncFamily<api::ByoServerConfig, QString> byoServerConfigProvider;
extern const core::AsyncProvider<QList<MobileInvoice>> invoicesProvider;                  // signed out: empty

// Functions the screens run when the user acts.
using ByoServerDetailFetcher = std::function<QCoro::Task<api::ByoVpnServer>(QString nodeId)>;  // 10 s
using EmailInvoice = std::function<QCoro::Task<>(qint64 invoiceId)>;
using InvoiceViewUrl = std::function<QCoro::Task<std::optional<QString>>(qint64 invoiceId)>;  // none: no view
extern const core::Provider<ByoServerDetailFetcher> byoServerDetailFetcherProvider;
extern const core::Provider<EmailInvoice> emailInvoiceProvider;
extern const core::Provider<InvoiceViewUrl> invoiceViewUrlProvider;

}  // namespace ostrel::vpn
