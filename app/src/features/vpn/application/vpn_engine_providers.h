#pragma once

#include "core/providers/providers.h"
#include "features/vpn/application/desktop_vpn_bridge.h"
#include "features/vpn/application/engine_clock.h"
#include "features/vpn/application/v2ray_engine.h"
#include "features/vpn/application/vpn_log_buffer.h"
#include "features/vpn/data/mobile_vpn_client.h"
#include "features/vpn/domain/engine_snapshot.h"

#include <http_client.h>

#include <QUrl>

#include <memory>
#include <variant>

namespace ostrel::vpn {

// The shared VPN log for the whole run; watchers hear of every added line.
extern const core::Provider<std::shared_ptr<VpnLogBuffer>> vpnLogProvider;

// The account VPN client on the back end's origin through the shared HTTP client, kept for
// the run. Start-up overrides it with mobileVpnClientOverride(apiHttpClientProvider).
inline const auto mobileVpnClientProvider =
    core::Provider<std::shared_ptr<MobileVpnClient>>::overrideOnly("mobileVpnClientProvider");
core::Override mobileVpnClientOverride(const core::Provider<std::shared_ptr<api::HttpClient>> &httpClientProvider,
                                       QUrl origin);

// Whether the server's feature switches leave the VPN on ("vpn", on when missing). Start-up
// overrides it to follow the switches; watchers hear only of changes.
extern const core::Provider<bool> vpnServiceSwitchProvider;

// The developer kill-switch test mode, decided at start-up (bootstrap overrides it); outside
// it the engine keeps the kill switch off.
extern const core::Provider<bool> vpnKillSwitchTestModeProvider;

// What the engine is built on; tests override them (a scripted bridge, a fake clock, a
// loopback latency probe).
extern const core::Provider<std::shared_ptr<VpnTunnelBridge>> vpnTunnelBridgeProvider;
extern const core::Provider<std::shared_ptr<EngineClock>> vpnEngineClockProvider;
extern const core::Provider<V2rayEngine::HealthProbe> vpnLatencyProbeProvider;

// The origin the latency probe sends HEAD "/api/health" to: the product's web origin; dev
// builds and tests may name a loopback http origin in OSTREL_LATENCY_ORIGIN.
QUrl vpnLatencyOrigin();
// Dev builds and tests: the core's mixed port from OSTREL_MIXED_PORT, so that a run beside
// another tunnel keeps off 7890; none (7890) otherwise.
std::optional<int> vpnMixedPortOverride();
// HEAD "/api/health" on `origin` through a plain client of its own; gives the status.
V2rayEngine::HealthProbe plainHealthProbe(QUrl origin);

// The one VPN engine for the run, with the shared log and the server's VPN switch; watchers
// rebuild on every snapshot it publishes and every settings change.
extern const core::Provider<std::shared_ptr<V2rayEngine>> v2rayEngineProvider;

// The engine's current snapshot.
extern const core::Provider<EngineSnapshot> engineSnapshotProvider;

// Kept alive by the app root: a sign-out disconnects the engine ("signed_out").
extern const core::Provider<std::monostate> vpnSignOutDisconnectProvider;
// Built once at start: asks the service what it still runs (V2rayEngine::attachRunningTunnel).
extern const core::Provider<std::monostate> vpnRunningTunnelAtStartProvider;

}  // namespace ostrel::vpn
