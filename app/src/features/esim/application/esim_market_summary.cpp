/*
 * Turns market plans into what the market and a destination's page show: summaries per country and
 * region, filtered and sorted, then the texts and sizes of their cards. Plans come from the live
 * catalogue or the built-in list, are grouped by esimMarketGroup and leave through the browse
 * provider, which follows the catalogue and the chosen continent. esimPlanHomeCountry decides
 * whether a plan counts as a country's own or as regional, so a change there moves plans between
 * the country and region lists.
 */
#include "features/esim/application/esim_market_summary.h"

#include "features/esim/application/esim_providers.h"

#include "features/esim/domain/esim_format.h"
#include "features/esim/presentation/esim_texts.h"
#include "l10n/country_region.h"
#include "ui/ostrel/primitives/ostrel_text.h"

#include <QDebug>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ostrel::esim {

namespace {

QStringList upperCodes(const EsimMarketPlan &plan)
{
    QStringList codes;
    codes.reserve(plan.countries.size());
    for (const EsimMarketCountry &country : plan.countries)
        codes.append(country.iso.toUpper());
    return codes;
}

double dataOf(const EsimMarketPlan &plan) { return plan.dataMb.value_or(0); }

}  // namespace

const QStringList &esimFeaturedCountries()
{
    static const QStringList codes = QStringLiteral("JP US GB FR IT ES DE KR TH CN HK SG AE TR EG AU CA MX BR IN VN")
                                         .split(QLatin1Char(' '));
    return codes;
}

// A priceCents that is set wins even when it is 0: with priceCents 0 and priceUsd 5 the plan has
// no price, because the dollars are read only when the cents are missing. With priceUsd 5 alone
// the result is 500.
std::optional<qint64> esimEffectivePriceCents(const EsimMarketPlan &plan)
{
    std::optional<qint64> cents = plan.priceCents;
    if (!cents && plan.priceUsd > 0)
        cents = qint64(plan.priceUsd) * 100;
    if (cents && *cents < 1)
        return std::nullopt;
    return cents;
}

std::optional<QString> esimPlanHomeCountry(const EsimMarketPlan &plan)
{
    const QStringList codes = upperCodes(plan);
    // A stated countryCount outweighs the list's length: a plan that says 30 but lists one code is
    // not a one-country plan. The list must still hold exactly one code, as that code is the
    // answer.
    const bool oneCountry = plan.countryCount ? *plan.countryCount == 1 : plan.countries.size() == 1;
    if (oneCountry && codes.size() == 1)
        return codes.first();
    const std::optional<QString> region = plan.regionLabel();
    QString label = region ? region->trimmed() : QString();
    if (label.isEmpty())
        return std::nullopt;
    static const QHash<QString, QString> aliases{{QStringLiteral("USA"), QStringLiteral("US")},
                                                 {QStringLiteral("UK"), QStringLiteral("GB")}};
    const QString alias = aliases.value(label.toUpper());
    if (!alias.isEmpty() && codes.contains(alias))
        return alias;
    // The suffix is five characters long, so "Japan Plus" becomes "Japan" and can match JP by name
    // if the plan lists it.
    if (label.toLower().endsWith(QLatin1String(" plus")))
        label = label.chopped(5).trimmed();
    for (const QString &code : codes) {
        if (l10n::esimCountryNameEnglish(code).compare(label, Qt::CaseInsensitive) == 0)
            return code;
    }
    return std::nullopt;
}

bool esimIsCountryPlan(const EsimMarketPlan &plan, const QString &iso)
{
    const std::optional<QString> home = esimPlanHomeCountry(plan);
    return home && *home == iso.toUpper();
}

// Returns a pointer taken from the list, so the plans must outlive the result; null when no plan
// has a price.
const EsimMarketPlan *esimCheapestPlan(const QList<const EsimMarketPlan *> &plans)
{
    const EsimMarketPlan *best = nullptr;
    qint64 bestCents = 0;
    for (const EsimMarketPlan *plan : plans) {
        const std::optional<qint64> cents = esimEffectivePriceCents(*plan);
        if (!cents)
            continue;
        // Strict comparisons keep the earlier plan at a full tie. With 500 cents and 1 GB, then
        // 500 and 3 GB, then 500 and 3 GB again, the second plan wins.
        if (!best || *cents < bestCents || (*cents == bestCents && dataOf(*plan) > dataOf(*best))) {
            best = plan;
            bestCents = *cents;
        }
    }
    return best;
}

