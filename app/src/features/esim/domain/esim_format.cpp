/*
 * Pure helpers that turn eSIM values into display text, file-name parts and in-app locations. The
 * size helpers share esimGbText, the price helpers end in esimMoney, and both ICCID tails end in
 * esimIccidTail, so a change to one of these shows in its callers. Input is not validated unless
 * isValidIccid is called.
 */
#include "features/esim/domain/esim_format.h"

#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <cmath>
#include <cstdlib>

namespace ostrel::esim {

bool isValidIccid(const QString &text)
{
    if (text.size() < 10 || text.size() > 22)
        return false;
    // The explicit range admits ASCII digits alone; QChar::isDigit would also accept digits of
    // other scripts.
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

QString esimGbText(double gigabytes)
{
    // Working in whole tenths settles rounding before the choice of format: 1.96 becomes 20 tenths
    // and prints "2", while 1.46 becomes 15 and prints "1.5".
    const double tenths = std::round(gigabytes * 10.0);
    if (std::fmod(tenths, 10.0) == 0.0)
        return QString::number(static_cast<qint64>(tenths / 10.0));
    return QString::number(tenths / 10.0, 'f', 1);
}

std::optional<QString> esimGbLabel(std::optional<double> megabytes)
{
    // Written as a negated "greater than" so that NaN is turned away as well.
    if (!megabytes || !(*megabytes > 0))
        return std::nullopt;
    return esimGbText(*megabytes / 1024.0) + QStringLiteral(" GB");
}

QString esimMoney(qint64 cents, const QString &currency)
{
    // The sign is handled apart from the digits. For -50 cents the whole part is 0, which cannot
    // carry a minus; -1205 gives 12 and 5, padded to "12.05".
    const qint64 whole = cents < 0 ? -(cents / 100) : cents / 100;
    const qint64 rest = std::llabs(cents % 100);
    const QString amount = QStringLiteral("%1.%2").arg(whole).arg(rest, 2, 10, QLatin1Char('0'));
    const QString sign = cents < 0 ? QStringLiteral("-") : QString();
    const QString code = currency.toUpper();
    if (code == QLatin1String("USD"))
        return sign + QLatin1Char('$') + amount;
    return sign + amount + QLatin1Char(' ') + code;
}

QString esimOfferPrice(const api::OstrelEsimPlan &plan)
{
    if (plan.priceDisplay && !plan.priceDisplay->isEmpty())
        return *plan.priceDisplay;
    return esimMoney(plan.priceCents.value_or(0), plan.currency.value_or(QStringLiteral("USD")));
}

QString esimGroupedIccid(const QString &iccid)
{
    QString grouped;
    for (qsizetype i = 0; i < iccid.size(); i += 4)
        grouped += iccid.mid(i, 4) + QLatin1Char(' ');
    return grouped.trimmed();
}

std::optional<QString> esimCarrierText(const QStringList &carriers, const EsimCarrierOverflow &overflow)
{
    QStringList kept;
    QSet<QString> seen;
    for (const QString &carrier : carriers) {
        const QString name = carrier.trimmed();
        if (name.isEmpty() || seen.contains(name.toLower()))
            continue;
        // Lower case serves the comparison only: " Alpha" followed by "alpha" keeps "Alpha", the
        // first spelling.
        seen.insert(name.toLower());
        kept.append(name);
    }
    if (kept.isEmpty())
        return std::nullopt;
    if (kept.size() <= 3)
        return kept.join(QStringLiteral(", "));
    const QString firstThree = kept.mid(0, 3).join(QStringLiteral(", "));
    const int more = int(kept.size() - 3);
    // With five names kept, `more` is 2. Without a callback the text is just the first three
    // names.
    return overflow ? overflow(firstThree, more) : firstThree;
}

QString esimIccidTail(const QString &iccid) { return iccid.size() >= 4 ? iccid.right(4) : iccid; }

QString esimIccidDigitsTail(const QString &iccid)
{
    QString digits;
    for (const QChar c : iccid) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    return esimIccidTail(digits);
}

QString esimOwnedLocation(const QString &iccid, const QString &rest)
{
    // Encoding turns a "/" in the ICCID into "%2F", so it cannot open another segment; `rest` is
    // added as it is and may hold slashes.
    return QStringLiteral("/esim/owned/") + QString::fromLatin1(QUrl::toPercentEncoding(iccid)) + rest;
}

}  // namespace ostrel::esim
