/*
 * Sorts a server list of top-up offers into display groups and works out the figures shown beside
 * one offer. EsimTopupGroups::of filters by price, takes out the repeat of the last top-up and
 * divides what remains by size; initial() then picks from that result. The free functions each
 * take a single offer and keep no state.
 */
#include "features/esim/application/esim_topup_offers.h"

#include "features/esim/domain/esim_format.h"
#include "features/esim/presentation/esim_texts.h"

#include <algorithm>
#include <cmath>

namespace ostrel::esim {

namespace {

// A missing size is treated like an unlimited plan, so such an offer counts as larger than a known
// size.
bool unknownSize(const api::OstrelEsimPlan &offer) { return offer.unlimited || !offer.dataMb; }

}  // namespace

EsimTopupGroups EsimTopupGroups::of(const api::OstrelEsimTopupList &list)
{
    QList<api::OstrelEsimPlan> priced;
    for (const api::OstrelEsimPlan &offer : list.topups) {
        if (offer.priceCents.value_or(0) > 0)
            priced.append(offer);
    }
    EsimTopupGroups groups;
    qsizetype last = -1;
    if (list.sameAsLast) {
        // The match is kept as an index, so only that one entry leaves the lists; earlier offers
        // with the same code stay in them.
        for (qsizetype i = 0; i < priced.size(); ++i) {
            if (priced[i].planCode.value_or(priced[i].id) == *list.sameAsLast)
                last = i;  // the last match wins
        }
    }
    if (last >= 0)
        groups.sameAsLast = priced[last];
    const std::optional<double> current = list.currentDataMb;
    for (qsizetype i = 0; i < priced.size(); ++i) {
        if (i == last)
            continue;
        const api::OstrelEsimPlan &offer = priced[i];
        // With no current size known, nothing is bigger and the offers go to `other`. At 1,024 MB
        // now, an offer of 1,024 goes to `other` and one of 3,072 to `bigger`.
        const bool bigger = current && (unknownSize(offer) || *offer.dataMb > *current);
        (bigger ? groups.bigger : groups.other).append(offer);
    }
    // Stable, so that offers of one size keep the server's order.
    std::stable_sort(groups.bigger.begin(), groups.bigger.end(), [](const api::OstrelEsimPlan &a, const api::OstrelEsimPlan &b) {
        // Known sizes come first: when only b is unknown this returns true and a goes ahead.
        if (unknownSize(a) != unknownSize(b))
            return unknownSize(b);
        return a.dataMb.value_or(0) < b.dataMb.value_or(0);
    });
    return groups;
}

std::optional<api::OstrelEsimPlan> EsimTopupGroups::initial() const
{
    if (sameAsLast)
        return sameAsLast;
    if (!bigger.isEmpty())
        return bigger.first();
    if (!other.isEmpty())
        return other.first();
    return std::nullopt;
}

std::optional<QString> esimPricePerGb(const api::OstrelEsimPlan &offer)
{
    if (!offer.priceCents || !offer.dataMb || *offer.dataMb <= 0 || offer.unlimited)
        return std::nullopt;
    // 499 cents for 3,072 MB gives 499 * 1024 / 3072 = 166.33, rounded to 166 and shown as
    // "$1.66".
    const double cents = double(*offer.priceCents) * 1024.0 / *offer.dataMb;
    return esimMoney(qint64(std::round(cents)), offer.currency.value_or(QStringLiteral("USD")));
}

std::optional<double> esimExtraGb(const api::OstrelEsimPlan &offer, std::optional<double> currentMb)
{
    if (!currentMb || !offer.dataMb || offer.unlimited)
        return std::nullopt;
    const double more = *offer.dataMb - *currentMb;
    if (more <= 0)
        return std::nullopt;
    return more / 1024.0;
}

QString esimOfferData(const api::OstrelEsimPlan &offer)
{
    if (offer.dataLabel)
        return *offer.dataLabel;
    if (!offer.unlimited && offer.dataMb)
        return esimGbText(*offer.dataMb / 1024.0) + QStringLiteral(" GB");
    return esimText(QStringLiteral("esimLive.manage.unlimited"));
}

}  // namespace ostrel::esim
