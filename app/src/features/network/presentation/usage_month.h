#pragma once

#include "features/network/application/usage_day_history.h"

#include <models/vpn_models.h>

#include <QStringList>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace ostrel::network {

// One app's bytes in the month; "Others" is what the day totals hold beyond the listed apps.
struct UsageMonthApp {
    QString name;
    qint64 total = 0;
    QMap<int, qint64> perDay;  // day of month -> bytes
};

// The current calendar month of the usage days.
struct UsageMonth {
    QDateTime now;
    int daysInMonth = 30;
    std::vector<std::pair<int, UsageDay>> days;  // day of month -> day, in first-insert order
    QList<UsageMonthApp> apps;
    bool hasApps = false;

    static UsageMonth from(const QList<UsageDay> &days, const QDateTime &now);

    int today() const { return now.date().day(); }
    int daysLeft() const { return daysInMonth - today(); }
    qint64 total() const;
    qint64 dayTotal(int day) const;
    qint64 busiestDay() const;
    qint64 averageOf(qint64 used) const;
    qint64 projectedOf(qint64 used) const { return averageOf(used) * daysInMonth; }
};

// The account's usage against its cap, when the back end has reported it.
struct UsageMonthAccount {
    qint64 used = 0;
    std::optional<qint64> cap;

    static std::optional<UsageMonthAccount> from(const std::optional<api::VpnUsage> &usage, qint64 unreportedBytes);
    qint64 percent() const;
    double ratio() const;
};

// "1023 B", "1.5 KB", "99.9 KB", "100 KB", "1 MB", "1024 TB".
QString usageBytesShort(qint64 bytes);
// "100 GB", "50.5 GB", "1.5 TB"; below 1 GiB the monitor's byte text.
QString _capBytes(qint64 bytes);
// The six app colours, as RGB or the name of a design token ("ok").
QStringList _palette();

// Geometry of the bar row, pure functions of its width.
inline constexpr double kUsageBarRowHeight = 64.0;
double usageDayBarHeight(qint64 dayTotal, qint64 busiestDay);
// A segment's share of its bar, 1 to 1000.
int usageSegmentWeight(qint64 bytes, qint64 barTotal);
struct UsageAxisLabel {
    int day = 0;
    double left = 0;  // of its 60 px box
};
// Today first, then 1, 8 and 15 where they keep 58 px from every label taken.
QList<UsageAxisLabel> usageAxisLabels(double width, int today);

// "March" and "Mar 8" in the interface locale, English when it has no names.
QString _month(const QDateTime &when);
QString _dayLabel(const QDate &date);

}  // namespace ostrel::network
