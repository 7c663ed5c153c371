/*
 * Keeps the signed-in user's profile and its deletion status available to the settings pages. A
 * load goes to the back end first and falls back to the stored copy; heldProfile then decides
 * whether the result may be shown for the current user, and accountDeletionProvider reads the
 * deletion through it. The two deletion actions are handed out as functions, so reading their
 * providers starts no request. In both, an error before the back end's acceptance reaches the
 * caller, while the captured follow-up failures are logged.
 */
#include "features/settings/application/profile_providers.h"

#include "core/async/detail/outcome.h"
#include "core/platform/platform_providers.h"
#include "features/auth/application/magic_link_providers.h"
#include "features/auth/application/with_auto_refresh.h"
#include "features/network/application/usage_day_history.h"
#include "ui/ostrel/widgets/friendly_error.h"

#include <QDebug>

namespace ostrel::settings {

namespace {

void logFailure(const char *what, const std::exception_ptr &error)
{
    qWarning().noquote() << "[profile]" << what << "failed:" << ui::errorTextForm(error);
}

QCoro::Task<api::Profile> loadProfile(core::Ref ref)
{
    // The session, client and cache are watched ahead of the first await, so the dependencies are
    // registered before the load can suspend.
    const auto session = ref.watch(auth::magicLinkSessionProvider);
    const auth::BundleRef bundle = session->bundle();
    if (!bundle)
        throw auth::SessionStateError("profile requested while signed out");
    const auto client = ref.watch(profileClientProvider);
    const auto cache = ref.watch(profileCacheStoreProvider);
    // The id is copied once, so the copy is written and looked up under the user this load began
    // for, even if the session moves on meanwhile.
    const QString userId = bundle->userId;

    QCoro::Task<api::Profile> fetching =
        auth::withAutoRefresh(session, [client](QString token) { return client->getProfile(std::move(token)); });
    // The failure is captured as a value because the fallback below has to await, which a catch
    // block does not allow.
    core::detail::Outcome<api::Profile> fetched = co_await core::detail::captureOutcome(std::move(fetching));
    if (!fetched.error) {
        api::Profile profile = fetched.take();
        QCoro::Task<> storing = cache->replace(profile, userId);
        const auto stored = co_await core::detail::captureOutcome(std::move(storing));
        // The fresh profile wins over an older copy even when it could not be kept.
        if (stored.error)
            logFailure("keeping the profile copy", stored.error);
        co_return profile;
    }

    // Tried after any kind of fetch failure. Without a copy the fetch's own error is thrown, not
    // one about the cache.
    QCoro::Task<std::optional<api::Profile>> loading = cache->load(userId);
    std::optional<api::Profile> copy = co_await std::move(loading);
    if (!copy)
        std::rethrow_exception(fetched.error);
    co_return *std::move(copy);
}

QCoro::Task<std::optional<api::AccountDeletion>> requestDeletion(core::Ref ref)
{
    const auto session = ref.read(auth::magicLinkSessionProvider);
    // Taken before the request, so the copy removed afterwards belongs to the user who asked,
    // whatever the session holds by then.
    const std::optional<QString> userId = session->userId();
    const auto client = ref.read(profileClientProvider);
    QCoro::Task<std::optional<api::AccountDeletion>> requesting =
        auth::withAutoRefresh(session, [client](QString token) { return client->requestDeletion(std::move(token)); });
    // A refusal throws out of here, and the local data stays untouched.
    std::optional<api::AccountDeletion> deletion = co_await std::move(requesting);

    // Accepted: nothing that follows may make the caller ask again.
    QCoro::Task<> clearing = network::clearUsageDayHistory(ref);
    const auto cleared = co_await core::detail::captureOutcome(std::move(clearing));
    if (cleared.error)
        logFailure("clearing the usage-day history", cleared.error);
    // The cache key is built from the user id, so without one there is no copy to remove.
    if (userId) {
        QCoro::Task<> removing = ref.read(profileCacheStoreProvider)->remove(*userId);
        const auto removed = co_await core::detail::captureOutcome(std::move(removing));
        if (removed.error)
            logFailure("removing the profile copy", removed.error);
    }
    co_return deletion;
}

QCoro::Task<> cancelDeletion(core::Ref ref)
{
    const auto client = ref.read(profileClientProvider);
    QCoro::Task<std::optional<api::AccountDeletion>> cancelling =
        auth::withAutoRefresh(ref, [client](QString token) { return client->cancelDeletion(std::move(token)); });
    // An error leaves here before the profile is invalidated, so the held profile and its pending
    // deletion stay as they were.
    co_await std::move(cancelling);

    // Cancelled on the back end: a reload that fails changes nothing of that.
    ref.invalidate(profileProvider);
    // Waiting for the reload means that accountDeletionProvider can read its outcome by the time
    // the caller's task ends.
    try {
        auto reloading = ref.settled(profileProvider);
        co_await std::move(reloading);
    } catch (...) {
        logFailure("reloading the profile after the cancel", std::current_exception());
    }
}

}  // namespace

const core::Provider<std::shared_ptr<ProfileCacheStore>> profileCacheStoreProvider{
    "profileCacheStoreProvider", [](core::Ref &ref) -> std::shared_ptr<ProfileCacheStore> {
        return std::make_shared<SecureProfileCacheStore>(ref.watch(platform::secureStoreProvider));
    }};

const core::AsyncProvider<api::Profile> profileProvider{"profileProvider",
                                                        [](core::Ref &ref) { return loadProfile(ref); }};

std::optional<api::Profile> heldProfile(const core::AsyncValue<api::Profile> &value, const std::optional<QString> &userId)
{
    const api::Profile *profile = value.valueOrNull();
    // The error is checked separately, so a value still carried beside an error does not count.
    // With user "u2", a profile with id "u1" gives none, while one with an empty id is accepted
    // because there is nothing to compare.
    if (!userId || value.hasError() || !profile)
        return std::nullopt;
    // While another user's profile loads, the previous user's must not count.
    if (!profile->id.isEmpty() && profile->id != *userId)
        return std::nullopt;
    return *profile;
}

const core::Provider<std::optional<api::AccountDeletion>> accountDeletionProvider{
    "accountDeletionProvider", [](core::Ref &ref) -> std::optional<api::AccountDeletion> {
        const auto session = ref.watch(auth::magicLinkSessionProvider);
        if (!session->isSignedIn())
            return std::nullopt;
        // During a reload the previous profile still counts, so a pending deletion does not
        // flicker away.
        const std::optional<api::Profile> profile = heldProfile(ref.watch(profileProvider), session->userId());
        return profile ? profile->deletion : std::nullopt;
    }};

// The function holds its own copy of ref, so it can be called after this builder has returned.
const core::Provider<RequestAccountDeletion> requestAccountDeletionProvider{
    "requestAccountDeletionProvider",
    [](core::Ref &ref) -> RequestAccountDeletion { return [ref] { return requestDeletion(ref); }; }};

const core::Provider<CancelAccountDeletion> cancelAccountDeletionProvider{
    "cancelAccountDeletionProvider", [](core::Ref &ref) -> CancelAccountDeletion { return [ref] { return cancelDeletion(ref); }; }};

}  // namespace ostrel::settings
