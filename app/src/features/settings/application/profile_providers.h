#pragma once

#include "api/api_client_providers.h"
#include "core/providers/providers.h"
#include "features/settings/data/profile_cache_store.h"

#include <models/profile_models.h>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace ostrel::settings {

using app::profileClientProvider;

// The per-account profile copies; by default in the app's secure store.
extern const core::Provider<std::shared_ptr<ProfileCacheStore>> profileCacheStoreProvider;

// The signed-in user's profile, loaded again whenever the session changes (sign-in, sign-out,
// token refresh). Each load is written through to the user's copy; when the back end cannot
// be reached or fails, that user's copy stands in, and only without one does the error show.
// Signed out it fails with a SessionStateError.
extern const core::AsyncProvider<api::Profile> profileProvider;

// The profile that profileProvider holds for the signed-in user: during a reload the
// previous one, none after a failed load, while signed out or while it belongs to another user.
std::optional<api::Profile> heldProfile(const core::AsyncValue<api::Profile> &value, const std::optional<QString> &userId);

// The pending deletion of the held profile; none while signed out or when nothing is held (a
// profile served from the copy never carries one).
extern const core::Provider<std::optional<api::AccountDeletion>> accountDeletionProvider;

using RequestAccountDeletion = std::function<QCoro::Task<std::optional<api::AccountDeletion>>()>;
using CancelAccountDeletion = std::function<QCoro::Task<>()>;

// Asks the back end to schedule the deletion. Once it has accepted, the usage-day history and
// the user's profile copy are wiped, and failures of those are only logged: the deletion
// stands and is returned. The profile is not reloaded here.
extern const core::Provider<RequestAccountDeletion> requestAccountDeletionProvider;

// Cancels the deletion, then reloads the profile and waits for it. Once the back end has
// accepted the cancel, a failing reload is only logged.
extern const core::Provider<CancelAccountDeletion> cancelAccountDeletionProvider;

}  // namespace ostrel::settings
