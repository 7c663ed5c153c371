#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace ostrel::settings {

// The names the screens show for platform words and machine model ids.

// The device name sent at registration: the readable model and the platform word joined by
// " · " (empty parts left out), "Ostrel device" when both are empty.
QString _composeName(const QString &platform, const QString &model);
// "ios" gives "iOS", "windows" "Windows" and so on; another word its first letter upper-cased.
QString _platformLabel(const QString &platform);
// On Apple platforms the marketing name of a machine id ("iPhone17,5" gives "iPhone 16e"),
// else the model unchanged.
QString _friendlyModel(const QString &platform, const QString &model);
// The platform as the device detail shows it; "—" for an empty text.
QString platformName(const QString &platform);

// The outline icon of a device row.
enum class DeviceIcon { Television, Tablet, Smartphone, Laptop };
DeviceIcon deviceIcon(const QString &platform);

// A calendar date in local time, "Mar 4, 2025" in English (`months` January first); "—" for
// the epoch, which is what a missing time reads as.
QString formatDeviceDate(const QDateTime &time, const QStringList &months);
// The current locale's "devices.months".
QStringList deviceMonths();

// This device's label: the readable model, then the platform word with the OS version,
// joined by " · " (empty parts left out); "This device" when nothing is left.
QString currentDeviceLabel(const QString &platform, const QString &model, const QString &osVersion);

}  // namespace ostrel::settings
