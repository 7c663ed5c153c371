/*
 * Reads snapshot times written as text, groups them by day for the usage history, and checks the
 * identity-check link. esimReadUsageTime is the one parser: the date keys and the time labels both
 * come from its result, and esimUsageDaysAgo takes a key apart again. Unreadable times are not
 * dropped but gathered under the unknown key. Nothing is kept between calls except the compiled
 * pattern.
 */
#include "features/esim/domain/esim_usage.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>
#include <QTimeZone>

#include <algorithm>
#include <map>

namespace ostrel::esim {

namespace {

// Date, then optionally time (minutes, seconds and a fraction optional) and a zone: "Z", or an
// offset in hours with optional minutes, a blank allowed before either.
const QRegularExpression &isoDateTime()
{
    // Groups 1 to 3 are the date, 4 to 6 the time, 7 the fraction, 8 the whole zone, and 9 to 11
    // the offset's sign, hours and minutes. esimReadUsageTime reads them by number, so a new
    // capturing group would shift its indexes.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:T(\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
    return pattern;
}

int intOr(const QString &text, int fallback)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : fallback;
}

}  // namespace

std::optional<EsimUsageTime> esimReadUsageTime(const QString &text)
{
    QString normalised = text;
    if (const qsizetype blank = normalised.indexOf(QLatin1Char(' ')); blank >= 0)
        normalised[blank] = QLatin1Char('T');
    const QRegularExpressionMatch match = isoDateTime().match(normalised);
    if (!match.hasMatch())
        return std::nullopt;
    // A part left out is captured as empty text and reads as 0, so a bare date means midnight. The
    // fraction is not used.
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    if (match.captured(8).isEmpty())
        return EsimUsageTime{date.year(), date.month(), date.day(), time.hour(), time.minute()};
    // A zone: the time in UTC, the offset taken off.
    int offsetMinutes = 0;
    // "Z" leaves the sign group empty, and the offset stays 0.
    if (!match.captured(9).isEmpty()) {
        const int hours = match.captured(10).toInt();
        const int minutes = match.captured(11).toInt();
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        offsetMinutes = (hours * 60 + minutes) * (match.captured(9) == QLatin1String("-") ? -1 : 1);
    }
    // Taking the offset off can change the date: 00:30 on 14 March at +01:00 becomes 23:30 on 13
    // March.
    const QDateTime utc = QDateTime(date, time, QTimeZone::utc()).addSecs(-qint64(offsetMinutes) * 60);
    if (!utc.isValid())
        return std::nullopt;
    return EsimUsageTime{utc.date().year(), utc.date().month(), utc.date().day(), utc.time().hour(), utc.time().minute()};
}

QString esimUsageDateKey(const std::optional<QString> &snapshotAt)
{
    const std::optional<EsimUsageTime> at = esimReadUsageTime(snapshotAt.value_or(QString()));
    if (!at)
        return QString(kEsimUsageUnknownDate);
    // Month and day are padded to two digits, so that for four-digit years the order of the keys
    // as text is the order of the dates.
    return QStringLiteral("%1-%2-%3")
        .arg(at->year)
        .arg(at->month, 2, 10, QLatin1Char('0'))
        .arg(at->day, 2, 10, QLatin1Char('0'));
}

QList<EsimUsageDateGroup> esimUsageDateGroups(const QList<std::optional<QString>> &snapshotTimes)
{
    // Descending text order, with the undated group first.
    const auto newerFirst = [](const QString &a, const QString &b) {
        // Two equal keys compare false both ways, which is how the map knows them as one group.
        const bool aUnknown = a == kEsimUsageUnknownDate;
        const bool bUnknown = b == kEsimUsageUnknownDate;
        if (aUnknown != bUnknown)
            return aUnknown;
        return a > b;
    };
    // Indexes are appended from 0 upwards, so each group keeps history order without a sort of its
    // own.
    std::map<QString, QList<int>, decltype(newerFirst)> groups(newerFirst);
    for (int i = 0; i < snapshotTimes.size(); ++i)
        groups[esimUsageDateKey(snapshotTimes.at(i))].append(i);
    QList<EsimUsageDateGroup> out;
    out.reserve(qsizetype(groups.size()));
    for (auto &[key, rows] : groups)
        out.append(EsimUsageDateGroup{key, std::move(rows)});
    return out;
}

std::optional<qint64> esimUsageDaysAgo(const QString &key, const QDate &today)
{
    // The unknown key has no "-" and so gives one part, which ends in none.
    const QStringList parts = key.split(QLatin1Char('-'));
    if (parts.size() != 3)
        return std::nullopt;
    const int year = intOr(parts.at(0), today.year());
    const int month = intOr(parts.at(1), today.month());
    const int day = intOr(parts.at(2), today.day());
    // Months and days past their end roll over, as a calendar does.
    const QDate first(year, 1, 1);
    if (!first.isValid())
        return std::nullopt;
    // Starting from 1 January keeps addMonths from shortening the day. "2025-02-30" goes to 1
    // February, then 29 days on to 2 March.
    const QDate date = first.addMonths(month - 1).addDays(qint64(day) - 1);
    if (!date.isValid())
        return std::nullopt;
    return date.daysTo(today);
}

std::optional<QString> esimUsageTimeOnly(const std::optional<QString> &snapshotAt)
{
    if (!snapshotAt || snapshotAt->isEmpty())
        return std::nullopt;
    const std::optional<EsimUsageTime> at = esimReadUsageTime(*snapshotAt);
    if (!at)
        return *snapshotAt;
    return QStringLiteral("%1:%2").arg(at->hour, 2, 10, QLatin1Char('0')).arg(at->minute, 2, 10, QLatin1Char('0'));
}

std::optional<QUrl> esimSafeKycUri(const std::optional<QString> &text, const QString &domain)
{
    const QString trimmed = text.value_or(QString()).trimmed();
    // The domain is compared with the host's encoded form, so it must be given in ASCII to match.
    // A blank one admits no link.
    const QString allowed = domain.trimmed().toLower();
    if (trimmed.isEmpty() || allowed.isEmpty())
        return std::nullopt;
    const QUrl url(trimmed, QUrl::TolerantMode);
    if (!url.isValid())
        return std::nullopt;
    // Compared in the ASCII form, so that a look-alike in other letters never matches.
    const QString host = url.host(QUrl::FullyEncoded).toLower();
    // QUrl reports -1 when the link writes no port, which for https means 443.
    const bool plainHttps = url.scheme() == QLatin1String("https") && !host.isEmpty() && url.userInfo().isEmpty() &&
                            (url.port() == -1 || url.port() == 443);
    if (!plainHttps)
        return std::nullopt;
    // The added dot makes the match end at a label: for "abc.test", "id.abc.test" passes and
    // "xabc.test" does not.
    if (host != allowed && !host.endsWith(QLatin1Char('.') + allowed))
        return std::nullopt;
    return url;
}

}  // namespace ostrel::esim
