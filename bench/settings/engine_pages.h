#pragma once

// The settings pages over a VPN engine of test doubles, for the page benchmarks of what the
// engine keeps on this device; one for the run, as the Ostrel.Settings singleton serves one
// engine.

#include "features/settings/presentation/settings_screens.h"
#include "features/vpn/application/vpn_engine_providers.h"

#include <vpn_engine_doubles.h>

#include <memory>
#include <vector>

namespace ostrel::pagebench {

struct EnginePages {
    std::shared_ptr<vpn::V2rayEngine> engine = std::make_shared<vpn::V2rayEngine>(vpn::V2rayEngine::Dependencies{
        std::make_shared<ostrel::testing::ScriptedTunnelBridge>(), std::make_shared<ostrel::testing::FakeEngineClock>(), nullptr, {}});
    core::ProviderContainer container;
    settings::SettingsScreens screens{container, settings::SettingsNavigation{}};

    // `more`: the benchmark's own overrides.
    explicit EnginePages(std::vector<core::Override> more = {}) : container(withEngine(engine, std::move(more)))
    {
        settings::registerSettingsQmlTypes(&screens);
    }

private:
    static std::vector<core::Override> withEngine(const std::shared_ptr<vpn::V2rayEngine> &engine, std::vector<core::Override> more)
    {
        more.push_back(vpn::v2rayEngineProvider.overrideWithValue(engine));
        return more;
    }
};

}  // namespace ostrel::pagebench
