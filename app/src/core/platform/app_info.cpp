/*
 * Supplies the app's name from a literal and its version and build number from build settings.
 */
#include "core/platform/app_info.h"

#include <ostrel/build_settings.h>

namespace ostrel::platform {

QString appName() { return QStringLiteral("Ostrel"); }

QString appVersion()
{
    // The explicit length makes a terminating null unnecessary.
    return QString::fromLatin1(build::kVersion.data(), qsizetype(build::kVersion.size()));
}

QString appBuildNumber()
{
    return QString::fromLatin1(build::kBuildNumber.data(), qsizetype(build::kBuildNumber.size()));
}

}  // namespace ostrel::platform
