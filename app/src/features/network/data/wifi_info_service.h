#pragma once

#include "core/platform/method_channel.h"
#include "core/providers/providers.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace ostrel::network {

// The Wi-Fi link the device is on; every fact is absent when not on Wi-Fi.
struct WifiSnapshot {
    bool onWifi = false;
    std::optional<QString> networkName;
    std::optional<QString> bssid;
    std::optional<QString> localIp;
    std::optional<QString> gateway;
    std::optional<int> rssi;
};

// The platform's connectivity and Wi-Fi facts. On Linux NetworkManager answers over D-Bus;
// without it the device reads as not on Wi-Fi.
class WifiPlatform {
public:
    virtual ~WifiPlatform() = default;
    // Throws when the connectivity check itself fails.
    virtual QCoro::Task<bool> onWifi() = 0;
    virtual QCoro::Task<std::optional<QString>> networkName() = 0;
    virtual QCoro::Task<std::optional<QString>> bssid() = 0;
    virtual QCoro::Task<std::optional<QString>> localIp() = 0;
    virtual QCoro::Task<std::optional<QString>> gateway() = 0;
    // This desktop has no location permission to ask for.
    virtual QCoro::Task<> requestLocationPermission() { co_return; }
};

// The active Wi-Fi device of NetworkManager on the system bus.
std::shared_ptr<WifiPlatform> makeNetworkManagerWifi();

// One reader for the app: the platform's facts and the RSSI of "ostrel.network/wifi".
class WifiInfoService {
public:
    explicit WifiInfoService(std::shared_ptr<WifiPlatform> platform,
                             platform::MethodChannelRegistry &registry = platform::MethodChannelRegistry::global());

    // Only a failing connectivity check is passed on; every other failure is an absent fact.
    QCoro::Task<WifiSnapshot> read();

    static std::optional<QString> _stripQuotes(const std::optional<QString> &text);
    QCoro::Task<std::optional<int>> _readRssi();
    bool permissionAsked() const { return m_permissionAsked; }

private:
    std::shared_ptr<WifiPlatform> m_platform;
    platform::MethodChannel m_channel;
    bool m_permissionAsked = false;
};

extern const core::Provider<std::shared_ptr<WifiInfoService>> wifiInfoServiceProvider;

}  // namespace ostrel::network
