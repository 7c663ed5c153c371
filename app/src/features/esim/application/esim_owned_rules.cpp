/*
 * Derives what is shown for an owned eSIM from its status word, place, expiry and usage. The
 * status tests go through esimStatusWord, so words are compared trimmed and in lower case. The
 * card texts build on one another: place name, then friendly name, then a subtitle that avoids
 * repeating the name. Nothing is stored, and the current time comes in as an argument.
 */
#include "features/esim/application/esim_owned_rules.h"

#include "features/esim/domain/esim_format.h"
#include "features/esim/presentation/esim_texts.h"
#include "l10n/country_region.h"

#include <algorithm>
#include <cmath>

namespace ostrel::esim {

namespace {

QString trimmed(const std::optional<QString> &text) { return text ? text->trimmed() : QString(); }

}  // namespace

QString esimStatusWord(const api::OstrelEsim &esim) { return esim.state.trimmed().toLower(); }

bool esimNeverUsable(const api::OstrelEsim &esim)
{
    const QString word = esimStatusWord(esim);
    return word == QLatin1String("refunded") || word == QLatin1String("failed");
}

bool esimWaitsInstall(const api::OstrelEsim &esim)
{
    const QString word = esimStatusWord(esim);
    return word == QLatin1String("issued") || word == QLatin1String("provisioned") || word == QLatin1String("reserved");
}

bool esimShowUsage(const api::OstrelEsim &esim)
{
    // The flag wins over the word here: an eSIM flagged as expired shows no usage even while its
    // word is "active".
    if (esim.expired)
        return false;
    const QString word = esimStatusWord(esim);
    return word == QLatin1String("active") || word == QLatin1String("installed") || word == QLatin1String("exhausted");
}

std::optional<QString> esimPlaceName(const api::OstrelEsim &esim)
{
    QString code = trimmed(esim.country);
    // A single list entry stands in for a missing country. With several entries none is picked,
    // and the region is used instead.
    if (code.isEmpty() && esim.countries.size() == 1)
        code = esim.countries.first().trimmed();
    if (!code.isEmpty())
        return l10n::esimCountryName(code);
    const QString region = trimmed(esim.region);
    if (!region.isEmpty())
        return region;
    return std::nullopt;
}

QString esimFriendlyName(const api::OstrelEsim &esim)
{
    if (const QString nickname = trimmed(esim.nickname); !nickname.isEmpty())
        return nickname;
    if (const QString plan = trimmed(esim.planName); !plan.isEmpty())
        return plan;
    if (const std::optional<QString> place = esimPlaceName(esim); place && !place->isEmpty())
        return *place;
    return esimText(QStringLiteral("esim.title"));
}

QString esimActivationLabel(const api::OstrelEsim &esim)
{
    const QString word = esimStatusWord(esim);
    // Kept for words without a branch below, such as "issued", unless the expired flag is set.
    const char *key = "esim.list.stateNotInstalled";
    if (word == QLatin1String("active") || word == QLatin1String("installed"))
        key = "esim.list.stateActive";
    else if (word == QLatin1String("exhausted"))
        key = "esim.list.stateUsedUp";
    else if (word == QLatin1String("expired") || esim.expired)
        key = "esim.list.stateExpired";
    else if (word == QLatin1String("failed"))
        key = "esim.list.stateFailed";
    else if (word == QLatin1String("refunded"))
        key = "esim.list.stateRefunded";
    else if (word == QLatin1String("suspended"))
        key = "esim.list.stateSuspended";
    return esimText(QString::fromLatin1(key));
}

std::optional<QString> esimExpiresLabel(const std::optional<QString> &expiresAt, const QDateTime &now)
{
    QString text = trimmed(expiresAt);
    if (text.isEmpty())
        return std::nullopt;
    // A blank may stand for the "T" between date and time.
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    if (blank > 0)
        text[blank] = QLatin1Char('T');
    const QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!at.isValid())
        return std::nullopt;
    // 47 hours ahead give 1 and 30 hours past give -1, while less than a day on either side gives
    // 0 and the text for today.
    const qint64 days = now.msecsTo(at) / (24LL * 3600 * 1000);  // truncated toward zero
    if (days < 0)
        return esimText(QStringLiteral("esim.list.expiryExpired"));
    if (days == 0)
        return esimText(QStringLiteral("esim.list.expiryToday"));
    if (days == 1)
        return esimText(QStringLiteral("esim.list.expiryOneDay"));
    return esimText(QStringLiteral("esim.list.expiryDays"), {{QStringLiteral("days"), days}});
}

QString esimCardSubtitle(const api::OstrelEsim &esim, const QDateTime &now)
{
    const std::optional<QString> expiry = esimNeverUsable(esim) ? std::nullopt : esimExpiresLabel(esim.expiresAt, now);
    const QString name = esimFriendlyName(esim);
    QString plan = trimmed(esim.planName);
    // A plan name equal to the friendly name would say the same thing twice, so it is replaced by
    // the place, or by the data label when the place is missing or equals the name too. For a plan
    // "Japan 5 GB" without a nickname, the subtitle starts with the place.
    if (plan.isEmpty() || plan == name) {
        const std::optional<QString> place = esimPlaceName(esim);
        plan = place && !place->isEmpty() && *place != name ? *place : trimmed(esim.dataLabel);
    }
    if (!plan.isEmpty() && expiry)
        return esimText(QStringLiteral("esim.list.planExpiry"), {{QStringLiteral("plan"), plan}, {QStringLiteral("expiry"), *expiry}});
    if (!plan.isEmpty())
        return plan;
    return expiry.value_or(QString());
}

QString esimMbText(std::optional<double> megabytes)
{
    if (!megabytes)
        return QStringLiteral("—");
    // 1536 MB pass 1.5 to esimGbText; 500 MB stay in MB without decimals.
    if (*megabytes >= 1024)
        return esimText(QStringLiteral("esim.units.gb"), {{QStringLiteral("value"), esimGbText(*megabytes / 1024.0)}});
    return esimText(QStringLiteral("esim.units.mb"), {{QStringLiteral("value"), QString::number(*megabytes, 'f', 0)}});
}

std::optional<double> esimLeftMb(const api::OstrelEsimUsage &usage)
{
    if (!usage.totalMb)
        return std::nullopt;
    // Use above the total gives 0 and not a negative rest: 1200 of 1000 MB leave 0. Missing use
    // counts as 0.
    return std::max(0.0, *usage.totalMb - usage.usedMb.value_or(0));
}

double esimPercentUsed(const api::OstrelEsimUsage &usage)
{
    const double used = usage.usedMb.value_or(0);
    const double total = usage.totalMb.value_or(0);
    // A reported percentage wins; otherwise 256 of 1024 MB give 25. A total of 0 or none gives 0,
    // which avoids the division, and the clamp below turns a reported 104 into 100.
    const double percent = usage.usagePercent ? *usage.usagePercent : (total > 0 ? used / total * 100 : 0);
    return std::clamp(percent, 0.0, 100.0);
}

// With no figures at all this is 100, because missing use counts as nothing used.
double esimPercentLeft(const api::OstrelEsimUsage &usage) { return std::clamp(100 - esimPercentUsed(usage), 0.0, 100.0); }

}  // namespace ostrel::esim
