/*
 * Condenses a list of usage days into the current calendar month, per day and per app, and derives
 * the figures and bar geometry a month view needs. The month is built once from the days and a
 * given time; its totals, average and busiest day are then computed from the stored days on each
 * call. The account figures are separate and set the reported usage against a cap. The remaining
 * functions are pure helpers for byte texts, bar heights, segment weights, axis labels and
 * localized dates.
 */
#include "features/network/presentation/usage_month.h"

#include "features/network/application/monitor_regroup.h"
#include "features/network/presentation/monitor_panel.h"
#include "l10n/date_skeleton.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ostrel::network {

namespace {

qint64 bytesOf(const UsageDay &day) { return day.upBytes + day.downBytes; }

}  // namespace

UsageMonth UsageMonth::from(const QList<UsageDay> &days, const QDateTime &now)
{
    UsageMonth month;
    month.now = now;
    const QDate today = now.date();
    month.daysInMonth = today.daysInMonth();
    std::vector<std::pair<QString, QMap<int, qint64>>> appDays;
    // Finds an app's entry or appends one, keeping first-seen order. The reference is good only
    // until the next append, so callers use it at once.
    const auto appEntry = [&appDays](const QString &name) -> QMap<int, qint64> & {
        for (auto &entry : appDays) {
            if (entry.first == name)
                return entry.second;
        }
        appDays.emplace_back(name, QMap<int, qint64>{});
        return appDays.back().second;
    };
    for (const UsageDay &day : days) {
        const QDate date = day.day.date();
        // Both year and month must match, or the same month of another year would be counted in.
        if (date.year() != today.year() || date.month() != today.month())
            continue;
        const int dom = date.day();
        const auto it = std::find_if(month.days.begin(), month.days.end(), [dom](const auto &e) { return e.first == dom; });
        if (it != month.days.end())
            it->second = day;
        else
            month.days.emplace_back(dom, day);
        for (const UsageApp &app : day.services) {
            appEntry(app.name)[dom] += app.upBytes + app.downBytes;
            month.hasApps = true;
        }
    }
    // The remainder entry is made only if some day lists apps. A day of 100 bytes with 70 listed
    // adds 30 to it, and a day without a list adds its whole total.
    if (month.hasApps) {
        for (const auto &[dom, day] : month.days) {
            qint64 listed = 0;
            for (const UsageApp &app : day.services)
                listed += app.upBytes + app.downBytes;
            const qint64 rest = bytesOf(day) - listed;
            if (rest >= 1)
                appEntry(kMonitorOthersCard)[dom] += rest;
        }
    }
    for (const auto &[name, perDay] : appDays) {
        UsageMonthApp app{name, 0, perDay};
        for (const qint64 bytes : perDay)
            app.total += bytes;
        month.apps.append(app);
    }
    // The remainder entry goes last whatever its size; the others run from largest to smallest,
    // and equal totals keep their first-seen order.
    std::stable_sort(month.apps.begin(), month.apps.end(), [](const UsageMonthApp &a, const UsageMonthApp &b) {
        const bool ao = a.name == kMonitorOthersCard;
        const bool bo = b.name == kMonitorOthersCard;
        if (ao != bo)
            return bo;
        return a.total > b.total;
    });
    return month;
}

qint64 UsageMonth::total() const
{
    qint64 sum = 0;
    for (const auto &entry : days)
        sum += bytesOf(entry.second);
    return sum;
}

qint64 UsageMonth::dayTotal(int day) const
{
    const auto it = std::find_if(days.begin(), days.end(), [day](const auto &e) { return e.first == day; });
    return it == days.end() ? 0 : bytesOf(it->second);
}

qint64 UsageMonth::busiestDay() const
{
    qint64 most = 0;
    for (const auto &entry : days)
        most = std::max(most, bytesOf(entry.second));
    return most;
}

// Today counts as a full day, and an invalid date, whose day is 0, divides by 1. The projection
// multiplies this rounded value: 100 bytes by day 3 average 33, which makes 990 in a 30-day month.
qint64 UsageMonth::averageOf(qint64 used) const
{
    return qint64(std::llround(double(used) / double(std::max(1, today()))));
}

std::optional<UsageMonthAccount> UsageMonthAccount::from(const std::optional<api::VpnUsage> &usage, qint64 unreportedBytes)
{
    if (!usage)
        return std::nullopt;
    UsageMonthAccount account;
    // A quota of at least 1 byte comes first, then the throttle limit. If neither is positive the
    // cap stays empty, so a cap set here can be divided by.
    if (usage->quotaBytes && *usage->quotaBytes >= 1)
        account.cap = *usage->quotaBytes;
    else if (usage->bytesThrottleAt >= 1)
        account.cap = usage->bytesThrottleAt;
    account.used = usage->bytesUsed + unreportedBytes;
    return account;
}

