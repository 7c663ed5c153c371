#pragma once

#include <models/esim_catalog.h>

#include <QList>
#include <QString>

#include <optional>

namespace ostrel::esim {

// The top-up offers of one owned eSIM split for display: the one that repeats the last
// top-up, the ones with more data than the eSIM holds now (smallest first) and the others in
// the server's order. Offers without a price above 0 never show.
struct EsimTopupGroups {
    std::optional<api::OstrelEsimPlan> sameAsLast;
    QList<api::OstrelEsimPlan> bigger;
    QList<api::OstrelEsimPlan> other;

    static EsimTopupGroups of(const api::OstrelEsimTopupList &list);
    // The offer to pre-select: same as last, else the first bigger, else the first other.
    std::optional<api::OstrelEsimPlan> initial() const;
    bool isEmpty() const { return !sameAsLast && bigger.isEmpty() && other.isEmpty(); }
};

// "$1.99" for one GB of the offer; none without a size or for an unlimited one.
std::optional<QString> esimPricePerGb(const api::OstrelEsimPlan &offer);
// How many GB more than now the offer holds; none when not more or not known.
std::optional<double> esimExtraGb(const api::OstrelEsimPlan &offer, std::optional<double> currentMb);
// The data label, else the size in GB, else "Unlimited".
QString esimOfferData(const api::OstrelEsimPlan &offer);

}  // namespace ostrel::esim
