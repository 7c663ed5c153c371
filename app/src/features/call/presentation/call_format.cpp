/*
 * Turns durations, names and amounts into the short texts shown for calls, and counts the days
 * left until a date. Amounts in micros share one path: magnitude strips the sign, microsFixed
 * rounds and writes the digits, and withCurrency puts the sign and currency back. The cents
 * functions split whole units from cents themselves, as there is nothing to round. No state is
 * kept between calls.
 */
#include "features/call/presentation/call_format.h"


#include <cstdlib>

namespace ostrel::call {

namespace {

struct Parts {
    qint64 hours, minutes, seconds;
};

Parts partsOf(std::chrono::seconds duration)
{
    // A negative duration counts as zero. 3723 seconds give 1 hour, 2 minutes and 3 seconds; hours
    // are not capped at 24.
    const qint64 total = std::max<qint64>(0, duration.count());
    return {total / 3600, (total / 60) % 60, total % 60};
}

QString two(qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

QString withCurrency(bool negative, const QString &number, const QString &currency)
{
    const QString code = currency.toUpper();
    // The code is compared after upper-casing, so "usd" gets the symbol too. The minus is added
    // last and so stands before the symbol.
    QString text = code == QLatin1String("USD") ? QStringLiteral("$") + number : number + QLatin1Char(' ') + code;
    return negative ? QChar(0x2212) + text : text;
}

// The absolute amount of micros as a decimal with `decimals` digits, rounded half away from
// zero in integer arithmetic.
QString microsFixed(quint64 micros, int decimals)
{
    quint64 scale = 1;
    // The scale is one unit of the last kept digit in micros. For 2 decimals it is 10,000, so
    // 1,234,567 gives (1,234,567 + 5,000) / 10,000 = 123, written "1.23". `decimals` must be 0 to
    // 6.
    for (int i = decimals; i < 6; ++i)
        scale *= 10;
    const quint64 scaled = (micros + scale / 2) / scale;  // in units of 10^-decimals
    quint64 unitScale = 1;
    for (int i = 0; i < decimals; ++i)
        unitScale *= 10;
    const QString whole = QString::number(scaled / unitScale);
    if (decimals == 0)
        return whole;
    return whole + QLatin1Char('.') + QStringLiteral("%1").arg(scaled % unitScale, decimals, 10, QLatin1Char('0'));
}

// Negated as unsigned, because the smallest qint64 has no positive counterpart and a signed
// negation would overflow.
quint64 magnitude(qint64 amount) { return amount < 0 ? quint64(0) - quint64(amount) : quint64(amount); }

}  // namespace

QString callDurationText(std::chrono::seconds duration)
{
    const Parts p = partsOf(duration);
    if (p.hours > 0)
        return QStringLiteral("%1:%2:%3").arg(p.hours).arg(two(p.minutes), two(p.seconds));
    return QStringLiteral("%1:%2").arg(p.minutes).arg(two(p.seconds));
}

QString callTimerText(std::chrono::seconds duration)
{
    const Parts p = partsOf(duration);
    if (p.hours > 0)
        return callDurationText(duration);
    return two(p.minutes) + QLatin1Char(':') + two(p.seconds);
}

QString callInitials(const std::optional<QString> &name, bool blocked)
{
    if (blocked)
        return QStringLiteral("!");
    // Words are runs of non-blanks; only those that start with an ASCII letter or digit count.
    QString initials;
    if (name) {
        const QString &text = *name;
        bool inWord = false;
        for (qsizetype i = 0; i < text.size() && initials.size() < 2; ++i) {
            const QChar c = text.at(i);
            if (c.isSpace()) {
                inWord = false;
                continue;
            }
            // Only the first character of a word is tested, since inWord is set even when it does
            // not count: "(Bob) Lee" gives "L".
            if (!inWord && c.unicode() < 128 && c.isLetterOrNumber())
                initials.append(c);
            inWord = true;
        }
    }
    return initials.isEmpty() ? QStringLiteral("#") : initials.toUpper();
}

QString formatCallMoney(qint64 micros, const QString &currency)
{
    const quint64 abs = magnitude(micros);
    const QString number = microsFixed(abs, 2);
    // A tiny negative amount that rounds to zero carries no sign.
    return withCurrency(micros < 0 && number != QLatin1String("0.00"), number, currency);
}

QString formatCallRate(qint64 micros, const QString &currency)
{
    const quint64 abs = magnitude(micros);
    QString number = microsFixed(abs, 4);
    // A price too small for four decimals must not read as free: 20 micros round to "0.0000", so
    // six decimals are taken and trimmed to "0.00002".
    if (abs > 0 && number == QLatin1String("0.0000"))
        number = microsFixed(abs, 6);
    // Trailing zeros go until two decimals are left: "0.0050" becomes "0.005", but "1.0000" stops
    // at "1.00".
    while (number.endsWith(QLatin1Char('0')) && number.size() - number.lastIndexOf(QLatin1Char('.')) - 1 > 2)
        number.chop(1);
    return withCurrency(micros < 0 && abs > 0, number, currency);
}

QString formatCallCents(qint64 cents, const QString &currency)
{
    // The same text as the micros' (cents times 10,000) over the whole range, which micros
    // cannot hold.
    const quint64 abs = magnitude(cents);
    const QString number = QString::number(abs / 100) + QLatin1Char('.') + two(qint64(abs % 100));
    return withCurrency(cents < 0, number, currency);
}

QString formatCentsMoney(qint64 cents, const QString &currency)
{
    const qint64 units = cents / 100;
    const qint64 rest = cents % 100;
    const QString number = rest == 0 ? QString::number(units) : QString::number(units) + QLatin1Char('.') + two(std::llabs(rest));
    return withCurrency(false, number, currency);
}

qint64 callGraceDaysLeft(const QDateTime &end, const QDateTime &now)
{
    const qint64 ms = now.msecsTo(end);
    if (ms <= 0)
        return 0;
    const qint64 minutes = ms / 60000;
    // Adding 1439 rounds up to full days of 1440 minutes: 1 minute gives 1, 1440 give 1 and 1441
    // give 2. Less than a whole minute gives 0.
    return (minutes + 1439) / 1440;
}

}  // namespace ostrel::call
