#pragma once

// The device a VPN page benchmark runs on: signed out, preferences of its own, a scripted
// tunnel on a fake clock, and the VPN screens registered once over the benchmark's container
// with a navigation that goes nowhere.

#include "features/vpn/application/vpn_engine_providers.h"
#include "features/vpn/presentation/vpn_screens.h"

#include <signed_out_device.h>
#include <vpn_engine_doubles.h>

#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace ostrel::vpn::bench {

struct VpnBenchDevice {
    QTemporaryDir prefsDir;
    std::shared_ptr<ostrel::testing::FakeEngineClock> clock = std::make_shared<ostrel::testing::FakeEngineClock>();
    std::shared_ptr<V2rayEngine> engine = std::make_shared<V2rayEngine>(
        V2rayEngine::Dependencies{std::make_shared<ostrel::testing::ScriptedTunnelBridge>(), clock, nullptr, {}});

    // Those of a signed-out device and of the tunnel, then the benchmark's own `more`.
    std::vector<core::Override> overrides(std::vector<core::Override> more) const
    {
        more.push_back(v2rayEngineProvider.overrideWithValue(engine));
        more.push_back(vpnEngineClockProvider.overrideWithValue(std::shared_ptr<EngineClock>(clock)));
        return pagebench::signedOutDevice(prefsDir, std::move(more));
    }
};

// The screens over `container`, registered for QML; the Ostrel.Vpn singleton serves one.
struct VpnBenchScreens {
    explicit VpnBenchScreens(core::ProviderContainer &container)
        : screens(container, VpnNavigation{.push = [](const QString &) {}, .pop = [] {}, .canPop = [] { return false; },
                                           .go = [](const QString &) {}})
    {
        registerVpnQmlTypes(&screens);
    }

    VpnScreens screens;
};

}  // namespace ostrel::vpn::bench
