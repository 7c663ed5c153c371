/*
 * Builds the run's VPN engine from its bridge, clock, log, latency probe and stores, and hooks it
 * to sign-out and start-up. v2rayEngineProvider watches only the account client and reads the rest
 * once; the VPN switch reaches the live engine through a listener instead of a rebuild. A store or
 * client that cannot be had is logged and passed on as null, so the engine is still built. The
 * last two providers carry no value and exist for their side effects: each starts a coroutine that
 * nobody awaits, so failures are dealt with inside it.
 */
#include "features/vpn/application/vpn_engine_providers.h"

#include "core/platform/platform_providers.h"
#include "core/platform/quit_wait.h"
#include "features/auth/application/magic_link_providers.h"
#include "features/vpn/application/wireguard_pairing.h"

#include <api_host_resolver.h>
#include <ostrel/build_settings.h>
#include <tunnel_aware_client.h>

#include <QDebug>
#include <QHostAddress>

namespace ostrel::vpn {

const core::Provider<std::shared_ptr<VpnLogBuffer>> vpnLogProvider{"vpnLogProvider", [](core::Ref &ref) {
    auto log = std::make_shared<VpnLogBuffer>();
    // The buffer object stays the same while its lines change, so watchers have to be told through
    // its signal.
    ref.notifyOn(log.get(), &VpnLogBuffer::changed);
    return log;
}};

core::Override mobileVpnClientOverride(const core::Provider<std::shared_ptr<api::HttpClient>> &httpClientProvider,
                                       QUrl origin)
{
    // Both captures are copies, because the lambda runs after this function and its reference
    // parameter are gone.
    return mobileVpnClientProvider.overrideWith([httpClientProvider, origin](core::Ref &ref) {
        return std::make_shared<MobileVpnClient>(origin, ref.watch(httpClientProvider));
    });
}

const core::Provider<bool> vpnServiceSwitchProvider{"vpnServiceSwitchProvider", [](core::Ref &) { return true; }};

const core::Provider<bool> vpnKillSwitchTestModeProvider{"vpnKillSwitchTestModeProvider",
                                                         [](core::Ref &) { return false; }};

const core::Provider<std::shared_ptr<VpnTunnelBridge>> vpnTunnelBridgeProvider{
    "vpnTunnelBridgeProvider", [](core::Ref &ref) -> std::shared_ptr<VpnTunnelBridge> {
        std::shared_ptr<platform::SecureStore> secrets;
        try {
            secrets = ref.read(platform::secureStoreProvider);
        } catch (const std::exception &e) {
            qWarning().noquote() << QStringLiteral("[desktop_vpn] no secure store, a tunnel taken over keeps its list: ")
                                        + QString::fromUtf8(e.what());
        }
        // `secrets` is null here when the store could not be read, and without a port override the
        // bridge gets none.
        return DesktopVpnBridge::create({.mixedPort = vpnMixedPortOverride(), .secrets = std::move(secrets)});
    }};

const core::Provider<std::shared_ptr<EngineClock>> vpnEngineClockProvider{
    "vpnEngineClockProvider", [](core::Ref &) { return EngineClock::system(); }};

std::optional<int> vpnMixedPortOverride()
{
    if constexpr (build::kAllowLoopbackHosts) {
        bool ok = false;
        const int port = qEnvironmentVariable("OSTREL_MIXED_PORT").toInt(&ok);
        // An unset variable, "abc", "0" and "70000" all end in no override; "7891" is taken.
        if (ok && port > 0 && port <= 65535)
            return port;
    }
    return std::nullopt;
}

QUrl vpnLatencyOrigin()
{
    if constexpr (build::kAllowLoopbackHosts) {
        const QUrl override(qEnvironmentVariable("OSTREL_LATENCY_ORIGIN"));
        // QHostAddress parses literal addresses only, so a loopback address over http passes,
        // while the name "localhost" or an https URL falls back to the product origin.
        if (override.isValid() && override.scheme() == QLatin1String("http") && QHostAddress(override.host()).isLoopback())
            return override;
    }
    return api::productWebOrigin();
}

V2rayEngine::HealthProbe plainHealthProbe(QUrl origin)
{
    std::shared_ptr<api::HttpClient> client(api::createOstrelHttpClient());
    QUrl url = origin;
    // Replaces whatever path the origin carries.
    url.setPath(QStringLiteral("/api/health"));
    // One client serves all calls of this probe. The status comes back as it is, a 500 included; a
    // failed request throws to the caller.
    return [client, url]() -> QCoro::Task<int> {
        api::HttpRequest request;
        request.method = "HEAD";
        request.url = url;
        auto sending = client->send(request);
        std::unique_ptr<api::HttpResponse> response = co_await std::move(sending);
        const int status = response->status;
        // Only the status is wanted, so the response is cancelled instead of read.
        response->cancel();
        co_return status;
    };
}

const core::Provider<V2rayEngine::HealthProbe> vpnLatencyProbeProvider{
    "vpnLatencyProbeProvider", [](core::Ref &) { return plainHealthProbe(vpnLatencyOrigin()); }};

namespace {

// Takes `ref` and `link` by value, so the coroutine frame owns them and does not depend on the
// resolver lambda's captures.
QCoro::Task<QString> resolveWireguardDialUri(core::Ref ref, QString link)
{
    auto service = ref.read(wireguardPairingServiceProvider);
    QCoro::Task<QString> resolving = service->resolveDialUri(std::move(link));
    co_return co_await std::move(resolving);
}

}  // namespace

const core::Provider<std::shared_ptr<V2rayEngine>> v2rayEngineProvider{"v2rayEngineProvider", [](core::Ref &ref) {
    std::shared_ptr<MobileVpnClient> client;
    try {
        client = ref.watch(mobileVpnClientProvider);
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("[v2ray] no account VPN client: ") + QString::fromUtf8(e.what());
    }
    std::shared_ptr<platform::PreferencesStore> prefs;
    try {
        prefs = ref.read(platform::sharedPreferencesProvider);
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("[v2ray] no preferences, settings take their defaults: ")
                                    + QString::fromUtf8(e.what());
    }
    // The values are positional and have to keep the order Dependencies expects.
    auto engine = std::make_shared<V2rayEngine>(V2rayEngine::Dependencies{
        ref.read(vpnTunnelBridgeProvider), ref.read(vpnEngineClockProvider), client, ref.read(vpnLatencyProbeProvider),
        prefs, ref.read(vpnKillSwitchTestModeProvider)});
    engine->setLog(ref.read(vpnLogProvider));
    // The flag is shared by the engine's check and the listener below, so the check sees the
    // latest switch value without going through `ref`.
    auto vpnOn = std::make_shared<bool>(ref.read(vpnServiceSwitchProvider));
    engine->setVpnSwitchCheck([vpnOn] { return *vpnOn; });
    // Weak, so that the listener alone does not keep the engine alive.
    std::weak_ptr<V2rayEngine> weak = engine;
    // The flag is set before the engine is called, since the engine's check reads it and would
    // otherwise still see the old value.
    ref.listen(vpnServiceSwitchProvider, [vpnOn, weak](bool on) {
        *vpnOn = on;
        if (auto live = weak.lock())
            live->enforceVpnServiceSwitch();
    });
    // Read when a stored own-server link is dialled, so the engine does not build the
    // pairing service (and its stores) before one is.
    engine->setWireguardDialResolver([ref](QString link) { return resolveWireguardDialUri(ref, std::move(link)); });
    ref.notifyOn(engine.get(), &V2rayEngine::changed);
    // The captured pointer keeps the engine alive until its dispose() has run.
    ref.onDispose([engine] { engine->dispose(); });
    return engine;
}};

const core::Provider<EngineSnapshot> engineSnapshotProvider{
    "engineSnapshotProvider", [](core::Ref &ref) { return ref.watch(v2rayEngineProvider)->snapshot(); }};

const core::Provider<std::monostate> vpnSignOutDisconnectProvider{"vpnSignOutDisconnectProvider", [](core::Ref &ref) {
    ref.listen(auth::magicLinkSignedInProvider, [ref](const std::optional<bool> &before, bool signedIn) {
        // Only a change from signed in to signed out goes on: true to false disconnects, while
        // none to false, as when the state is first known, does nothing.
        if (before != true || signedIn)
            return;
        // Also while idle: a server switch may be in its pause, and only a disconnect stops it.
        auto engine = ref.read(v2rayEngineProvider);
        // The engine is a parameter, not a capture: the lambda object dies at the end of this
        // statement, while parameters are copied into the coroutine frame and last across the
        // wait.
        [](std::shared_ptr<V2rayEngine> running) -> QCoro::Task<> {
            try {
                co_await running->disconnect(QStringLiteral("signed_out"));
            } catch (...) {
                // published as failed by the engine
            }
        }(engine);
    });
    return std::monostate{};
}};

const core::Provider<std::monostate> vpnRunningTunnelAtStartProvider{"vpnRunningTunnelAtStartProvider", [](core::Ref &ref) {
    // As at sign-out, the engine is passed as a parameter so that the frame owns it after the
    // lambda object is gone.
    [](std::shared_ptr<V2rayEngine> engine) -> QCoro::Task<> {
        // Its frames hold the engine and through it the runtime: a quit lets the service's
        // answer, or its failure, come in and unwind them.
        const auto held = platform::QuitWait::instance().hold();
        try {
            co_await engine->attachRunningTunnel();
        } catch (const std::exception &e) {
            qWarning().noquote() << QStringLiteral("[v2ray] the running tunnel was not taken over: ")
                                        + V2rayEngine::failureReasonText(QString::fromUtf8(e.what()));
        }
    }(ref.read(v2rayEngineProvider));
    // Returned without waiting, so the takeover may still be under way when this provider is
    // built.
    return std::monostate{};
}};

}  // namespace ostrel::vpn