// Not limited to 100: 150 bytes used of 100 give 150, while ratio() stops at 1.0 for the same
// account.
qint64 UsageMonthAccount::percent() const
{
    if (!cap)
        return 0;
    return qint64(std::llround(double(used) * 100.0 / double(*cap)));
}

double UsageMonthAccount::ratio() const
{
    if (!cap)
        return 0.0;
    return std::clamp(double(used) / double(*cap), 0.0, 1.0);
}

QString usageBytesShort(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    static const char *const units[] = {"KB", "MB", "GB", "TB"};
    double v = double(bytes) / 1024.0;
    int index = 0;
    // Moves up a unit at 999.5 because rounding would otherwise print "1000": 1000 KB becomes 0.98
    // MB and reads "1 MB". TB is the last unit, so larger values just grow.
    while (v >= 999.5 && index < 3) {
        v /= 1024.0;
        ++index;
    }
    // From 99.95 on, one decimal would already round to "100.0", so the decimal is dropped there.
    QString text = QString::number(v, 'f', v >= 99.95 ? 0 : 1);
    if (text.endsWith(QStringLiteral(".0")))
        text.chop(2);
    return text + QLatin1Char(' ') + QLatin1String(units[index]);
}

QString _capBytes(qint64 bytes)
{
    const auto scaled = [bytes](double unit, const char *suffix) {
        const double x = double(bytes) / unit;
        // The units are powers of two, so an exact multiple divides without a rounding error and
        // prints without a decimal.
        const bool whole = x == std::floor(x);
        return QString::number(x, 'f', whole ? 0 : 1) + QLatin1Char(' ') + QLatin1String(suffix);
    };
    if (bytes >= (qint64(1) << 40))
        return scaled(double(qint64(1) << 40), "TB");
    if (bytes >= (qint64(1) << 30))
        return scaled(double(qint64(1) << 30), "GB");
    return _bytes(bytes);
}

QStringList _palette()
{
    return {QStringLiteral("#FF4200"), QStringLiteral("ok"),      QStringLiteral("#4285F4"),
            QStringLiteral("#B57BFF"), QStringLiteral("#FFB020"), QStringLiteral("#25D366")};
}

double usageDayBarHeight(qint64 dayTotal, qint64 busiestDay)
{
    // With no traffic in the month the divisor becomes 1 and the bars get height 0. Otherwise 50
    // bytes against a busiest day of 200 give 16 of the 64 px.
    const qint64 busiest = busiestDay == 0 ? 1 : busiestDay;
    return double(dayTotal) * kUsageBarRowHeight / double(busiest);
}

int usageSegmentWeight(qint64 bytes, qint64 barTotal)
{
    if (barTotal <= 0)
        return 1;
    // Up to this bound the product with 1000 fits 64 bits; above it the sum is done in floating
    // point and floored, as the integer division truncates.
    constexpr qint64 kExactBelow = std::numeric_limits<qint64>::max() / 1000;
    const qint64 weight = bytes <= kExactBelow ? bytes * 1000 / barTotal
                                               : qint64(std::floor(double(bytes) * 1000.0 / double(barTotal)));
    // The lower bound keeps a tiny share in the layout: 1 byte of 5000 would otherwise weigh 0.
    return int(std::clamp<qint64>(weight, 1, 1000));
}

QList<UsageAxisLabel> usageAxisLabels(double width, int today)
{
    // The row is divided among the days up to today, not the whole month, so slots narrow as the
    // month goes on.
    const double slot = width / double(std::max(1, today));
    QList<int> days{today};
    for (const int candidate : {1, 8, 15}) {
        if (candidate >= today)
            continue;
        // With width 310 on day 10 a slot is 31 px: day 8 lies 62 px away and stays. On day 9 it
        // would be about 34 px away and is left out.
        const bool clear = std::all_of(days.begin(), days.end(), [&](int d) { return std::abs(candidate - d) * slot >= 58.0; });
        if (clear)
            days.append(candidate);
    }
    QList<UsageAxisLabel> out;
    for (const int d : days) {
        // Centres the 60 px box on the day's slot and keeps it inside the row: day 10 in that
        // example would start at 264.5 and is moved to 250. Below 60 px the upper bound would be
        // negative, which clamp does not allow.
        const double left = width < 60 ? 0.0 : std::clamp((d - 0.5) * slot - 30.0, 0.0, width - 60.0);
        out.append({d, left});
    }
    return out;
}

namespace {

QString formatOrEnglish(const QDateTime &when, const QString &skeleton)
{
    QString text = l10n::formatDateSkeleton(when, skeleton);
    if (text.isEmpty())
        text = l10n::formatDateSkeleton(when, skeleton, QStringLiteral("en"));
    return text;
}

}  // namespace

QString _month(const QDateTime &when) { return formatOrEnglish(when, QStringLiteral("MMMM")); }

// Noon keeps the moment on the intended date even where a clock change skips midnight.
QString _dayLabel(const QDate &date) { return formatOrEnglish(QDateTime(date, QTime(12, 0)), QStringLiteral("MMMd")); }

}  // namespace ostrel::network