std::optional<EsimMarketPlan> esimCheapestPlan(const QList<EsimMarketPlan> &plans)
{
    QList<const EsimMarketPlan *> pointers;
    pointers.reserve(plans.size());
    for (const EsimMarketPlan &plan : plans)
        pointers.append(&plan);
    if (const EsimMarketPlan *best = esimCheapestPlan(pointers))
        return *best;
    return std::nullopt;
}

// Files each plan under the countries it lists, then picks a cheapest plan for each country.
// planCount therefore includes regional plans that cover the country, not just its own.
QList<EsimCountrySummary> esimCountrySummaries(const QList<EsimMarketPlan> &plans)
{
    // The home country of each plan, worked out once.
    std::vector<std::optional<QString>> homes;
    homes.reserve(std::size_t(plans.size()));
    for (const EsimMarketPlan &plan : plans)
        homes.push_back(esimPlanHomeCountry(plan));

    // These three grow together: index gives a code's position, which is the same in order and in
    // filed. The inner lists hold positions in plans, which also index homes.
    QStringList order;
    QHash<QString, int> index;
    std::vector<QList<qsizetype>> filed;
    for (qsizetype i = 0; i < plans.size(); ++i) {
        for (const EsimMarketCountry &country : plans[i].countries) {
            const QString code = country.iso.toUpper();
            if (code == QLatin1String("WW"))
                continue;
            auto it = index.constFind(code);
            if (it == index.constEnd()) {
                it = index.insert(code, int(order.size()));
                order.append(code);
                filed.emplace_back();
            }
            filed[std::size_t(*it)].append(i);
        }
    }

    QList<EsimCountrySummary> summaries;
    summaries.reserve(order.size());
    for (qsizetype c = 0; c < order.size(); ++c) {
        const QString &code = order[c];
        QList<const EsimMarketPlan *> all, home;
        for (qsizetype i : filed[std::size_t(c)]) {
            all.append(&plans[i]);
            if (homes[std::size_t(i)] == code)
                home.append(&plans[i]);
        }
        // A country's own plan is preferred even when a regional one costs less: with a Japan plan
        // at 900 cents and an Asia plan at 500, JP shows 900. The regional price is used only when
        // no own plan has a price.
        const EsimMarketPlan *cheapest = esimCheapestPlan(home);
        if (!cheapest)
            cheapest = esimCheapestPlan(all);
        summaries.append({code, int(all.size()), cheapest ? std::optional<EsimMarketPlan>(*cheapest) : std::nullopt});
    }
    return summaries;
}

QList<EsimRegionSummary> esimRegionSummaries(const QList<EsimMarketPlan> &plans)
{
    QStringList labels;
    QHash<QString, QList<const EsimMarketPlan *>> filed;
    for (const EsimMarketPlan &plan : plans) {
        const std::optional<QString> label = plan.regionLabel();
        if (!label || esimPlanHomeCountry(plan))
            continue;
        auto it = filed.find(*label);
        // Labels are grouped by their exact text, so two spellings give two regions. The separate
        // list keeps the order of first sight, which the hash does not.
        if (it == filed.end()) {
            labels.append(*label);
            it = filed.insert(*label, {});
        }
        it->append(&plan);
    }
    QList<EsimRegionSummary> summaries;
    for (const QString &label : labels) {
        const QList<const EsimMarketPlan *> &members = filed[label];
        EsimRegionSummary summary{label, int(members.size()), {}, std::nullopt};
        QSet<QString> seen;
        for (const EsimMarketPlan *plan : members) {
            for (const EsimMarketCountry &country : plan->countries) {
                // "WW" stays in this list, unlike in the country summaries, because
                // esimRegionIsGlobal looks for it.
                const QString code = country.iso.toUpper();
                if (!seen.contains(code)) {
                    seen.insert(code);
                    summary.countries.append(code);
                }
            }
        }
        if (const EsimMarketPlan *cheapest = esimCheapestPlan(members))
            summary.cheapest = *cheapest;
        summaries.append(std::move(summary));
    }
    std::stable_sort(summaries.begin(), summaries.end(), [](const EsimRegionSummary &a, const EsimRegionSummary &b) {
        return a.label.toLower() < b.label.toLower();
    });
    return summaries;
}

