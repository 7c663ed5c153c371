#pragma once

#include "core/providers/providers.h"
#include "features/auth/application/magic_link_session.h"

#include <api_host_resolver.h>
#include <magic_link_auth_client.h>

#include <memory>
#include <optional>

namespace ostrel::auth {

// The sign-in client, kept for the whole run, on a retrying HTTP client of its own over the
// shared API host list. It has no default: start-up overrides it with
// magicLinkClientOverride(apiHostResolverProvider).
inline const auto magicLinkClientProvider =
    core::Provider<std::shared_ptr<api::MagicLinkAuthClient>>::overrideOnly("magicLinkClientProvider");

// The override of magicLinkClientProvider: the client on the web origin, whose requests go to
// the current host of `resolverProvider` (20 s for an answer's head per attempt, then the
// next host), 45 s per call. The HTTP client is closed when the provider goes.
core::Override magicLinkClientOverride(const core::Provider<std::shared_ptr<api::ApiHostResolver>> &resolverProvider);

// The one signed-in session, kept for the whole run; watchers rebuild on every sign-in (a
// token refresh included) and sign-out. Its default is signed out, on the secure store of
// secureStoreProvider and the client of magicLinkClientProvider; start-up overrides it with
// magicLinkSessionOverride.
extern const core::Provider<std::shared_ptr<MagicLinkSession>> magicLinkSessionProvider;

// Start-up's session: the bundle restored before the app ran, the forced-sign-out recorder,
// and, when a bundle was restored, the freshness probe started as the session is built.
core::Override magicLinkSessionOverride(std::optional<MobileAuthBundle> restored,
                                        MagicLinkSession::Options options = {});

// Whether a bundle is held; watchers hear only when that changes.
inline const core::Provider<bool> magicLinkSignedInProvider{
    "magicLinkSignedInProvider", [](core::Ref &ref) { return ref.watch(magicLinkSessionProvider)->isSignedIn(); }};

// The signed-in user's id, none when signed out; watchers hear only when it changes.
inline const core::Provider<std::optional<QString>> magicLinkUserIdProvider{
    "magicLinkUserIdProvider", [](core::Ref &ref) { return ref.watch(magicLinkSessionProvider)->userId(); }};

// The session's stamp (user id and generation); watchers hear only when it changes: on a
// sign-in, a sign-out or another user, not on a token refresh.
inline const core::Provider<SessionStamp> magicLinkStampProvider{
    "magicLinkStampProvider", [](core::Ref &ref) { return ref.watch(magicLinkSessionProvider)->stamp(); }};

}  // namespace ostrel::auth
