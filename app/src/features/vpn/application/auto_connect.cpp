/*
 * Keeps the auto-connect rule in preferences and reads what the platform can tell of the current
 * Wi-Fi network. The controller puts each change into its state and writes it through store(),
 * where a refusal by the preferences becomes an exception. The Wi-Fi half works on a WifiPlatform,
 * a set of functions that wifiPlatformProvider supplies, and wraps each call in orFallback(), so a
 * missing or failing function becomes a plain value. readCurrentWifi() asks for the name first and
 * for the security of the network only once it has one.
 */
#include "features/vpn/application/auto_connect.h"

#include "core/platform/method_channel.h"
#include "core/platform/platform_providers.h"
#include "features/vpn/application/vpn_account_providers.h"

namespace ostrel::vpn {

namespace {

// Without preferences the settings live in the state alone and nothing is reported; only a write
// that was tried and refused throws.
void store(const std::shared_ptr<platform::PreferencesStore> &prefs, const AutoConnectSettings &settings)
{
    if (!prefs)
        return;
    if (const platform::PrefsWriteResult written = prefs->setString(kAutoConnectKey, settings.encode()); !written)
        throw platform::PreferencesWriteError(written.error);
}

// Turns three cases into the fallback: an empty function, one that throws when called, and a task
// that fails while awaited. The call itself therefore stands inside the try block too.
template <typename T>
QCoro::Task<T> orFallback(std::function<QCoro::Task<T>()> call, T fallback)
{
    if (!call)
        co_return fallback;
    try {
        QCoro::Task<T> running = call();
        co_return co_await std::move(running);
    } catch (...) {
        co_return fallback;
    }
}

}  // namespace

// A refused write while switching the rule off makes the load itself fail, since store() throws
// out of it.
QCoro::Task<AutoConnectState> AutoConnectController::load(core::Ref ref)
{
    const auto prefs = vpnPreferencesOrNone(ref);
    AutoConnectSettings settings =
        AutoConnectSettings::decode(prefs ? prefs->getString(kAutoConnectKey) : std::optional<QString>());
    // Only a rule stored as enabled is rewritten; its other settings are kept, and a rule that is
    // already off costs no write.
    if (settings.enabled) {
        settings = settings.copyWith({.enabled = false});
        store(prefs, settings);
    }
    co_return AutoConnectState{settings, true, false};
}

QCoro::Task<> AutoConnectController::save(AutoConnectSettings settings)
{
    const core::AsyncValue<AutoConnectState> &current = state();
    // Copied before setState() below, because current refers to the controller's own state.
    const std::optional<AutoConnectState> previous =
        current.hasValue() ? std::optional<AutoConnectState>(current.value()) : std::nullopt;
    // Only the step from off to on counts, with the default settings standing in when nothing is
    // loaded. It ends a pause: a paused rule that is off and saved as on becomes unpaused, while
    // one that was on already stays paused.
    const bool turningOn = settings.enabled && !(previous ? previous->settings.enabled : AutoConnectSettings().enabled);
    const bool ready = previous ? previous->ready : true;
    const bool paused = turningOn ? false : (previous ? previous->paused : false);
    setState(core::AsyncValue<AutoConnectState>::data(AutoConnectState{settings, ready, paused}));
    core::Ref here = ref();
    store(vpnPreferencesOrNone(here), settings);
    co_return;
}

QCoro::Task<> AutoConnectController::refreshStatus()
{
    // While loading or after a failed load there are no settings to carry over, so the state is
    // left alone.
    const core::AsyncValue<AutoConnectState> &current = state();
    if (current.hasValue())
        setState(core::AsyncValue<AutoConnectState>::data(AutoConnectState{current.value().settings, true, false}));
    co_return;
}

WifiPlatform desktopWifiPlatform()
{
    WifiPlatform platform;
    platform.locationPermissionGranted = []() -> QCoro::Task<bool> { co_return true; };
    platform.requestLocationPermission = []() -> QCoro::Task<bool> { co_return true; };
    platform.wifiName = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    platform.locationServiceEnabled = []() -> QCoro::Task<std::optional<bool>> { co_return std::nullopt; };
    platform.wifiIsSecure = []() -> QCoro::Task<std::optional<bool>> {
        const platform::MethodChannel channel(QString::fromLatin1(platform::channels::kNetworkWifi));
        QCoro::Task<QVariant> asking = channel.invokeMethod(QStringLiteral("isSecure"));
        const QVariant answer = co_await std::move(asking);
        // A reply of another type, an empty one included, means unknown rather than insecure.
        if (answer.typeId() != QMetaType::Bool)
            co_return std::nullopt;
        co_return answer.toBool();
    };
    return platform;
}

// Each task is named before it is awaited: g++ 12 mishandles temporaries in co_await.
QCoro::Task<std::optional<QString>> readCurrentWifiName(WifiPlatform platform)
{
    QCoro::Task<bool> asking = orFallback<bool>(platform.locationPermissionGranted, false);
    bool granted = co_await std::move(asking);
    // Permission is requested only when it is not granted yet, so reading the name may prompt the
    // user on a platform that asks.
    if (!granted) {
        QCoro::Task<bool> requesting = orFallback<bool>(platform.requestLocationPermission, false);
        granted = co_await std::move(requesting);
    }
    if (!granted)
        co_return std::nullopt;
    QCoro::Task<std::optional<QString>> reading = orFallback<std::optional<QString>>(platform.wifiName, std::nullopt);
    const std::optional<QString> name = co_await std::move(reading);
    if (!name)
        co_return std::nullopt;
    QString cleaned = *name;
    // The length check keeps a lone quote from counting as both the opening and the closing one.
    // Blanks go afterwards, so those inside the quotes are removed as well: "\" Cafe \"" ends as
    // Cafe.
    if (cleaned.size() >= 2 && cleaned.startsWith(u'"') && cleaned.endsWith(u'"'))
        cleaned = cleaned.mid(1, cleaned.size() - 2);
    cleaned = cleaned.trimmed();
    if (cleaned.isEmpty() || cleaned == QLatin1String("<unknown ssid>"))
        co_return std::nullopt;
    co_return cleaned;
}

QCoro::Task<std::optional<bool>> readCurrentWifiIsSecure(WifiPlatform platform)
{
    QCoro::Task<std::optional<bool>> asking = orFallback<std::optional<bool>>(platform.wifiIsSecure, std::nullopt);
    co_return co_await std::move(asking);
}

QCoro::Task<WifiReading> readCurrentWifi(WifiPlatform platform)
{
    QCoro::Task<std::optional<QString>> naming = readCurrentWifiName(platform);
    const std::optional<QString> name = co_await std::move(naming);
    WifiReading reading;
    if (!name) {
        // Asked again because the missing name does not tell why it is missing. With permission
        // granted the reason is none, which is where the desktop platform ends up.
        QCoro::Task<bool> asking = orFallback<bool>(platform.locationPermissionGranted, false);
        if (co_await std::move(asking)) {
            reading.missing = WifiNameMissing::none;
            co_return reading;
        }
        QCoro::Task<std::optional<bool>> checking =
            orFallback<std::optional<bool>>(platform.locationServiceEnabled, std::nullopt);
        const std::optional<bool> serviceOn = co_await std::move(checking);
        // Only a definite false blames the location service; an unknown answer falls to denied.
        reading.missing = serviceOn == false ? WifiNameMissing::servicesOff : WifiNameMissing::denied;
        co_return reading;
    }
    QCoro::Task<std::optional<bool>> securing = readCurrentWifiIsSecure(platform);
    reading.name = name;
    reading.secure = co_await std::move(securing);
    co_return reading;
}

const core::Provider<WifiPlatform> wifiPlatformProvider{"wifiPlatformProvider",
                                                        [](core::Ref &) { return desktopWifiPlatform(); }};

// The reader captures its own copy of the platform functions, so it can be called after this
// provider's build has returned.
const core::Provider<CurrentWifiReader> currentWifiReaderProvider{"currentWifiReaderProvider", [](core::Ref &ref) {
    const WifiPlatform platform = ref.watch(wifiPlatformProvider);
    return CurrentWifiReader([platform] { return readCurrentWifi(platform); });
}};

}  // namespace ostrel::vpn
