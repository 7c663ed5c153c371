#pragma once

#include "core/providers/providers.h"
#include "features/vpn/data/wireguard_keys.h"
#include "features/vpn/domain/wireguard_link.h"

#include <models/vpn_models.h>

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <variant>

namespace ostrel::vpn {

// No account to pair for: nobody is signed in.
class WireguardNotSignedIn : public std::runtime_error {
public:
    WireguardNotSignedIn() : std::runtime_error("WireguardNotSignedIn") {}
};

// Pairs this device's WireGuard key with the account's own servers through the back end and
// turns the pairings into links. A stored choice carries the placeholder; only the link
// dialled at connect time carries the private key. A failing back end (5xx, transport,
// time-out) falls back to the cached pairing; a 404 drops it.
class WireguardPairingService : public std::enable_shared_from_this<WireguardPairingService> {
public:
    using AccountId = std::function<std::optional<QString>()>;
    using PairRemote = std::function<QCoro::Task<api::WireguardPairing>(QString nodeId, QString publicKey)>;

    WireguardPairingService(std::shared_ptr<WireguardDeviceKeyStore> keys, std::shared_ptr<WireguardPairingCache> cache,
                            AccountId accountId, PairRemote pairRemote)
        : keys_(std::move(keys)), cache_(std::move(cache)), accountId_(std::move(accountId)), pairRemote_(std::move(pairRemote))
    {
    }

    // WireguardNotSignedIn, the back end's and transport errors, core::TimeoutError, storage
    // errors; OstrelTransportException "incomplete WireGuard pairing" without a cached one.
    QCoro::Task<api::WireguardPairing> pair(QString nodeId);
    // The link to store for the server: paired, with the placeholder as key.
    QCoro::Task<QString> selectionUri(QString nodeId, std::optional<QString> label);
    // A stored own-server link paired afresh and carrying the private key; any other link as it is.
    QCoro::Task<QString> resolveDialUri(QString link);
    // The key record, then the cached pairings.
    QCoro::Task<> wipe();

private:
    QString requireAccount() const;

    std::shared_ptr<WireguardDeviceKeyStore> keys_;
    std::shared_ptr<WireguardPairingCache> cache_;
    AccountId accountId_;
    PairRemote pairRemote_;
};

inline constexpr std::chrono::seconds kPairingSummaryWait{5};
inline constexpr std::chrono::seconds kPairingRequestLimit{10};

// The key store on the secure store, with OpenSSL's X25519.
extern const core::Provider<std::shared_ptr<WireguardDeviceKeyStore>> wireguardDeviceKeyStoreProvider;

// What the pairing waits for before it asks the back end: the account's devices summary, so
// that this device is registered first. The VPN area does not see the account's providers:
// start-up overrides this with the wait for the summary. Its default waits for nothing.
using WireguardDevicesSummaryWait = std::function<QCoro::Task<>()>;
extern const core::Provider<WireguardDevicesSummaryWait> wireguardDevicesSummaryWaitProvider;

// The back-end half of a pairing: the devices-summary wait (at most 5 s, whatever it gives),
// then POST /vpn/wireguard/peers as the signed-in user, given up after 10 s (TimeoutError).
QCoro::Task<api::WireguardPairing> pairWireguardRemote(core::Ref ref, QString nodeId, QString publicKey);

// The service, on the key store, the preferences and the session's user id read when needed.
extern const core::Provider<std::shared_ptr<WireguardPairingService>> wireguardPairingServiceProvider;

// Kept alive by the app root: on a sign-out the engine disconnects ("signed_out"), then the
// key and pairings are wiped; failures are ignored.
extern const core::Provider<std::monostate> wireguardSignOutWipeProvider;

}  // namespace ostrel::vpn
