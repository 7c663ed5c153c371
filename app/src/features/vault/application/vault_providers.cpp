/*
 * Wires the vault's shared state together, so that a change of session, user or key reaches
 * whatever was built from it. The repository follows the session, while the key and the pending
 * recovery code start empty again for each new user id. The entries follow sign-in, repository and
 * key together. The repository gets its token, user id and key as functions, which look up the
 * current value at each call.
 */
#include "features/vault/application/vault_providers.h"

#include "features/auth/application/magic_link_providers.h"

namespace ostrel::vault {

namespace {

VaultSources sessionSources(const std::shared_ptr<auth::MagicLinkSession> &session, core::Ref ref)
{
    // Weak, so a repository still in use does not prolong the session; once the session is gone
    // the functions below throw as if signed out.
    std::weak_ptr<auth::MagicLinkSession> weak = session;
    VaultSources sources;
    sources.accessToken = [weak] {
        const auto current = weak.lock();
        if (!current || !current->bundle())
            throw VaultStateError("vault API called while signed out");
        return current->bundle()->tokens.accessToken;
    };
    sources.userId = [weak] {
        const auto current = weak.lock();
        if (!current || !current->bundle())
            throw VaultStateError("vault crypto needs a signed-in user");
        return current->bundle()->userId;
    };
    // Read at call time and not watched: a lock does not rebuild the repository, yet a running
    // load sees the key disappear. After the ref is unmounted the answer is null, which the
    // repository treats as locked.
    sources.key = [ref] { return ref.mounted() ? ref.read(vaultKeyProvider) : nullptr; };
    return sources;
}

}  // namespace

const core::Provider<std::shared_ptr<const VaultCrypto>> vaultCryptoProvider{
    "vaultCryptoProvider", [](core::Ref &) { return std::make_shared<const VaultCrypto>(); }};

const core::Provider<std::shared_ptr<VaultRepository>> vaultRepositoryProvider{
    "vaultRepositoryProvider", [](core::Ref &ref) {
        const auto session = ref.watch(auth::magicLinkSessionProvider);
        return std::make_shared<VaultRepository>(ref.read(vaultClientProvider), ref.read(vaultCryptoProvider),
                                                 sessionSources(session, ref));
    }};

const core::StateProvider<VaultKeyRef> vaultKeyProvider{"vaultKeyProvider", [](core::Ref &ref) -> VaultKeyRef {
                                                            // The id itself is not used; watching it runs this
                                                            // builder again, and the null it returns is what
                                                            // drops the key.
                                                            ref.watch(auth::magicLinkUserIdProvider);
                                                            return nullptr;
                                                        }};

const core::AsyncProvider<api::VaultProfileState> vaultProfileProvider{
    "vaultProfileProvider", [](core::Ref &ref) -> QCoro::Task<api::VaultProfileState> {
        ref.watch(auth::magicLinkUserIdProvider);
        const auto repository = ref.watch(vaultRepositoryProvider);
        co_return co_await repository->profile();
    }};

const core::AsyncProvider<VaultContents> vaultItemsProvider{
    "vaultItemsProvider", [](core::Ref &ref) -> QCoro::Task<VaultContents> {
        const bool signedIn = ref.watch(auth::magicLinkSignedInProvider);
        const auto repository = ref.watch(vaultRepositoryProvider);
        // All three watches come before the early return, so an empty result still reloads on a
        // later sign-in or unlock.
        const VaultKeyRef key = ref.watch(vaultKeyProvider);
        if (!signedIn || !key)
            co_return VaultContents{};
        co_return co_await repository->load();
    }};

const core::Provider<OpenUrl> vaultOpenUrlProvider{"vaultOpenUrlProvider",
                                                   [](core::Ref &) { return platform::systemOpenUrl(); }};

const core::StateProvider<std::optional<PendingRecoveryCode>> vaultPendingRecoveryProvider{
    "vaultPendingRecoveryProvider", [](core::Ref &ref) -> std::optional<PendingRecoveryCode> {
        ref.watch(auth::magicLinkUserIdProvider);
        return std::nullopt;
    }};

const core::Provider<std::shared_ptr<VaultNewEntryKept>> vaultNewEntryKeptProvider{
    "vaultNewEntryKeptProvider", [](core::Ref &ref) {
        ref.watch(vaultKeyProvider);
        auto kept = std::make_shared<VaultNewEntryKept>();
        // A page still open holds it too: empty it rather than wait for the page to go.
        ref.onDispose([kept] { *kept = {}; });
        return kept;
    }};

}  // namespace ostrel::vault
