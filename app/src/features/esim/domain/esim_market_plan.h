#pragma once

#include <models/esim_catalog.h>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <span>

namespace ostrel::esim {

enum class EsimMarketKind { dataOnly, dataPhone };

struct EsimMarketCountry {
    QString iso;   // as the catalogue gave it
    QString name;  // the code upper-cased for catalogue plans, an English name for built-in ones
};

// A plan as the market shows it, from the live catalogue (fromBff) or the built-in list.
struct EsimMarketPlan {
    QString id;
    std::optional<api::OstrelEsimPlan> source;
    std::optional<QString> whmcsProductId;
    std::optional<QString> planCode;
    QString title;
    std::optional<QString> regionNameKey;
    QString flag;
    QString dataLabel;
    int validityDays = 0;
    int priceUsd = 0;
    std::optional<QString> priceText;
    std::optional<qint64> priceCents;
    EsimMarketKind kind = EsimMarketKind::dataOnly;
    bool regional = false;
    QList<EsimMarketCountry> countries;
    std::optional<int> countryCount;
    std::optional<double> dataMb;
    bool fiveG = false;
    bool hotspot = false;
    std::optional<QString> calls;
    QStringList carriers;
    std::optional<QString> groupName;
    std::optional<QString> regionKey;

    // Never fails.
    static EsimMarketPlan fromBff(const api::OstrelEsimPlan &plan);
    // One country: its localised name and the data label; else the localised region name at
    // regionNameKey when there is one, else the title.
    QString displayTitle() const;
    // Only a plan of more than one country has one: its group name trimmed, else the name of
    // the known region its key names.
    std::optional<QString> regionLabel() const;
};

// The first run of digits of a validity label ("30 days" gives 30, "1-7 days" gives 1).
std::optional<int> esimDaysFromLabel(const std::optional<QString> &label);
// Two letters A-Z (any case): the flag's regional indicators; anything else "🌐".
QString esimFlagFromIso(const QString &code);

// The eleven built-in plans shown while no catalogue is at hand.
std::span<const EsimMarketPlan> esimStaticPlans();
std::optional<EsimMarketPlan> lookupStaticEsimPlan(const QString &id);

struct EsimSale {
    qint64 wasCents = 0;
    std::optional<QDateTime> endsAt;
};
// On sale, with a pre-sale price above 0 and no price or a lower one.
std::optional<EsimSale> esimSaleOf(const std::optional<api::OstrelEsimPlan> &plan);
// "Sale ends " and the end date in the locale's abbreviated form.
QString esimSaleEndsText(const QDateTime &endsAt, const QLocale &locale);

}  // namespace ostrel::esim
