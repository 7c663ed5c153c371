#pragma once

#include "core/providers/providers.h"

#include <qcoro/qcorotask.h>

#include <functional>

namespace ostrel::settings {

// The steps of the VPN reset, in their order; of(container) gives the app's.
struct VpnResetSteps {
    // Stores the default auto-connect rule (off); false when the store refused.
    std::function<bool()> writeAutoConnectDefaults;
    // The engine's reset: disconnects and restores its defaults; may fail with its state errors.
    std::function<QCoro::Task<>()> resetEngine;
    // Forgets the remembered server selection.
    std::function<QCoro::Task<>()> clearSelection;
    // No chosen service, developer server or subscription server, in that order.
    std::function<void()> clearChoices;
    // The auto-connect rule loads again, from the defaults just stored.
    std::function<void()> reloadAutoConnect;

    static VpnResetSteps of(core::ProviderContainer &container);
};

// Automatic connection goes off before the engine is reset; the first failure ends the reset
// (StateError "Could not disable automatic VPN" when the rule cannot be stored) and what was
// done stays done.
QCoro::Task<> resetVpnData(VpnResetSteps steps);

}  // namespace ostrel::settings
