/*
 * Identifies this installation to the account by joining a stored id with what the platform
 * reports. resolve gets the id from clientDeviceId, which creates one on first use, then reads the
 * platform and app version and fills the device description. Both coroutines copy the members they
 * need before their first wait and use only those copies afterwards.
 */
#include "features/auth/application/device_fingerprint.h"

#include "core/platform/app_info.h"

#include <QSysInfo>
#include <QUuid>

namespace ostrel::auth {

QString desktopPlatformName()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#elif defined(Q_OS_LINUX)
    return QStringLiteral("linux");
#else
    return QSysInfo::kernelType();
#endif
}

PlatformInfo desktopPlatformInfo()
{
    return PlatformInfo{desktopPlatformName(), QSysInfo::prettyProductName(), QSysInfo::productVersion()};
}

DeviceFingerprint::DeviceFingerprint(std::shared_ptr<AuthStorage> storage, std::function<PlatformInfo()> platformInfo)
    : m_storage(std::move(storage)), m_platformInfo(std::move(platformInfo))
{
}

QCoro::Task<QString> DeviceFingerprint::clientDeviceId()
{
    auto storage = m_storage;
    const std::optional<QString> stored = co_await storage->readClientDeviceId();
    if (stored && !stored->isEmpty())
        co_return *stored;
    // No platform-derived id on the desktop: a random one.
    const QString created = QUuid::createUuid().toString(QUuid::WithoutBraces);
    co_await storage->setClientDeviceId(created);
    co_return created;
}

QCoro::Task<api::DeviceInput> DeviceFingerprint::resolve()
{
    const auto platformInfo = m_platformInfo;
    // QCoro tasks start at once, so clientDeviceId has copied the store pointer before this
    // coroutine can wait.
    QCoro::Task<QString> identifying = clientDeviceId();
    const QString deviceId = co_await std::move(identifying);
    const QString appVersion = platform::appVersion();
    const PlatformInfo info = platformInfo();
    co_return api::DeviceInput{deviceId, info.platform, info.model, info.osVersion, appVersion};
}

}  // namespace ostrel::auth
