#pragma once

#include <QDateTime>
#include <QString>

#include <chrono>
#include <optional>

namespace ostrel::call {

// Durations: "4:05" / "1:02:03"; as a timer the minutes are two digits under an hour too ("04:05").
QString callDurationText(std::chrono::seconds duration);
QString callTimerText(std::chrono::seconds duration);

// "!" when blocked; else the first letters of the first two words that start with an ASCII
// letter or digit, upper-cased; "#" when no word is left.
QString callInitials(const std::optional<QString> &name, bool blocked = false);

// Money in micros with exactly two decimals: "$1.23", "1.50 EUR", "−$2.50" (U+2212).
QString formatCallMoney(qint64 micros, const QString &currency = QStringLiteral("USD"));
// A price per minute or message in micros, two to six decimals: "$0.0123", "$0.005".
QString formatCallRate(qint64 micros, const QString &currency);
// Cents as micros, two decimals: "$5.00".
QString formatCallCents(qint64 cents, const QString &currency);
// Cents without decimals when whole: "$5", "$5.05", "12.50 EUR".
QString formatCentsMoney(qint64 cents, const QString &currency);

// Whole days left until `end`, rounded up from whole minutes; never negative.
qint64 callGraceDaysLeft(const QDateTime &end, const QDateTime &now);

}  // namespace ostrel::call
