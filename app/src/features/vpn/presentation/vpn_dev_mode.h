#pragma once

#include "core/providers/providers.h"

namespace ostrel::vpn {

// Developer mode as the screens see it: off until start-up hands in the stored override
// (bootstrap overrides it from OstrelDevConfig); the settings set it when it is switched.
extern const core::StateProvider<bool> devModeProvider;

}  // namespace ostrel::vpn