bool esimRegionIsGlobal(const EsimRegionSummary &region)
{
    const QString label = region.label.toLower();
    return label.contains(QLatin1String("global")) || label.contains(QLatin1String("world")) ||
           region.countries.contains(QLatin1String("WW")) || region.countries.size() >= 61;
}

QList<EsimCountrySummary> esimSortCountries(const QList<EsimCountrySummary> &countries, const QStringList &preferred)
{
    QHash<QString, int> position;
    for (int i = 0; i < preferred.size(); ++i)
        position.insert(preferred[i], i);
    // Holds the sort keys, so a name is looked up once per country and not at each comparison.
    // Listed countries need no name, as they are compared by position alone.
    struct Keyed {
        int position;
        QString name;
        const EsimCountrySummary *summary;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(std::size_t(countries.size()));
    for (const EsimCountrySummary &summary : countries) {
        const int at = position.value(summary.iso, -1);
        keyed.push_back({at, at < 0 ? l10n::esimCountryNameEnglish(summary.iso).toLower() : QString(), &summary});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        if (a.position >= 0 && b.position >= 0)
            return a.position < b.position;
        if ((a.position >= 0) != (b.position >= 0))
            return a.position >= 0;
        return a.name < b.name;
    });
    QList<EsimCountrySummary> sorted;
    sorted.reserve(countries.size());
    for (const Keyed &entry : keyed)
        sorted.append(*entry.summary);
    return sorted;
}

// Counts codes per continent and keeps a continent when the label names one of its countries, or
// when it has at least two codes and 15 percent of the known ones. With 17 European and 2 Asian
// codes Asia has 2 of 19, about 0.11, and drops out; with 10 and 2 it has about 0.17 and stays.
// The result can be empty, for instance for two unnamed countries on two continents.
QList<EsimContinent> esimRegionContinents(const EsimRegionSummary &region)
{
    if (esimRegionIsGlobal(region))
        return {EsimContinent::global};
    QList<EsimContinent> order;
    QHash<int, int> counts;
    QSet<int> named;
    int known = 0;
    for (const QString &code : region.countries) {
        const std::optional<EsimContinent> continent = esimContinentOf(code);
        if (!continent)
            continue;
        const int key = int(*continent);
        if (!counts.contains(key))
            order.append(*continent);
        ++counts[key];
        ++known;
        if (!named.contains(key) && esimLabelNames(region.label, code.toUpper()))
            named.insert(key);
    }
    QList<EsimContinent> kept;
    for (EsimContinent continent : order) {
        const int count = counts.value(int(continent));
        // A count of 2 or more also means that known is above 0, so the division never meets a
        // zero.
        if (named.contains(int(continent)) || (count >= 2 && double(count) / double(known) >= 0.15))
            kept.append(continent);
    }
    if (kept.size() >= 4)
        return {EsimContinent::global};
    return kept;
}

EsimMarketGroups esimFilterByContinent(std::optional<EsimContinent> continent, const QList<EsimRegionSummary> &regions,
                                       const QList<EsimCountrySummary> &countries)
{
    if (!continent)
        return {countries, regions};
    EsimMarketGroups kept;
    for (const EsimRegionSummary &region : regions) {
        if (esimRegionContinents(region).contains(*continent))
            kept.regions.append(region);
    }
    for (const EsimCountrySummary &country : countries) {
        // Compares two optionals; the chosen continent is set here, so a code without a continent
        // never matches. Under `global` the countries come out empty, as no code maps to it, and
        // only regions can remain.
        if (esimContinentOf(country.iso) == continent)
            kept.countries.append(country);
    }
    return kept;
}

