/*
 * Connects the account's VPN data to the provider graph. A typical loading provider takes the
 * session and a client from the Ref, settles the signed-out case, then hands withAutoRefresh a
 * small function that makes the request with the token it is given. The subscription and sublink
 * providers also write each answer to the per-account cache and read it back when the fetch fails.
 * The device's own server list goes through a notifier over a local store instead. The last three
 * providers hand out functions that look up the client and session at the moment of the call.
 */
#include "features/vpn/application/vpn_account_providers.h"

#include "core/async/with_timeout.h"
#include "core/platform/platform_providers.h"
#include "features/auth/application/magic_link_providers.h"
#include "features/auth/application/with_auto_refresh.h"

#include <ostrel/build_settings.h>

#include <QDebug>

namespace ostrel::vpn {

namespace {

using auth::magicLinkSessionProvider;
using auth::withAutoRefresh;

// The failure for providers that have no sensible empty value to give while signed out.
MobileVpnException notSignedIn()
{
    return MobileVpnException(QStringLiteral("Not signed in"));
}

}  // namespace

// Turns a std::exception from the read into a null pointer, so a missing preferences store does
// not stop the node store from being built. Callers must accept null.
std::shared_ptr<platform::PreferencesStore> vpnPreferencesOrNone(core::Ref &ref)
{
    try {
        return ref.read(platform::sharedPreferencesProvider);
    } catch (const std::exception &) {
        return nullptr;
    }
}

// Both dependencies are watched, so a change of session or client builds a new repository; a
// holder of the old pointer keeps the old pair.
const core::Provider<std::shared_ptr<VpnRepository>> vpnRepositoryProvider{"vpnRepositoryProvider", [](core::Ref &ref) {
    auto session = ref.watch(magicLinkSessionProvider);
    return std::make_shared<VpnRepository>(ref.watch(app::vpnClientProvider), session);
}};

// Follows the session, so dependents see the new token after a refresh and none after sign-out,
// without handling the bundle themselves.
const core::Provider<std::optional<QString>> magicLinkSessionAccessToken{
    "magicLinkSessionAccessToken", [](core::Ref &ref) -> std::optional<QString> {
        const auto bundle = ref.watch(magicLinkSessionProvider)->bundle();
        if (!bundle)
            return std::nullopt;
        return bundle->tokens.accessToken;
    }};

// Uses read, not watch, so later changes of the secure store or the preferences do not rebuild
// this store. The preferences argument may be null.
const core::Provider<std::shared_ptr<LocalVpnNodeStore>> localVpnNodeStoreProvider{
    "localVpnNodeStoreProvider", [](core::Ref &ref) -> std::shared_ptr<LocalVpnNodeStore> {
        return std::make_shared<SecureLocalVpnNodeStore>(ref.read(platform::secureStoreProvider), vpnPreferencesOrNone(ref));
    }};

std::shared_ptr<LocalVpnNodeStore> LocalVpnNodesNotifier::store() const
{
    return ref().read(localVpnNodeStoreProvider);
}

// The fixed test node is settled first and the list read afterwards, so the first published list
// already reflects it. The Ref is taken by value and so stays valid in the coroutine across both
// waits.
QCoro::Task<QList<LocalVpnNode>> LocalVpnNodesNotifier::load(core::Ref ref)
{
    auto nodes = ref.read(localVpnNodeStoreProvider);
    // The setting is passed with its explicit length, so the conversion does not depend on a
    // terminating zero.
    QCoro::Task<> ensuring = ensureFixedTestVpnNode(nodes, QString::fromUtf8(build::kFixedTestSsNode.data(),
                                                                             qsizetype(build::kFixedTestSsNode.size())));
    co_await std::move(ensuring);
    co_return co_await nodes->load();
}

// Reads the list again from the store instead of editing the current state, so what is published
// matches what was saved. If either store call throws, the state stays as it was and the caller
// gets the exception.
QCoro::Task<> LocalVpnNodesNotifier::remove(QString id)
{
    // This pointer keeps the notifier alive in the coroutine frame while the store calls are
    // suspended.
    auto self = std::static_pointer_cast<LocalVpnNodesNotifier>(shared_from_this());
    auto nodes = store();
    co_await nodes->remove(std::move(id));
    const QList<LocalVpnNode> rows = co_await nodes->load();
    // The notifier may have been unmounted during the waits; being alive is not enough to publish
    // a state.
    if (self->mounted())
        self->setState(core::AsyncValue<QList<LocalVpnNode>>::data(rows));
}

const core::Provider<V2RaySocksNodeApiSettings> v2RaySocksNodeApiSettingsProvider{
    "v2RaySocksNodeApiSettingsProvider", [](core::Ref &) {
        // Takes the second entry, so the list needs at least two domains and their order matters
        // here.
        const std::string_view domain = build::kProductDomains[1];
        // Just the endpoint is filled in; the token flag, node id and node type keep their
        // defaults from the struct.
        V2RaySocksNodeApiSettings settings;
        settings.endpoint = QUrl(QStringLiteral("https://") + QString::fromUtf8(domain.data(), qsizetype(domain.size()))
                                 + QStringLiteral("/modules/addons/v2raysocks_nodes/web_api.php"));
        return settings;
    }};

const core::Provider<std::shared_ptr<RemoteVpnCacheStore>> remoteVpnCacheStoreProvider{
    "remoteVpnCacheStoreProvider", [](core::Ref &ref) -> std::shared_ptr<RemoteVpnCacheStore> {
        return std::make_shared<SecureRemoteVpnCacheStore>(ref.read(platform::secureStoreProvider));
    }};

// The session is watched before the signed-out return, so the dependency exists even when the
// result is none, and a later sign-in runs this again.
const core::AsyncProvider<std::optional<api::VpnSummary>> vpnSummaryProvider{
    "vpnSummaryProvider", [](core::Ref &ref) -> QCoro::Task<std::optional<api::VpnSummary>> {
        const auto session = ref.watch(magicLinkSessionProvider);
        const auto client = ref.watch(app::vpnClientProvider);
        if (!session->isSignedIn())
            co_return std::nullopt;
        // The token arrives as a parameter, not from the session, so withAutoRefresh decides which
        // token each call uses.
        auto loading = withAutoRefresh(session, [client](QString token) { return client->fetchVpnSummary(token); });
        co_return co_await std::move(loading);
    }};

const core::AsyncProvider<QList<api::MeVpnNode>> meVpnServersProvider{
    "meVpnServersProvider", [](core::Ref &ref) -> QCoro::Task<QList<api::MeVpnNode>> {
        const auto session = ref.watch(magicLinkSessionProvider);
        const auto client = ref.watch(app::vpnClientProvider);
        if (!session->isSignedIn())
            co_return QList<api::MeVpnNode>{};
        auto loading = withAutoRefresh(session, [client](QString token) { return client->fetchVpnServers(token); });
        const api::MeVpnConfig config = co_await std::move(loading);
        // The rest of the configuration is dropped here; dependents get the server list alone.
        co_return config.servers;
    }};

const core::AsyncProvider<api::ByoVpnServerList> byoServersProvider{
    "byoServersProvider", [](core::Ref &ref) -> QCoro::Task<api::ByoVpnServerList> {
        const auto session = ref.watch(magicLinkSessionProvider);
        const auto client = ref.watch(app::vpnClientProvider);
        if (!session->isSignedIn())
            co_return api::ByoVpnServerList{};
        auto loading = withAutoRefresh(session, [client](QString token) { return client->listByoServers(token); });
        // The limit covers the whole wrapped task, so time spent on a token refresh counts towards
        // the same 10 seconds as the request.
        co_return co_await core::withTimeoutOrThrow(std::move(loading), kByoLimit);
    }};

const core::AsyncProvider<QList<MobileService>> myServicesProvider{
    "myServicesProvider", [](core::Ref &ref) -> QCoro::Task<QList<MobileService>> {
        const auto session = ref.watch(magicLinkSessionProvider);
        const auto client = ref.watch(mobileVpnClientProvider);
        if (!session->isSignedIn())
            co_return QList<MobileService>{};
        auto loading = withAutoRefresh(session, [client](QString token) { return client->listServices(token); });
        co_return co_await std::move(loading);
    }};

// Tries the network first and treats the cache as a fallback, so a cached list is returned just
// when the block below has failed.
const core::AsyncProvider<QList<api::OstrelVpnSubscription>> myVpnSubscriptionsProvider{
    "myVpnSubscriptionsProvider", [](core::Ref &ref) -> QCoro::Task<QList<api::OstrelVpnSubscription>> {
        const auto session = ref.watch(magicLinkSessionProvider);
        const auto client = ref.watch(mobileVpnClientProvider);
        const auto cache = ref.watch(remoteVpnCacheStoreProvider);
        if (!session->isSignedIn())
            co_return QList<api::OstrelVpnSubscription>{};
        // Taken before the first wait, because the user may sign out or change while the request
        // runs. The fallback must read the cache of the account that started the load.
        const QString startedAs = session->bundle()->userId;
        // C++ does not allow co_await inside a catch handler, so the exception is kept here and
        // the cache is read after the handler ends.
        std::exception_ptr failure;
        try {
            auto loading = withAutoRefresh(session, [client](QString token) { return client->listVpnSubscriptions(token); });
            const QList<api::OstrelVpnSubscription> fetched = co_await std::move(loading);
            const auto bundle = session->bundle();
            // A sign-out during the request leaves no account to store the list under. The throw
            // goes to the handler below, so the list is neither cached nor returned.
            if (!bundle)
                throw auth::unauthorizedError();
            co_await cache->replaceSubscriptions(fetched, bundle->userId);
            co_return fetched;
        } catch (...) {
            failure = std::current_exception();
        }
        const std::optional<CachedRemoteVpnSnapshot> cached = co_await cache->load(startedAs);
        // The presence of a snapshot decides, not its content: a stored empty list is returned as
        // an empty list, not as the failure.
        if (cached)
            co_return cached->subscriptions;
        // With nothing cached, the caller sees the original failure, not a cache miss.
        std::rethrow_exception(failure);
    }};

// Same fetch, store and fall-back path as the subscriptions, for one service. There is no empty
// link body to return, so being signed out is an exception, thrown before the cache is consulted.
const core::AsyncFamily<MobileSublink, qint64> serviceSublinkProvider{
    "serviceSublinkProvider", [](core::Ref &ref, const qint64 &serviceId) -> QCoro::Task<MobileSublink> {
        // A coroutine stores a reference parameter as a reference, so the id is copied before the
        // first wait, after which the caller's value may be gone.
        const qint64 id = serviceId;
        const auto session = ref.watch(magicLinkSessionProvider);
        const auto client = ref.watch(mobileVpnClientProvider);
        const auto cache = ref.watch(remoteVpnCacheStoreProvider);
        if (!session->isSignedIn())
            throw notSignedIn();
        const QString startedAs = session->bundle()->userId;
        std::exception_ptr failure;
        try {
            auto loading = withAutoRefresh(session, [client, id](QString token) { return client->fetchSublink(token, id); });
            const MobileSublink fetched = co_await std::move(loading);
            const auto bundle = session->bundle();
            if (!bundle)
                throw auth::unauthorizedError();
            co_await cache->replaceSublink(fetched, bundle->userId);
            co_return fetched;
        } catch (...) {
            failure = std::current_exception();
        }
        const std::optional<CachedRemoteVpnSnapshot> cached = co_await cache->load(startedAs);
        // The snapshot may hold other services and not this one. Without the contains check,
        // value() would give a default-made body in place of the failure.
        if (cached && cached->sublinks.contains(id))
            co_return cached->sublinks.value(id);
        std::rethrow_exception(failure);
    }};

// With autoDispose the configuration is dropped once nothing uses it, so opening the screen again
// fetches it anew.
const core::AsyncFamily<api::OstrelVpnConfig, QString> vpnConfigProvider{
    "vpnConfigProvider",
    [](core::Ref &ref, const QString &subscriptionId) -> QCoro::Task<api::OstrelVpnConfig> {
        const QString id = subscriptionId;
        const auto session = ref.watch(magicLinkSessionProvider);
        const auto client = ref.watch(mobileVpnClientProvider);
        if (!session->isSignedIn())
            throw notSignedIn();
        auto loading = withAutoRefresh(session, [client, id](QString token) { return client->getVpnConfig(token, id); });
        co_return co_await std::move(loading);
    },
    {.autoDispose = true}};

// The session is read, not watched, so an open profile is not fetched again when the token
// changes. There is no signed-out check here; that case is left to withAutoRefresh.
const core::AsyncFamily<api::MeVpnProfile, QString> vpnProfileProvider{
    "vpnProfileProvider",
    [](core::Ref &ref, const QString &serverId) -> QCoro::Task<api::MeVpnProfile> {
        const QString id = serverId;
        const auto client = ref.watch(app::vpnClientProvider);
        const auto session = ref.read(magicLinkSessionProvider);
        auto loading = withAutoRefresh(session, [client, id](QString token) { return client->fetchVpnProfile(token, id); });
        co_return co_await std::move(loading);
    },
    {.autoDispose = true}};

// Reads the session once, as the profile provider does, but puts the own-server limit around the
// request and any refresh.
const core::AsyncFamily<api::ByoServerConfig, QString> byoServerConfigProvider{
    "byoServerConfigProvider",
    [](core::Ref &ref, const QString &nodeId) -> QCoro::Task<api::ByoServerConfig> {
        const QString id = nodeId;
        const auto client = ref.watch(app::vpnClientProvider);
        const auto session = ref.read(magicLinkSessionProvider);
        auto loading = withAutoRefresh(session, [client, id](QString token) { return client->getByoServerConfig(token, id); });
        co_return co_await core::withTimeoutOrThrow(std::move(loading), kByoLimit);
    },
    {.autoDispose = true}};

const core::AsyncProvider<QList<MobileInvoice>> invoicesProvider{
    "invoicesProvider", [](core::Ref &ref) -> QCoro::Task<QList<MobileInvoice>> {
        const auto session = ref.watch(magicLinkSessionProvider);
        const auto client = ref.watch(mobileVpnClientProvider);
        if (!session->isSignedIn())
            co_return QList<MobileInvoice>{};
        auto loading = withAutoRefresh(session, [client](QString token) { return client->getInvoices(token); });
        co_return co_await std::move(loading);
    }};

// The returned function reads the client and session on each call, so it can be kept across token
// changes. It uses the captured ref before its first co_await: captures live in the function
// object, not in the coroutine frame, and that object may be gone when the request resumes. Keep
// later ref uses above the wait.
const core::Provider<ByoServerDetailFetcher> byoServerDetailFetcherProvider{
    "byoServerDetailFetcherProvider", [](core::Ref &ref) -> ByoServerDetailFetcher {
        return [ref](QString nodeId) -> QCoro::Task<api::ByoVpnServer> {
            const auto client = ref.read(app::vpnClientProvider);
            const auto session = ref.read(magicLinkSessionProvider);
            auto loading = withAutoRefresh(session, [client, nodeId](QString token) { return client->getByoServer(token, nodeId); });
            co_return co_await core::withTimeoutOrThrow(std::move(loading), kByoLimit);
        };
    }};

// There is no result to return: normal completion means the request went through, and a failure
// reaches the caller as an exception.
const core::Provider<EmailInvoice> emailInvoiceProvider{"emailInvoiceProvider", [](core::Ref &ref) -> EmailInvoice {
    return [ref](qint64 invoiceId) -> QCoro::Task<> {
        const auto client = ref.read(mobileVpnClientProvider);
        const auto session = ref.read(magicLinkSessionProvider);
        auto sending = withAutoRefresh(session, [client, invoiceId](QString token) { return client->emailInvoice(token, invoiceId); });
        co_await std::move(sending);
    };
}};

// An empty optional is a normal answer and distinct from a failure, which is thrown.
const core::Provider<InvoiceViewUrl> invoiceViewUrlProvider{"invoiceViewUrlProvider", [](core::Ref &ref) -> InvoiceViewUrl {
    return [ref](qint64 invoiceId) -> QCoro::Task<std::optional<QString>> {
        const auto client = ref.read(mobileVpnClientProvider);
        const auto session = ref.read(magicLinkSessionProvider);
        auto asking = withAutoRefresh(session, [client, invoiceId](QString token) { return client->getInvoiceViewUrl(token, invoiceId); });
        co_return co_await std::move(asking);
    };
}};

}  // namespace ostrel::vpn
