#pragma once

#include "core/platform/platform_providers.h"
#include "core/providers/providers.h"
#include "features/auth/data/auth_storage.h"

#include <models/device_models.h>

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace ostrel::auth {

// What the platform reports of this machine.
struct PlatformInfo {
    QString platform;   // "windows", "linux"
    QString model;      // the operating system's product name
    QString osVersion;  // its display version
};

// The platform this build runs on, as the back end names client kinds: "windows" on Windows,
// "linux" on Linux, else the kernel's name.
QString desktopPlatformName();
// This machine, from QSysInfo.
PlatformInfo desktopPlatformInfo();

// This installation's identity: a client device id (a random UUID kept in the secure store)
// and the description sent when the device registers with the account.
class DeviceFingerprint {
public:
    explicit DeviceFingerprint(std::shared_ptr<AuthStorage> storage,
                               std::function<PlatformInfo()> platformInfo = desktopPlatformInfo);

    // The stored id; on first use (or when an empty text is stored) a new version-4 UUID,
    // stored before it is returned. Store failures reach the caller; nothing is cached.
    QCoro::Task<QString> clientDeviceId();
    // The id with the platform, model, operating-system version and app version.
    QCoro::Task<api::DeviceInput> resolve();

private:
    std::shared_ptr<AuthStorage> m_storage;
    std::function<PlatformInfo()> m_platformInfo;
};

inline const core::Provider<std::shared_ptr<AuthStorage>> authStorageProvider{
    "authStorageProvider",
    [](core::Ref &ref) { return std::make_shared<AuthStorage>(ref.watch(platform::secureStoreProvider)); }};

inline const core::Provider<std::shared_ptr<DeviceFingerprint>> deviceFingerprintProvider{
    "deviceFingerprintProvider",
    [](core::Ref &ref) { return std::make_shared<DeviceFingerprint>(ref.watch(authStorageProvider)); }};

}  // namespace ostrel::auth