EsimMarketGroups esimMarketGroup(const QList<EsimMarketPlan> &plans, const QString &query,
                                 std::optional<EsimContinent> continent)
{
    // Summarises all plans before filtering, so the query hides whole destinations but never
    // changes a plan count or a cheapest plan. The query must already be lower case, because only
    // the texts it is searched in are lowered here.
    QList<EsimRegionSummary> regions = esimRegionSummaries(plans);
    QList<EsimCountrySummary> countries = esimCountrySummaries(plans);
    if (!query.isEmpty()) {
        regions.removeIf([&](const EsimRegionSummary &region) { return !region.label.toLower().contains(query); });
        countries.removeIf([&](const EsimCountrySummary &country) {
            return !l10n::esimCountryName(country.iso).toLower().contains(query) &&
                   !l10n::esimCountryNameEnglish(country.iso).toLower().contains(query) &&
                   !country.iso.toLower().contains(query);
        });
    }
    EsimMarketGroups groups = esimFilterByContinent(continent, regions, countries);
    groups.countries = esimSortCountries(groups.countries, esimFeaturedCountries());
    return groups;
}

QList<EsimMarketPlan> esimMarketPlansOf(const core::AsyncValue<api::OstrelEsimCatalog> &catalog)
{
    QList<EsimMarketPlan> plans;
    // Any value counts, even an empty catalogue, which gives an empty list and not the built-in
    // plans. Those fill in whenever there is no value, whether or not an error is present.
    if (catalog.hasValue()) {
        for (const api::OstrelEsimPlan &plan : catalog.value().plans) {
            if (!plan.isTopup)
                plans.append(EsimMarketPlan::fromBff(plan));
        }
        return plans;
    }
    for (const EsimMarketPlan &plan : esimStaticPlans())
        plans.append(plan);
    return plans;
}

const core::StateProvider<std::optional<EsimContinent>> esimMarketContinentProvider{
    "esimMarketContinentProvider", [](core::Ref &) { return std::optional<EsimContinent>(); }};

const core::Family<EsimBrowseResult, EsimBrowseKey> esimMarketBrowseProvider{
    "esimMarketBrowseProvider",
    [](core::Ref &ref, const EsimBrowseKey &key) {
        // Watched and not just read, so a new catalogue or continent produces a new result.
        // key.locale is not used in the body; it only separates results, as country names depend
        // on the language.
        const core::AsyncValue<api::OstrelEsimCatalog> catalog = ref.watch(esimCatalogProvider);
        const std::optional<EsimContinent> continent = ref.watch(esimMarketContinentProvider);
        // An error beside an existing value is not offline, since that value's plans are still the
        // ones listed.
        const bool offline = catalog.hasError() && !catalog.hasValue();
        if (offline)
            qDebug().noquote() << "[esim/catalog] live catalogue unavailable, falling back to kEsimStaticPlans";
        EsimMarketGroups groups = esimMarketGroup(esimMarketPlansOf(catalog), key.q, continent);
        return EsimBrowseResult{std::move(groups.countries), offline, std::move(groups.regions)};
    },
    {.autoDispose = true}};

// ---- Cards

QString esimSummaryPrice(const EsimMarketPlan &plan)
{
    // Reads cents before dollars as esimEffectivePriceCents does, but a plan without a price falls
    // back to its price text. 500 cents give "$5"; 599 leave a remainder of 99 and go through
    // esimMoney.
    std::optional<qint64> cents = plan.priceCents;
    if (!cents && plan.priceUsd >= 1)
        cents = qint64(plan.priceUsd) * 100;
    if (!cents || *cents < 1)
        return plan.priceText.value_or(QString());
    if (*cents % 100 == 0)
        return QLatin1Char('$') + QString::number(*cents / 100);
    return esimMoney(*cents);
}

QString esimSummaryDataDays(const EsimMarketPlan &plan)
{
    if (plan.validityDays < 1)
        return plan.dataLabel;
    return esimText(QStringLiteral("esim.marketplace.planSubtitle"),
                    {{QStringLiteral("data"), plan.dataLabel}, {QStringLiteral("days"), plan.validityDays}});
}

QString esimRegionEmoji(const QString &label, bool global)
{
    const QString globe = QStringLiteral("🌐");
    if (global)
        return globe;
    // The first matching group wins, so the order of the tests decides for mixed labels: "Europe &
    // Asia" gets the European flag, "Asia & Africa" the Asian globe. An unmatched label gets the
    // plain globe.
    const QString lower = label.toLower();
    const auto has = [&](std::initializer_list<const char *> words) {
        return std::any_of(words.begin(), words.end(), [&](const char *word) { return lower.contains(QLatin1String(word)); });
    };
    if (has({"global", "world"}))
        return globe;
    if (has({"europ"}))
        return QStringLiteral("🇪🇺");
    if (has({"asia", "oceania", "pacific"}))
        return QStringLiteral("🌏");
    if (has({"america", "latam", "caribbean"}))
        return QStringLiteral("🌎");
    if (has({"africa", "middle east", "gulf"}))
        return QStringLiteral("🌍");
    return globe;
}

