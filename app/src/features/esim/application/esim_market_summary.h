#pragma once

#include "core/providers/providers.h"
#include "features/esim/application/esim_continents.h"
#include "features/esim/domain/esim_market_plan.h"

#include <models/esim_catalog.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <tuple>

namespace ostrel::esim {

// The market lists destinations, not plans: one summary per country and per multi-country
// region, each with its cheapest plan. All of it is pure computation on plans in memory.

// The countries that have a landmark drawing, in the market's leading order.
const QStringList &esimFeaturedCountries();

// priceCents, else whole dollars above 0; a value below 1 is no price.
std::optional<qint64> esimEffectivePriceCents(const EsimMarketPlan &plan);

// The one country a plan is for: its only code, or the country its region label names among
// its codes ("USA", "Japan Plus"); none for a regional plan.
std::optional<QString> esimPlanHomeCountry(const EsimMarketPlan &plan);
bool esimIsCountryPlan(const EsimMarketPlan &plan, const QString &iso);
// The lowest effective price; at equal prices more data; at a full tie the earlier plan.
const EsimMarketPlan *esimCheapestPlan(const QList<const EsimMarketPlan *> &plans);
std::optional<EsimMarketPlan> esimCheapestPlan(const QList<EsimMarketPlan> &plans);

struct EsimCountrySummary {
    QString iso;  // upper case, never "WW"
    int planCount = 0;
    std::optional<EsimMarketPlan> cheapest;
};

struct EsimRegionSummary {
    QString label;
    int planCount = 0;
    QStringList countries;  // distinct upper-case codes, first seen first
    std::optional<EsimMarketPlan> cheapest;
};

// In the order the codes are first met; the cheapest prefers the country's own plans.
QList<EsimCountrySummary> esimCountrySummaries(const QList<EsimMarketPlan> &plans);
// Plans with a region label and no home country, by label lower-cased.
QList<EsimRegionSummary> esimRegionSummaries(const QList<EsimMarketPlan> &plans);
// "global"/"world" in the label, "WW" among the codes, or 61 codes and more.
bool esimRegionIsGlobal(const EsimRegionSummary &region);
// Listed codes first in the list's order, the rest by English name.
QList<EsimCountrySummary> esimSortCountries(const QList<EsimCountrySummary> &countries, const QStringList &preferred);
// The continents a region belongs to, first counted first; {global} when worldwide or four and more.
QList<EsimContinent> esimRegionContinents(const EsimRegionSummary &region);

struct EsimMarketGroups {
    QList<EsimCountrySummary> countries;
    QList<EsimRegionSummary> regions;
};
EsimMarketGroups esimFilterByContinent(std::optional<EsimContinent> continent, const QList<EsimRegionSummary> &regions,
                                       const QList<EsimCountrySummary> &countries);
// Filtered by the query (trimmed, lower case) and continent, ordered for display.
EsimMarketGroups esimMarketGroup(const QList<EsimMarketPlan> &plans, const QString &query,
                                 std::optional<EsimContinent> continent);

// The catalogue's plans without top-ups as market plans; the built-in plans without a catalogue.
QList<EsimMarketPlan> esimMarketPlansOf(const core::AsyncValue<api::OstrelEsimCatalog> &catalog);

// The continent chosen in the market, none for all; kept for the run.
extern const core::StateProvider<std::optional<EsimContinent>> esimMarketContinentProvider;

struct EsimBrowseKey {
    QString locale;  // keeps the results of two languages apart
    QString q;       // trimmed and lower case

    friend bool operator==(const EsimBrowseKey &, const EsimBrowseKey &) = default;
    friend bool operator<(const EsimBrowseKey &a, const EsimBrowseKey &b)
    {
        return std::tie(a.locale, a.q) < std::tie(b.locale, b.q);
    }
};
struct EsimBrowseResult {
    QList<EsimCountrySummary> countries;
    bool offline = false;  // the catalogue failed and has no value: built-in plans
    QList<EsimRegionSummary> regions;
};
extern const core::Family<EsimBrowseResult, EsimBrowseKey> esimMarketBrowseProvider;

// ---- Cards

// "$5" for whole dollars, else "$5.99"; without a price the display price or "".
QString esimSummaryPrice(const EsimMarketPlan &plan);
// "5 GB · 30d", or the data label alone without days.
QString esimSummaryDataDays(const EsimMarketPlan &plan);
// One emoji for a region label.
QString esimRegionEmoji(const QString &label, bool global = false);

// The one height of every country tile, from the first entries' measured lines at the text scale.
double esimCountryTileExtent(const QList<EsimCountrySummary> &summaries, double textScale = 1.0);

// ---- The plans of one destination

enum class EsimScopeKind { country, region };

// "12" for 1200 cents, "12.05", "0.99"; "—" for none, 0 or less.
QString esimUsdCents(std::optional<qint64> cents);
QString esimUsdAmount(const EsimMarketPlan &plan);
// priceCents, else whole dollars × 100.
qint64 esimPlanCents(const EsimMarketPlan &plan);
// Price, the source's data, validity, id.
bool esimByPriceAsc(const EsimMarketPlan &a, const EsimMarketPlan &b);

struct EsimScopePlans {
    QList<EsimMarketPlan> plans;     // the destination's own plans, by price
    QList<EsimMarketPlan> regional;  // regional alternatives
};
// A country page lists the country's own plans and the regional plans that cover it; a region
// page its plans and up to three other regions.
EsimScopePlans esimScopePlans(const QList<EsimMarketPlan> &all, EsimScopeKind kind, const QString &scope);
QList<EsimMarketPlan> esimOtherRegionPlans(const QList<EsimMarketPlan> &all, const QString &regionLabel);

struct EsimRegionalRow {
    QString label;
    int countryCount = 0;  // distinct codes over every plan of the label
    int colorIndex = 0;    // 0 accent, 1 lime, 2 ok
};
QList<EsimRegionalRow> esimRegionalRows(const QList<EsimMarketPlan> &regional, const QList<EsimMarketPlan> &all);

// "10 GB" and "10GB" give {"10", "GB"}; a label without a leading number is all number.
struct EsimDataSpan {
    QString number;
    QString unit;
};
EsimDataSpan esimDataSpan(const QString &label);

}  // namespace ostrel::esim
