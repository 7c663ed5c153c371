#pragma once

#include <models/esim_owned.h>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <optional>

namespace ostrel::esim {

// The owned eSIM's usage section and identity-check card, as the page binds them.

// "TODAY", "YESTERDAY", "3 DAYS AGO", "EARLIER" for the undated group, else the key upper-cased.
QString esimUsageRelativeLabel(const QString &key, const QDateTime &now);
// Megabytes, else percentages, in history order; snapshots with neither add no point.
QList<double> esimUsageSeries(const QList<api::OstrelEsimUsage> &history);
// "—", "700 MB", "1.5 GB" in the owned page's own units.
QString esimLiveMbText(std::optional<double> megabytes);

// {empty, noHistory, trendShown, series, trendLabel, trendValue, groups: [{label, rows:
// [{time, amount}]}]} with the section's captions under "texts".
QVariantMap esimUsageSectionView(const api::OstrelEsimUsageList &usage, const QDateTime &now);

// The identity-check link on this build's provider domain (OSTREL_ESIM_KYC_DOMAIN).
std::optional<QUrl> esimSafeKycUri(const std::optional<QString> &text);
// {title, message, button (empty: none), uri}: a button only for a safe link.
QVariantMap esimKycCardView(const std::optional<QString> &kycUrl);

}  // namespace ostrel::esim
