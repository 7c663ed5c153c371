#pragma once

#include "l10n/translations.h"

#include <QString>

namespace ostrel::offline {

// The banner's text (common.offlineSnapshot.banner) from the current text tree, so that
// downloaded texts reach it.
inline QString offlineSnapshotBannerText(const QString &time)
{
    return l10n::tr().common().offlineSnapshot().banner(time);
}

}  // namespace ostrel::offline