namespace {

// The height of "Ag" and the text laid out on one line.
double lineHeight(const QString &text, const ui::OstrelTextStyle &style, double scale)
{
    QFont font = style.font();
    // At least 1 pixel, as Qt accepts no pixel size of 0. A size of 13 at scale 1.3 is 16.9 and
    // rounds to 17.
    font.setPixelSize(std::max(1, int(std::lround(style.size * scale))));
    // "Ag" gives even an empty text the height of a normal line; the text itself is added because
    // letters from a fallback font can be taller.
    QTextLayout layout(QStringLiteral("Ag") + text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    double height = 0;
    if (line.isValid()) {
        // Setting the width lays the line out, so it must come before the height is read.
        line.setLineWidth(1e6);
        height = line.height();
    }
    layout.endLayout();
    return height;
}

}  // namespace

double esimCountryTileExtent(const QList<EsimCountrySummary> &summaries, double textScale)
{
    using ui::OstrelText::mono;
    using ui::OstrelText::sans;
    const EsimCountrySummary *first = summaries.isEmpty() ? nullptr : &summaries.first();
    const EsimMarketPlan *priced = nullptr;
    bool sale = false;
    // The first summary with a cheapest plan supplies the data and price lines, but a single sale
    // anywhere in the list makes room for the sale line in every tile, so the loop runs to the
    // end.
    for (const EsimCountrySummary &summary : summaries) {
        if (!summary.cheapest)
            continue;
        if (!priced)
            priced = &*summary.cheapest;
        if (esimSaleOf(summary.cheapest->source))
            sale = true;
    }
    double h = 60 + lineHeight(first ? l10n::esimCountryName(first->iso) : QString(), sans({}, 13, {}, -0.01, 600), textScale);
    const QString dataLine = priced ? esimSummaryDataDays(*priced)
                                    : esimText(QStringLiteral("esim.marketplace.plansCount"),
                                               {{QStringLiteral("count"), first ? first->planCount : 0}});
    h += 3 + lineHeight(dataLine, mono({}, 10), textScale);
    if (priced) {
        const QString price = esimSummaryPrice(*priced);
        h += 20 + lineHeight(price, sans({}, 18, {}, -0.01, 700), textScale);
        // The tag and the small price add to the height once, by the taller of the two.
        if (sale)
            h += 4 + std::max(lineHeight(esimText(QStringLiteral("esim.sale.tag")), mono({}, 9), textScale) + 6,
                              lineHeight(price, mono({}, 10), textScale));
    }
    // Rounded up with one to spare, so the extent is never below the measured sum.
    return std::ceil(h) + 1;
}

// ---- The plans of one destination

QString esimUsdCents(std::optional<qint64> cents)
{
    if (!cents || *cents <= 0)
        return QStringLiteral("—");
    const qint64 whole = *cents / 100;
    const qint64 rest = *cents % 100;
    if (rest == 0)
        return QString::number(whole);
    // Padded to two digits: 1205 splits into 12 and 5 and gives "12.05", which without the zero
    // would read "12.5".
    return QString::number(whole) + QLatin1Char('.') + QStringLiteral("%1").arg(rest, 2, 10, QLatin1Char('0'));
}

QString esimUsdAmount(const EsimMarketPlan &plan)
{
    std::optional<qint64> cents = plan.priceCents;
    if (!cents && plan.priceUsd > 0)
        cents = qint64(plan.priceUsd) * 100;
    return esimUsdCents(cents);
}

// Gives a plain number for sorting: a priceCents of 0 stays 0, where esimEffectivePriceCents gives
// none.
qint64 esimPlanCents(const EsimMarketPlan &plan) { return plan.priceCents.value_or(qint64(plan.priceUsd) * 100); }

// At equal prices less data comes first, the opposite of esimCheapestPlan. The data is the
// source's own figure, 0 when missing, and not plan.dataMb. The id comes last, so plans with
// different ids never tie.
bool esimByPriceAsc(const EsimMarketPlan &a, const EsimMarketPlan &b)
{
    const auto sourceData = [](const EsimMarketPlan &plan) {
        return plan.source && plan.source->dataMb ? *plan.source->dataMb : 0.0;
    };
    const qint64 ca = esimPlanCents(a), cb = esimPlanCents(b);
    if (ca != cb)
        return ca < cb;
    const double da = sourceData(a), db = sourceData(b);
    if (da != db)
        return da < db;
    if (a.validityDays != b.validityDays)
        return a.validityDays < b.validityDays;
    return a.id < b.id;
}

// Takes the first plan met of each other region, not its cheapest, and stops at three, so the
// order of the input decides which regions are offered.
QList<EsimMarketPlan> esimOtherRegionPlans(const QList<EsimMarketPlan> &all, const QString &regionLabel)
{
    QList<EsimMarketPlan> taken;
    QSet<QString> labels;
    for (const EsimMarketPlan &plan : all) {
        const std::optional<QString> label = plan.regionLabel();
        if (!label || *label == regionLabel || esimPlanHomeCountry(plan) || labels.contains(*label))
            continue;
        labels.insert(*label);
        taken.append(plan);
        if (taken.size() == 3)
            break;
    }
    return taken;
}

EsimScopePlans esimScopePlans(const QList<EsimMarketPlan> &all, EsimScopeKind kind, const QString &scope)
{
    const QString code = scope.toUpper();
    QList<EsimMarketPlan> matches;
    for (const EsimMarketPlan &plan : all) {
        const bool match = kind == EsimScopeKind::country
                               ? std::any_of(plan.countries.begin(), plan.countries.end(),
                                             [&](const EsimMarketCountry &country) { return country.iso.toUpper() == code; })
                               : plan.regionLabel() == scope;
        if (match)
            matches.append(plan);
    }
    // Sorted before the split, so both lists of a country page come out by price.
    std::stable_sort(matches.begin(), matches.end(), esimByPriceAsc);
    EsimScopePlans split;
    if (kind == EsimScopeKind::region) {
        split.plans = std::move(matches);
        split.regional = esimOtherRegionPlans(all, scope);
        return split;
    }
    // The conditional yields the list itself, so the append lands in split, and the plan is tested
    // before it is moved. A plan that covers this country but has another home goes to the
    // regional list.
    for (EsimMarketPlan &plan : matches)
        (esimIsCountryPlan(plan, code) ? split.plans : split.regional).append(std::move(plan));
    return split;
}

QList<EsimRegionalRow> esimRegionalRows(const QList<EsimMarketPlan> &regional, const QList<EsimMarketPlan> &all)
{
    QStringList labels;
    for (const EsimMarketPlan &plan : regional) {
        const std::optional<QString> label = plan.regionLabel();
        if (label && !labels.contains(*label))
            labels.append(*label);
    }
    QList<EsimRegionalRow> rows;
    for (int j = 0; j < labels.size(); ++j) {
        QSet<QString> codes;
        // Counts over all plans, because regional may hold just one plan of a label. With one plan
        // for JP and KR and another for KR and TH, the row says 3.
        for (const EsimMarketPlan &plan : all) {
            if (plan.regionLabel() != labels[j])
                continue;
            for (const EsimMarketCountry &country : plan.countries)
                codes.insert(country.iso.toUpper());
        }
        // The colour index repeats after three rows: the fourth row gets 0 again.
        rows.append({labels[j], int(codes.size()), j % 3});
    }
    return rows;
}

EsimDataSpan esimDataSpan(const QString &label)
{
    // Digits, dots and commas, then letters only: "1,5 GB" splits into "1,5" and "GB", while "10
    // GB/day" fails on the slash and is returned whole as the number.
    static const QRegularExpression pattern(QStringLiteral("^([\\d.,]+)\\s*([A-Za-z]+)$"));
    const QString trimmed = label.trimmed();
    const QRegularExpressionMatch match = pattern.match(trimmed);
    if (!match.hasMatch())
        return {label, {}};
    return {match.captured(1), match.captured(2)};
}

}  // namespace ostrel::esim
