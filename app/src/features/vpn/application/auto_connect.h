#pragma once

#include "core/providers/providers.h"
#include "features/vpn/domain/auto_connect_settings.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace ostrel::vpn {

// The rule as the auto-connect screen shows it. This build always has a last server and is
// never paused except as save() carries it over.
struct AutoConnectState {
    AutoConnectSettings settings;
    bool ready = true;
    bool paused = false;

    friend bool operator==(const AutoConnectState &, const AutoConnectState &) = default;
};

// The stored rule. Every build switches it off (nothing here may start a connection by
// itself), which the shell page's watch does at start-up.
class AutoConnectController : public core::AsyncNotifier<AutoConnectState> {
public:
    // Shown at once, then stored; PreferencesWriteError when the store refuses (the state stays).
    QCoro::Task<> save(AutoConnectSettings settings);
    QCoro::Task<> refreshStatus();

protected:
    QCoro::Task<AutoConnectState> load(core::Ref ref) override;
};

inline const core::NotifierProvider<AutoConnectController> autoConnectProvider{"autoConnectProvider"};

// Why no Wi-Fi name can be read.
enum class WifiNameMissing { none, denied, servicesOff };

// Either `missing`, or the name with `secure` true, false or unknown.
struct WifiReading {
    std::optional<WifiNameMissing> missing;
    std::optional<QString> name;
    std::optional<bool> secure;

    friend bool operator==(const WifiReading &, const WifiReading &) = default;
};

// What the platform tells of Wi-Fi and location. Every function may fail; failures read as
// unknown.
struct WifiPlatform {
    std::function<QCoro::Task<bool>()> locationPermissionGranted;
    std::function<QCoro::Task<bool>()> requestLocationPermission;  // granted afterwards
    std::function<QCoro::Task<std::optional<QString>>()> wifiName;  // as the platform reports it
    std::function<QCoro::Task<std::optional<bool>>()> locationServiceEnabled;
    std::function<QCoro::Task<std::optional<bool>>()> wifiIsSecure;
};

// This desktop: the permission needs no asking, no Wi-Fi name is available, the location
// service is unknown, and "isSecure" goes to the native channel, which has no handler here.
WifiPlatform desktopWifiPlatform();

// The current network's name without surrounding double quotes and blanks; none without
// permission, for "<unknown ssid>" or on any failure.
QCoro::Task<std::optional<QString>> readCurrentWifiName(WifiPlatform platform);
QCoro::Task<std::optional<bool>> readCurrentWifiIsSecure(WifiPlatform platform);
QCoro::Task<WifiReading> readCurrentWifi(WifiPlatform platform);

using CurrentWifiReader = std::function<QCoro::Task<WifiReading>()>;
extern const core::Provider<WifiPlatform> wifiPlatformProvider;
extern const core::Provider<CurrentWifiReader> currentWifiReaderProvider;

}  // namespace ostrel::vpn
