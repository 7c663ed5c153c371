/*
 * Turns the usage history and the identity-check link of an owned eSIM into plain maps for the
 * page. esimUsageSectionView does most of the work: it groups the snapshots by date, words each
 * group and amount through the helpers above it, and adds the trend series with a text summary.
 * esimKycCardView words its card by whether the link passes the domain check. Nothing here keeps
 * state, and the caller passes the current time in.
 */
#include "features/esim/presentation/esim_usage_views.h"

#include "features/esim/domain/esim_format.h"
#include "features/esim/domain/esim_usage.h"
#include "features/esim/presentation/esim_texts.h"

#include <ostrel/build_settings.h>

#include <QVariantList>

#include <algorithm>

namespace ostrel::esim {

namespace {

QString t(const char *key, const QVariantMap &arguments = {}) { return esimText(QString::fromLatin1(key), arguments); }

}  // namespace

QString esimUsageRelativeLabel(const QString &key, const QDateTime &now)
{
    // The undated group's key is a marker and not a date, so it is dealt with before any date
    // arithmetic.
    if (key == kEsimUsageUnknownDate)
        return t("esimLive.usage.earlier");
    const std::optional<qint64> days = esimUsageDaysAgo(key, now.date());
    // An empty optional equals neither 0 nor 1, so a key without a day count passes both tests and
    // ends up upper-cased below.
    if (days == 0)
        return t("esimLive.usage.today");
    if (days == 1)
        return t("esimLive.usage.yesterday");
    // Two to six days are counted, so 3 gives the argument days = 3; a count of 7, or a negative
    // one, shows the key itself.
    if (days && *days >= 2 && *days <= 6)
        return t("esimLive.usage.daysAgo", {{QStringLiteral("days"), int(*days)}});
    return key.toUpper();
}

QList<double> esimUsageSeries(const QList<api::OstrelEsimUsage> &history)
{
    QList<double> series;
    for (const api::OstrelEsimUsage &snapshot : history) {
        if (snapshot.usedMb)
            series.append(*snapshot.usedMb);
        else if (snapshot.usagePercent)
            series.append(*snapshot.usagePercent);
    }
    return series;
}

QString esimLiveMbText(std::optional<double> megabytes)
{
    if (!megabytes)
        return QStringLiteral("—");
    // 1536 MB gives 1536 / 1024 = 1.5 for the gigabyte text, while 700 stays in megabytes without
    // decimals.
    if (*megabytes >= 1024)
        return t("esimLive.units.gb", {{QStringLiteral("value"), esimGbText(*megabytes / 1024.0)}});
    return t("esimLive.units.mb", {{QStringLiteral("value"), QString::number(*megabytes, 'f', 0)}});
}

QVariantMap esimUsageSectionView(const api::OstrelEsimUsageList &usage, const QDateTime &now)
{
    const QList<api::OstrelEsimUsage> &history = usage.history;
    // One entry per snapshot, a missing time included, so that the row indexes in each group also
    // index history.
    QList<std::optional<QString>> times;
    times.reserve(history.size());
    for (const api::OstrelEsimUsage &snapshot : history)
        times.append(snapshot.snapshotAt);
    QVariantList groups;
    for (const EsimUsageDateGroup &group : esimUsageDateGroups(times)) {
        QVariantList rows;
        for (int index : group.rows) {
            const api::OstrelEsimUsage &snapshot = history.at(index);
            const QString amount = snapshot.usedMb         ? esimLiveMbText(snapshot.usedMb)
                                   : snapshot.usagePercent ? QString::number(*snapshot.usagePercent, 'f', 0) + QLatin1Char('%')
                                                           : QStringLiteral("—");
            rows.append(QVariantMap{{QStringLiteral("time"), esimUsageTimeOnly(snapshot.snapshotAt).value_or(QStringLiteral("—"))},
                                    {QStringLiteral("amount"), amount}});
        }
        groups.append(QVariantMap{{QStringLiteral("label"), esimUsageRelativeLabel(group.key, now)},
                                  {QStringLiteral("rows"), rows}});
    }
    const QList<double> series = esimUsageSeries(history);
    QVariantList points;
    for (double value : series)
        points.append(value);
    QString trendValue;
    // On an empty list max_element would return end(), which must not be dereferenced. For 200,
    // 700, 500 the current value is 500, the last point, and the peak is 700.
    if (!series.isEmpty()) {
        trendValue = t("esim.sparkline.semanticsValue",
                       {{QStringLiteral("current"), QString::number(series.last(), 'f', 0)},
                        {QStringLiteral("peak"), QString::number(*std::max_element(series.begin(), series.end()), 'f', 0)}});
    }
    // With no history, usage.latest decides between empty and noHistory, so the two are never both
    // true.
    return {{QStringLiteral("empty"), !usage.latest && history.isEmpty()},
            {QStringLiteral("noHistory"), bool(usage.latest) && history.isEmpty()},
            {QStringLiteral("trendShown"), history.size() >= 2},
            {QStringLiteral("series"), points},
            {QStringLiteral("trendLabel"), t("esim.sparkline.semanticsLabel")},
            {QStringLiteral("trendValue"), trendValue},
            {QStringLiteral("groups"), groups},
            {QStringLiteral("texts"),
             QVariantMap{{QStringLiteral("empty"), t("esimLive.usage.empty")},
                         {QStringLiteral("noHistory"), t("esimLive.usage.noHistory")},
                         {QStringLiteral("trend"), t("esimLive.usage.trend")},
                         {QStringLiteral("history"), t("esimLive.usage.history")}}}};
}

std::optional<QUrl> esimSafeKycUri(const std::optional<QString> &text)
{
    return esimSafeKycUri(text, QString::fromUtf8(build::kEsimKycDomain.data(), qsizetype(build::kEsimKycDomain.size())));
}

QVariantMap esimKycCardView(const std::optional<QString> &kycUrl)
{
    // One check settles message, button and address together: a link that does not pass gives the
    // support message, an empty caption and an empty QUrl.
    const std::optional<QUrl> uri = esimSafeKycUri(kycUrl);
    return {{QStringLiteral("title"), t("esimLive.kyc.title")},
            {QStringLiteral("message"), uri ? t("esimLive.kyc.verify") : t("esimLive.kyc.viaSupport")},
            {QStringLiteral("button"), uri ? t("esimLive.kyc.open") : QString()},
            {QStringLiteral("uri"), uri ? *uri : QUrl()}};
}

}  // namespace ostrel::esim
