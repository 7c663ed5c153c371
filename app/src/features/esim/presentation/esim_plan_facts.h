#pragma once

#include "features/esim/domain/esim_market_plan.h"

#include <models/esim_owned.h>

#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>

namespace ostrel::esim {

// The facts of a plan page: tiles, ticked cells and text rows, and the owned-plan banner.

struct EsimFactCell {
    QString label;
    bool ok = false;
    QString value;
    QString icon;  // hotspot, topup, phone, speed, usage, calls, check
};
struct EsimTextFact {
    QString label;
    QString value;
};

// The source's network label, else "5G" or "4G LTE".
QString esimNetworkTile(const EsimMarketPlan &plan);
QList<EsimFactCell> esimFactCells(const EsimMarketPlan &plan);
QList<EsimTextFact> esimTextFacts(const EsimMarketPlan &plan);
// "Carrier" texts with "+ n more" beyond three names; none without a name.
std::optional<QString> esimCarriersLine(const QStringList &carriers);

// {label, value} rows of the owned eSIM's plan details sheet.
QList<EsimTextFact> esimPlanDetailsRows(const api::OstrelEsim &esim);

// {label, color, number, unit, fiveG} tiles of data, validity and network.
QVariantList esimFactTiles(const EsimMarketPlan &plan);

}  // namespace ostrel::esim
