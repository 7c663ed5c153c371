#pragma once

#include <QDateTime>
#include <QString>

namespace ostrel::l10n {

// A moment in the device's local time, written in a locale's best pattern for an ICU date
// skeleton: "Hm" (hours and minutes), "MMMd" (abbreviated month and day), "yMMMd" and so on.
// The locale is a BCP 47 tag ("en", "ar-AE"); without one, the current interface locale's.
// Formatters are built once per locale and skeleton and kept; interface thread only. An invalid
// moment, or a skeleton ICU cannot use, gives an empty text.
QString formatDateSkeleton(const QDateTime &when, const QString &skeleton, const QString &localeTag);
QString formatDateSkeleton(const QDateTime &when, const QString &skeleton);

}  // namespace ostrel::l10n
