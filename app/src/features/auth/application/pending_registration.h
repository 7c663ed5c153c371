#pragma once

#include "core/providers/providers.h"

#include <models/magic_link_models.h>

#include <optional>

namespace ostrel::auth {

// The registration the server asked for when an unknown address verified its link: set by the
// verification, cleared by a completed registration and by leaving the registration screen.
inline const core::StateProvider<std::optional<api::PendingRegistration>> pendingRegistrationProvider{
    "pendingRegistrationProvider", [](core::Ref &) { return std::optional<api::PendingRegistration>{}; }};

}  // namespace ostrel::auth
