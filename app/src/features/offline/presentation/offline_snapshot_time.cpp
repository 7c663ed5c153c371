#include "features/offline/presentation/offline_snapshot_time.h"

#include <QLocale>

namespace ostrel::offline {

QString offlineSnapshotTime(const QString &localeName, const QDateTime &time)
{
    QLocale locale(localeName.isEmpty() ? QStringLiteral("en") : localeName);
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English);
    // Locales that write the day before the month in their short dates do so here too.
    const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
    const bool dayFirst = shortDate.indexOf(QLatin1Char('d')) < shortDate.indexOf(QLatin1Char('M'));
    const QString format = dayFirst ? QStringLiteral("d MMM HH:mm") : QStringLiteral("MMM d HH:mm");
    return locale.toString(time.toLocalTime(), format);
}

}  // namespace ostrel::offline
