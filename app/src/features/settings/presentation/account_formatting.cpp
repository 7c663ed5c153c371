/*
 * Formats relative times, dates, names and initials for three settings pages. The relative times
 * share one count of whole seconds and then walk through rising limits, where the first match
 * wins. Each page keeps its own namespace because limits and translations differ.
 */
#include "features/settings/presentation/account_formatting.h"

#include "l10n/translations.h"

#include <QRegularExpression>

namespace ostrel::settings {

namespace {

// Whole seconds from `time` to `now`, cut towards zero.
qint64 secondsSince(const QDateTime &time, const QDateTime &now) { return time.msecsTo(now) / 1000; }

QString monthAndDay(const QDateTime &time, const QStringList &months)
{
    const QDate date = time.toLocalTime().date();
    return QStringLiteral("%1 %2").arg(months.value(date.month() - 1)).arg(date.day());
}

}  // namespace

namespace account_screen {

QString _relTime(const QDateTime &time, const QDateTime &now)
{
    const auto texts = l10n::tr().account();
    const qint64 seconds = secondsSince(time, now);
    // A time ahead of `now` gives a negative count and so lands here too.
    if (seconds < 90)
        return texts.now();
    // Division cuts downwards: 90 s and 119 s both give 1 minute, 3599 s gives 59, and 3600 s
    // moves on to hours.
    if (seconds / 60 < 60)
        return texts.minutesAgo(seconds / 60);
    if (seconds / 3600 < 24)
        return texts.hoursAgo(seconds / 3600);
    if (seconds / 86400 < 30)
        return texts.daysAgo(seconds / 86400);
    return monthAndDay(time, texts.months());
}

QString _nameFromEmail(const QString &email, const QString &fallback)
{
    // Without an "@" the whole text counts as the local part.
    const QString local = email.section(QLatin1Char('@'), 0, 0).trimmed();
    if (local.isEmpty())
        return fallback;
    static const QRegularExpression separators(QStringLiteral("[._-]+"));
    QStringList pieces;
    // Only the first letter changes, so "mary.mcKay" gives "Mary McKay".
    for (const QString &piece : local.split(separators, Qt::SkipEmptyParts))
        pieces.append(piece.left(1).toUpper() + piece.mid(1));
    // A local part made only of separators, such as "._", has no pieces left.
    return pieces.isEmpty() ? fallback : pieces.join(QLatin1Char(' '));
}

QString _initialsFrom(const QString &name)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList pieces = name.trimmed().split(blanks, Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return QStringLiteral("?");
    // Words after the second are ignored: "Ada May Lee" gives "AM".
    if (pieces.size() >= 2)
        return (pieces[0].left(1) + pieces[1].left(1)).toUpper();
    return pieces[0].left(2).toUpper();
}

}  // namespace account_screen

namespace identity_screen {

QString _humanTime(const QDateTime &time, const QDateTime &now)
{
    const auto texts = l10n::tr().identity().time();
    const qint64 seconds = secondsSince(time, now);
    if (seconds < 60)
        return texts.justNow();
    if (seconds < 3600)
        return texts.minutesAgo(seconds / 60);
    // Days are tested before hours, so what falls through lies between 3600 and 86399 s, or 1 to
    // 23 hours. There is no switch to a date: 45 days stays "45 days".
    if (seconds >= 86400)
        return texts.daysAgo(seconds / 86400);
    return texts.hoursAgo(seconds / 3600);
}

QString _isoDate(const QDateTime &time) { return time.toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd")); }

}  // namespace identity_screen

namespace devices_screen {

QString _relTime(const QDateTime &time, const QDateTime &now)
{
    const auto texts = l10n::tr().devices();
    const qint64 seconds = secondsSince(time, now);
    if (seconds < 90)
        return texts.justNow();
    if (seconds / 60 < 60)
        return texts.minutesAgo(seconds / 60);
    if (seconds / 3600 < 24)
        return texts.hoursAgo(seconds / 3600);
    if (seconds / 86400 < 30)
        return texts.daysAgo(seconds / 86400);
    return monthAndDay(time, texts.months());
}

QString _capitalized(const QString &text) { return text.left(1).toUpper() + text.mid(1); }

}  // namespace devices_screen

}  // namespace ostrel::settings
