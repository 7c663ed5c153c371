#pragma once

#include "core/providers/providers.h"

#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace ostrel::app {

// Clears the previous account's offline snapshots (phone line, affiliate programme, eSIM)
// and their offline-since times when the signed-in user changes to another or signs out.
extern const core::Provider<std::monostate> offlineSnapshotSignOutProvider;

// Listens to every app-wide reactor the root keeps alive for the whole run, in order, with a
// listener that does nothing: the listen alone keeps each one and its reactions running.
std::vector<core::Subscription> keepAppWideReactorsAlive(core::ProviderContainer &container);

// The push registration at a magic-link sign-in: registers when the signed-in flag turns
// on (previous none or false, next true); a token refresh leaves it on and registers nothing.
void onMagicLinkSignInTransition(std::optional<bool> previous, bool next, const std::function<void()> &registerPush);

}  // namespace ostrel::app
