#pragma once

#include <QDateTime>
#include <QString>

// The small text rules of the account, identity and devices pages. Times are judged against
// `now`, so that tests hold the clock.
namespace ostrel::settings {

namespace account_screen {
// "now" under 90 s (or ahead), then minutes, hours and days ago, from 30 days the local
// month and day ("account.*").
QString _relTime(const QDateTime &time, const QDateTime &now);
// The e-mail's local part cut at ".", "_" and "-" runs, each piece capitalised; `fallback`
// when nothing is left.
QString _nameFromEmail(const QString &email, const QString &fallback);
// Two letters of a name: the first of two words, else the first two of one word; "?" for none.
QString _initialsFrom(const QString &name);
}  // namespace account_screen

namespace identity_screen {
// "just now" under a minute (or ahead), then minutes, hours under a day, else days
// ("identity.time.*").
QString _humanTime(const QDateTime &time, const QDateTime &now);
// The local date as YYYY-MM-DD.
QString _isoDate(const QDateTime &time);
}  // namespace identity_screen

namespace devices_screen {
// "just now" under 90 s (or ahead), then minutes, hours and days ago, from 30 days the local
// month and day ("devices.*").
QString _relTime(const QDateTime &time, const QDateTime &now);
// The first character upper-cased.
QString _capitalized(const QString &text);
}  // namespace devices_screen

}  // namespace ostrel::settings
