#pragma once

#include "core/providers/providers.h"
#include "features/auth/application/device_fingerprint.h"
#include "features/auth/data/auth_storage.h"

#include <auth_client.h>
#include <models/user.h>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace ostrel::auth {

// The user of a restored older session.
struct AuthState {
    api::User user;
};

// The older kind of session: a refresh token, a session id and a server-side device id in the
// secure store, exchanged at every start for an access token (kept only in memory) and the
// user. Nothing creates such a session any more; it lives on where the entries are stored.
class AuthRepository : public std::enable_shared_from_this<AuthRepository> {
public:
    AuthRepository(std::shared_ptr<api::AuthClient> client, std::shared_ptr<AuthStorage> storage);

    // The restored user, or none: a refused refresh or user request deletes the entries, a
    // transport failure keeps them for the next start, anything else deletes them.
    QCoro::Task<std::optional<AuthState>> tryRestore();
    // Revokes the access token when one is held (back-end and transport failures ignored),
    // then forgets it and deletes the entries.
    QCoro::Task<> logout();

    const std::optional<QString> &accessToken() const { return m_accessToken; }

private:
    std::shared_ptr<api::AuthClient> m_client;
    std::shared_ptr<AuthStorage> m_storage;
    std::optional<QString> m_accessToken;
};

// The older session's state: loading while it restores at start (at most the restore limit),
// then the restored user or none.
class AuthController : public core::AsyncNotifier<std::optional<AuthState>> {
public:
    static constexpr std::chrono::milliseconds kRestoreLimit = std::chrono::seconds(10);

    explicit AuthController(std::chrono::milliseconds restoreLimit = kRestoreLimit) : m_restoreLimit(restoreLimit) {}

    // Ends the older session: the repository's logout (whose unexpected failures pass on),
    // the wipe of the WireGuard pairing (failures ignored), then none.
    QCoro::Task<> logout();

protected:
    QCoro::Task<std::optional<AuthState>> load(core::Ref ref) override;

private:
    std::chrono::milliseconds m_restoreLimit;
};

// The older sign-in client; start-up overrides it with a client over the shared HTTP client,
// the API base and 30 s per call.
inline const auto authClientProvider =
    core::Provider<std::shared_ptr<api::AuthClient>>::overrideOnly("authClientProvider");

inline const core::Provider<std::shared_ptr<AuthRepository>> authRepositoryProvider{
    "authRepositoryProvider", [](core::Ref &ref) {
        return std::make_shared<AuthRepository>(ref.watch(authClientProvider), ref.watch(authStorageProvider));
    }};

inline const core::NotifierProvider<AuthController> authControllerProvider{"authControllerProvider"};

// Deletes the device's WireGuard key and cached pairings; the VPN area provides it at start-up.
// Without it the older session's logout skips the wipe, as it skips a failing one.
using WireguardPairingWipe = std::function<QCoro::Task<>()>;
inline const auto wireguardPairingWipeProvider =
    core::Provider<WireguardPairingWipe>::overrideOnly("wireguardPairingWipeProvider");

}  // namespace ostrel::auth
