/*
 * Turns the signed-in user's own servers into WireGuard links by way of the back end. Both link
 * builders go through pair(), which loads the device key, asks the injected remote call and keeps
 * the answer in the cache it later falls back on. The providers at the end supply that call, the
 * key store and the account id, and a listener wipes the keys and pairings on sign-out. Each
 * service coroutine holds a shared pointer to the service while suspended, so the service must be
 * owned by a shared_ptr.
 */
#include "features/vpn/application/wireguard_pairing.h"

#include "api/api_client_providers.h"
#include "core/async/with_timeout.h"
#include "core/platform/platform_providers.h"
#include "features/auth/application/magic_link_providers.h"
#include "features/auth/application/with_auto_refresh.h"
#include "features/vpn/application/vpn_account_providers.h"
#include "features/vpn/application/vpn_engine_providers.h"

#include <exceptions.h>
#include <vpn_client.h>

#include <QDebug>

namespace ostrel::vpn {

QString WireguardPairingService::requireAccount() const
{
    // An unset callback, no user id and an empty user id all count as signed out, so no key or
    // pairing is ever filed under an empty account.
    const std::optional<QString> account = accountId_ ? accountId_() : std::nullopt;
    if (!account || account->isEmpty())
        throw WireguardNotSignedIn();
    return *account;
}

QCoro::Task<api::WireguardPairing> WireguardPairingService::pair(QString nodeId)
{
    auto self = shared_from_this();
    // The account is fixed before the first suspension. If the session changes while the request
    // runs, the answer is still filed under the account it was asked for.
    const QString account = requireAccount();
    QCoro::Task<WireguardDeviceKeyPair> loading = keys_->loadOrCreate(account);
    const WireguardDeviceKeyPair keys = co_await std::move(loading);

    std::exception_ptr failure;
    try {
        QCoro::Task<api::WireguardPairing> asking = pairRemote_(nodeId, keys.publicKey);
        api::WireguardPairing pairing = co_await std::move(asking);
        // Thrown as a transport error on purpose: the handler for that type below then answers
        // with the cached pairing, and an incomplete one never reaches the cache.
        if (!pairing.isComplete())
            throw api::OstrelTransportException(QStringLiteral("incomplete WireGuard pairing"));
        cache_->put(account, nodeId, pairing);
        co_return pairing;
    } catch (...) {
        failure = std::current_exception();
    }

    // A back end that is down keeps a cached pairing usable; one that no longer knows the
    // pairing drops it.
    const auto cachedOr = [&]() -> api::WireguardPairing {
        // With nothing cached the caller gets the back end's original error, not one about the
        // cache.
        if (std::optional<api::WireguardPairing> cached = cache_->get(account, nodeId))
            return *cached;
        std::rethrow_exception(failure);
    };
    try {
        std::rethrow_exception(failure);
    } catch (const api::OstrelApiException &e) {
        // A 503 with a cached pairing returns that pairing. A 401 or 403 goes to the caller and
        // leaves the cache as it was.
        if (e.status() >= 500)
            co_return cachedOr();
        if (e.status() == 404) {
            // A failing removal must not hide the 404. Once the inner handler has ended, the bare
            // throw below again means the back end's exception.
            try {
                cache_->remove(account, nodeId);
            } catch (...) {
            }
        }
        throw;
    } catch (const api::OstrelTransportException &) {
        co_return cachedOr();
    } catch (const core::TimeoutError &) {
        co_return cachedOr();
    }
}

QCoro::Task<QString> WireguardPairingService::selectionUri(QString nodeId, std::optional<QString> label)
{
    auto self = shared_from_this();
    QCoro::Task<api::WireguardPairing> pairing = pair(nodeId);
    const api::WireguardPairing paired = co_await std::move(pairing);
    co_return byoWireguardUri(kWireguardDeviceKeyPlaceholder, label, nodeId, paired);
}

QCoro::Task<QString> WireguardPairingService::resolveDialUri(QString link)
{
    auto self = shared_from_this();
    const std::optional<QString> nodeId = byoNodeIdOfStoredWireguardUri(link);
    // Other links return here before the account is looked up, so they also work with nobody
    // signed in.
    if (!nodeId)
        co_return link;
    QCoro::Task<api::WireguardPairing> pairing = pair(*nodeId);
    const api::WireguardPairing paired = co_await std::move(pairing);
    // The account is looked up again after the pairing, so a sign-out in the meantime ends in
    // WireguardNotSignedIn instead of a link with a key.
    QCoro::Task<WireguardDeviceKeyPair> loading = keys_->loadOrCreate(requireAccount());
    const WireguardDeviceKeyPair keys = co_await std::move(loading);
    co_return byoWireguardUri(keys.privateKey, wireguardLinkLabel(link), *nodeId, paired);
}

QCoro::Task<> WireguardPairingService::wipe()
{
    auto self = shared_from_this();
    // The key's removal is in effect once asked for; the pairings go while its disk write runs.
    QCoro::Task<> wiping = keys_->wipe();
    // QCoro tasks run at once up to their first suspension, so the key store has already begun its
    // wipe here. Awaiting it before this line would leave the pairings in place until the disk
    // write ended.
    cache_->clear();
    co_await std::move(wiping);
}

const core::Provider<std::shared_ptr<WireguardDeviceKeyStore>> wireguardDeviceKeyStoreProvider{
    "wireguardDeviceKeyStoreProvider", [](core::Ref &ref) {
        return std::make_shared<WireguardDeviceKeyStore>(
            std::make_shared<SecureWireguardKeyStorage>(ref.watch(platform::secureStoreProvider)));
    }};

const core::Provider<WireguardDevicesSummaryWait> wireguardDevicesSummaryWaitProvider{
    "wireguardDevicesSummaryWaitProvider",
    [](core::Ref &) -> WireguardDevicesSummaryWait { return []() -> QCoro::Task<> { co_return; }; }};

QCoro::Task<api::WireguardPairing> pairWireguardRemote(core::Ref ref, QString nodeId, QString publicKey)
{
    // This wait has its own limit, outside that of the request: a summary that uses up its 5 s
    // still leaves the request its full 10 s, about 15 s in all.
    try {
        const WireguardDevicesSummaryWait wait = ref.read(wireguardDevicesSummaryWaitProvider);
        QCoro::Task<> waiting = wait();
        co_await core::withTimeout(std::move(waiting), kPairingSummaryWait);
    } catch (...) {
        // The summary only registers this device first; the pairing goes on without it.
    }
    const auto client = ref.read(app::vpnClientProvider);
    auto sending = auth::withAutoRefresh(ref, [client, nodeId, publicKey](QString token) {
        return client->pairWireguardByo(token, nodeId, publicKey);
    });
    // The limit covers everything withAutoRefresh does, not each attempt apart. pair() treats the
    // resulting TimeoutError like a back end that is down.
    co_return co_await core::withTimeoutOrThrow(std::move(sending), kPairingRequestLimit);
}

const core::Provider<std::shared_ptr<WireguardPairingService>> wireguardPairingServiceProvider{
    "wireguardPairingServiceProvider", [](core::Ref &ref) {
        auto keys = ref.watch(wireguardDeviceKeyStoreProvider);
        auto cache = std::make_shared<WireguardPairingCache>(vpnPreferencesOrNone(ref));
        // The session is read on each call, so a service built before sign-in sees the user who
        // signs in later.
        auto accountId = [ref]() -> std::optional<QString> { return ref.read(auth::magicLinkSessionProvider)->userId(); };
        auto pairRemote = [ref](QString nodeId, QString publicKey) {
            return pairWireguardRemote(ref, std::move(nodeId), std::move(publicKey));
        };
        return std::make_shared<WireguardPairingService>(std::move(keys), std::move(cache), std::move(accountId),
                                                         std::move(pairRemote));
    }};

const core::Provider<std::monostate> wireguardSignOutWipeProvider{"wireguardSignOutWipeProvider", [](core::Ref &ref) {
    ref.listen(auth::magicLinkSignedInProvider, [ref](const std::optional<bool> &before, bool signedIn) {
        // Only a change from true to false passes. A first value of false arrives with an empty
        // `before` and wipes nothing.
        if (before != true || signedIn)
            return;
        // The scope is a parameter, not a capture: a coroutine copies its parameters into its
        // frame, whereas this closure is gone after the call while the body may still be
        // suspended. Nobody awaits the returned task, so each step handles its own exceptions and
        // the next one still runs.
        [](core::Ref scope) -> QCoro::Task<> {
            // The key leaves the store before the tunnel is stopped: the app may quit right away.
            std::optional<QCoro::Task<>> wiping;
            try {
                wiping.emplace(scope.read(wireguardPairingServiceProvider)->wipe());
            } catch (const std::exception &e) {
                qDebug().noquote() << QStringLiteral("[vpn] WireGuard wipe failed: ") + QString::fromUtf8(e.what());
            } catch (...) {
            }
            try {
                auto engine = scope.read(v2rayEngineProvider);
                QCoro::Task<> stopping = engine->disconnect(QStringLiteral("signed_out"));
                co_await std::move(stopping);
            } catch (...) {
            }
            try {
                // Empty when the service could not be read; there is then nothing to wait for.
                if (wiping)
                    co_await std::move(*wiping);
            } catch (...) {
                // The key's removal swallows its own failures; the pairings are already gone.
            }
        }(ref);
    });
    return std::monostate{};
}};

}  // namespace ostrel::vpn
