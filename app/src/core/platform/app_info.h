#pragma once

#include <QString>

namespace ostrel::platform {

// The installed app's name and version, as support, update and sign-in report them.
QString appName();
QString appVersion();
// The build number of this version, a build setting.
QString appBuildNumber();

}  // namespace ostrel::platform
