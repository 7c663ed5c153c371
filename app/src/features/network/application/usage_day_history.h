#pragma once

#include "core/platform/method_channel.h"
#include "core/providers/providers.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace ostrel::network {

// Where the desktop keeps its per-day usage totals.
inline const QString kUsageDaysPreferenceKey = QStringLiteral("ostrel.usage.days");

// Wipes the per-day usage history: the desktop's stored days, then the native traffic
// history's daily totals ("clearDaily" on "ostrel.traffic/history"). A channel without a
// handler, or one that answers with a platform error, counts as cleared; any other failure
// passes on. Both stores are always addressed, in this order.
QCoro::Task<> clearUsageDayHistory(core::Ref ref,
                                   platform::MethodChannelRegistry &channels = platform::MethodChannelRegistry::global());

}  // namespace ostrel::network
