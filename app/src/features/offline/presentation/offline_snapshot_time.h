#pragma once

#include <QDateTime>
#include <QString>

namespace ostrel::offline {

// The time as the offline banner shows it: abbreviated month and day, then the 24-hour
// time, in local time and the given locale ("en" when empty or unknown).
QString offlineSnapshotTime(const QString &localeName, const QDateTime &time);

}  // namespace ostrel::offline
