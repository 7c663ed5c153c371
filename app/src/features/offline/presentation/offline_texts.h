#pragma once

#include <QString>

namespace ostrel::offline {

// The banner's base text (common.offlineSnapshot.banner) until the localisation runtime
// gives its lookup; the banner model takes the lookup as a function, so this is the one
// place to swap.
inline QString offlineSnapshotBannerText(const QString &time)
{
    return QStringLiteral("Offline \u00B7 showing data from {time}. Actions are paused until you're back online.")
        .replace(QStringLiteral("{time}"), time);
}

}  // namespace ostrel::offline
