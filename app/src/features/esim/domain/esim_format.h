#pragma once

#include <models/esim_catalog.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace ostrel::esim {

// The small texts and checks that the eSIM screens share. Money is integer cents with a
// three-letter currency code; data sizes are MB, 1,024 MB to the gigabyte.

// 10 to 22 ASCII digits and nothing else.
bool isValidIccid(const QString &text);

// Gigabytes rounded to one decimal (halves away from zero): "2" when whole, else "1.5".
QString esimGbText(double gigabytes);
// "1.5 GB" for 1,536 MB; none for none, zero or a negative amount.
std::optional<QString> esimGbLabel(std::optional<double> megabytes);

// "-$12.05" for USD (any case), "12.05 EUR" otherwise.
QString esimMoney(qint64 cents, const QString &currency = QStringLiteral("USD"));
// The plan's display price when it has one, else its cents (0 when absent) in its currency.
QString esimOfferPrice(const api::OstrelEsimPlan &plan);

// "8944 5000 1234 5678 9012": groups of four, the last possibly shorter.
QString esimGroupedIccid(const QString &iccid);

// Carrier names trimmed, empty ones and later case-insensitive repeats dropped: none when
// nothing is left, up to three joined with ", ", else `overflow` of the first three joined
// and the number left out.
using EsimCarrierOverflow = std::function<QString(const QString &firstThree, int more)>;
std::optional<QString> esimCarrierText(const QStringList &carriers, const EsimCarrierOverflow &overflow);

// The last four characters of an ICCID, or the whole of a shorter one.
QString esimIccidTail(const QString &iccid);
// The same tail taken from the ICCID's digits only, for file names.
QString esimIccidDigitsTail(const QString &iccid);

// "/esim/owned/" + the ICCID as one path segment + `rest` (for example "/install").
QString esimOwnedLocation(const QString &iccid, const QString &rest = {});

}  // namespace ostrel::esim
