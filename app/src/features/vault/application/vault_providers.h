#pragma once

#include "api/api_client_providers.h"
#include "core/platform/external_apps.h"
#include "core/providers/providers.h"
#include "features/vault/data/vault_crypto.h"
#include "features/vault/data/vault_repository.h"
#include "features/vault/domain/vault_entry.h"

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace ostrel::vault {

// The vault's shared state. The key exists only in memory, from an unlock until the lock
// button or a change of the signed-in user; everything else lives on the back end.

// The client, from start-up.
using app::vaultClientProvider;

// The one constant cryptography of the app.
extern const core::Provider<std::shared_ptr<const VaultCrypto>> vaultCryptoProvider;

// Over the client, the crypto and the session; rebuilt on every sign-in, token refresh and sign-out.
extern const core::Provider<std::shared_ptr<VaultRepository>> vaultRepositoryProvider;

// The vault key, null while locked; dropped when the signed-in user's id changes.
extern const core::StateProvider<VaultKeyRef> vaultKeyProvider;

// The key profile and the server's minimum count; again when the user or the repository changes.
extern const core::AsyncProvider<api::VaultProfileState> vaultProfileProvider;

// The decrypted entries; empty without a call while signed out or locked.
extern const core::AsyncProvider<VaultContents> vaultItemsProvider;

// Opens a web address in the system browser and answers whether that worked.
using platform::OpenUrl;
extern const core::Provider<OpenUrl> vaultOpenUrlProvider;

// A vault just created whose recovery code the user has not yet confirmed: kept for the run,
// so that leaving the screen does not lose the code; dropped on "I've saved it" or when the
// signed-in user changes.
struct PendingRecoveryCode {
    QString code;
    VaultKeyRef key;

    friend bool operator==(const PendingRecoveryCode &, const PendingRecoveryCode &) = default;
};
extern const core::StateProvider<std::optional<PendingRecoveryCode>> vaultPendingRecoveryProvider;

// A new entry begun and not saved: kept in memory for the run so that leaving the page loses
// nothing. It holds secrets, so it is never written anywhere and goes with the key: on a lock,
// an unlock and a change of the signed-in user; a save empties it.
struct VaultNewEntryKept {
    QString website;
    QString username;
    QString password;
    QString generated;
};
extern const core::Provider<std::shared_ptr<VaultNewEntryKept>> vaultNewEntryKeptProvider;

}  // namespace ostrel::vault
