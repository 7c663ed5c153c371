/*
 * Returns the VPN to its defaults through a list of replaceable steps. The stored rule is
 * overwritten first and reloaded last, so the reload finds the defaults already in place.
 */
#include "features/settings/application/vpn_reset.h"

#include "core/platform/platform_providers.h"
#include "features/vpn/application/active_vpn_selection_providers.h"
#include "features/vpn/application/auto_connect.h"
#include "features/vpn/application/vpn_engine_providers.h"
#include "features/vpn/domain/auto_connect_settings.h"
#include "vpn_errors.h"

namespace ostrel::settings {

VpnResetSteps VpnResetSteps::of(core::ProviderContainer &container)
{
    // The steps keep a bare pointer, so the container must outlive them and any reset still
    // running.
    core::ProviderContainer *held = &container;
    VpnResetSteps steps;
    steps.writeAutoConnectDefaults = [held] {
        auto prefs = held->read(platform::sharedPreferencesProvider);
        return prefs->setString(vpn::kAutoConnectKey, vpn::AutoConnectSettings{}.encode()).ok();
    };
    steps.resetEngine = [held]() -> QCoro::Task<> {
        // The local handle keeps the engine alive while its reset is awaited.
        auto engine = held->read(vpn::v2rayEngineProvider);
        co_await engine->resetVpn();
    };
    steps.clearSelection = [held]() -> QCoro::Task<> {
        auto clearing = vpn::clearActiveVpnSelection(*held);
        co_await std::move(clearing);
    };
    steps.clearChoices = [held] {
        held->notifier(vpn::activeServiceProvider)->set(std::nullopt);
        held->notifier(vpn::activeDevServerProvider)->set(std::nullopt);
        held->notifier(vpn::activeSublinkServerProvider)->set(std::nullopt);
    };
    steps.reloadAutoConnect = [held] { held->invalidate(vpn::autoConnectProvider); };
    return steps;
}

// Taken by value: a suspended step still reads its capture from the function object, which must
// therefore live in this frame until the reset ends.
QCoro::Task<> resetVpnData(VpnResetSteps steps)
{
    if (!steps.writeAutoConnectDefaults())
        throw vpn::StateError(QStringLiteral("Could not disable automatic VPN"));
    co_await steps.resetEngine();
    co_await steps.clearSelection();
    steps.clearChoices();
    steps.reloadAutoConnect();
}

}  // namespace ostrel::settings
