/*
 * Builds the plans that the market lists, either from a catalogue plan through fromBff or from a
 * fixed table filled by builtIn. Both ways end in the same EsimMarketPlan, and displayTitle and
 * regionLabel work from its fields without asking where it came from. Fields that a source does
 * not supply stay unset, so readers need a fallback for them. The sale functions work on the
 * catalogue plan itself, which fromBff keeps in `source`.
 */
#include "features/esim/domain/esim_market_plan.h"

#include "features/esim/domain/esim_format.h"
#include "features/esim/presentation/esim_texts.h"
#include "l10n/country_region.h"

#include <QLocale>
#include <QRegularExpression>

#include <vector>

namespace ostrel::esim {

namespace {

// The word boundaries limit the change to the whole word: "Turkey 5 GB" becomes "Türkiye 5 GB",
// while "Turkeys" stays as it is.
QString withTurkiye(QString name)
{
    static const QRegularExpression turkey(QStringLiteral("\\bTurkey\\b"));
    return name.replace(turkey, QStringLiteral("Türkiye"));
}

// Whole dollars drop the decimals: 1200 gives "$12" and 1250 gives "$12.50". QString::number
// ignores the locale, so the separator is a point everywhere.
QString priceTextOf(qint64 cents)
{
    if (cents % 100 == 0)
        return QLatin1Char('$') + QString::number(cents / 100);
    return QLatin1Char('$') + QString::number(double(cents) / 100.0, 'f', 2);
}

// The title, flag and country names are read as UTF-8 because they hold letters and emoji outside
// Latin-1; the id, data label and codes are plain ASCII. countryCount is passed apart from the
// list, since a plan may name only some of its countries: "eu-data" lists 8 and counts 39.
// priceText, priceCents and `source` stay unset.
EsimMarketPlan builtIn(const char *id, const char *title, std::optional<QString> regionNameKey, const char *flag,
                       const char *dataLabel, int days, int priceUsd, bool regional,
                       std::initializer_list<std::pair<const char *, const char *>> countries, int countryCount,
                       std::optional<QString> regionKey)
{
    EsimMarketPlan plan;
    plan.id = QString::fromLatin1(id);
    plan.title = QString::fromUtf8(title);
    plan.regionNameKey = std::move(regionNameKey);
    plan.flag = QString::fromUtf8(flag);
    plan.dataLabel = QString::fromLatin1(dataLabel);
    plan.validityDays = days;
    plan.priceUsd = priceUsd;
    plan.regional = regional;
    for (const auto &[code, name] : countries)
        plan.countries.append(EsimMarketCountry{QString::fromLatin1(code), QString::fromUtf8(name)});
    plan.countryCount = countryCount;
    plan.regionKey = std::move(regionKey);
    return plan;
}

std::optional<QString> key(const char *text) { return QString::fromLatin1(text); }

}  // namespace

std::optional<int> esimDaysFromLabel(const std::optional<QString> &label)
{
    if (!label || label->isEmpty())
        return std::nullopt;
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    const QRegularExpressionMatch match = digits.match(*label);
    if (!match.hasMatch())
        return std::nullopt;
    // A run of digits too long for an int fails here and gives none, not a wrapped number.
    bool ok = false;
    const int days = match.captured(0).toInt(&ok);
    return ok ? std::optional<int>(days) : std::nullopt;
}

QString esimFlagFromIso(const QString &code)
{
    static const QString globe = QStringLiteral("🌐");
    if (code.size() != 2)
        return globe;
    // Upper-casing comes first so that "fr" and "FR" pass the same A-Z test below.
    const QString upper = code.toUpper();
    QString flag;
    for (const QChar c : upper) {
        if (c < QLatin1Char('A') || c > QLatin1Char('Z'))
            return globe;
        // The offset moves "A" (65) to 127462, the first regional indicator, so "FR" becomes
        // 127467 and 127479. These lie above 16 bits, hence the UCS-4 conversion, which writes
        // each as a surrogate pair.
        const char32_t indicator = char32_t(c.unicode()) + 127397;
        flag += QString::fromUcs4(&indicator, 1);
    }
    return flag;
}

EsimMarketPlan EsimMarketPlan::fromBff(const api::OstrelEsimPlan &plan)
{
    EsimMarketPlan market;
    const QString name = plan.name.value_or(QString());
    if (!name.isEmpty())
        market.title = name;
    else if (plan.countries.size() == 1)
        market.title = l10n::esimCountryName(plan.countries.first());
    else
        market.title = QStringLiteral("eSIM Plan");
    market.title = withTurkiye(market.title);

    // Four countries make a plan regional even when it names no region; with three and no region
    // it is not, and it carries the flag of the first one.
    market.regional = !plan.regions.isEmpty() || plan.countries.size() > 3;
    market.flag = market.regional          ? QStringLiteral("🌍")
                  : plan.countries.isEmpty() ? QStringLiteral("🌐")
                                             : esimFlagFromIso(plan.countries.first());
    // The catalogue's own label wins. Otherwise the size decides: 2048 MB is shown as GB from the
    // quotient 2.0, 512.4 MB is rounded to "512 MB", and no size at all gives a dash.
    if (plan.dataLabel && !plan.dataLabel->isEmpty())
        market.dataLabel = *plan.dataLabel;
    else if (!plan.dataMb)
        market.dataLabel = QStringLiteral("—");
    else if (*plan.dataMb >= 1024)
        market.dataLabel = esimGbText(*plan.dataMb / 1024.0) + QStringLiteral(" GB");
    else
        market.dataLabel = QString::number(qint64(std::llround(*plan.dataMb))) + QStringLiteral(" MB");
    // 0 stands for a validity that neither the number nor the label gives.
    market.validityDays = plan.validityDays ? int(*plan.validityDays) : esimDaysFromLabel(plan.validityLabel).value_or(0);
    // The division drops the cents, so 1250 gives 12 here; the exact amount stays in priceCents
    // and, unless the catalogue has its own display text, in priceText.
    market.priceUsd = plan.priceCents ? int(*plan.priceCents / 100) : 0;
    if (plan.priceDisplay && !plan.priceDisplay->isEmpty())
        market.priceText = *plan.priceDisplay;
    else if (plan.priceCents)
        market.priceText = priceTextOf(*plan.priceCents);
    market.priceCents = plan.priceCents;
    market.kind = plan.voice || (plan.calls && !plan.calls->isEmpty()) ? EsimMarketKind::dataPhone : EsimMarketKind::dataOnly;
    // The name is just the code in capitals; displayTitle looks up the real country name from
    // `iso` when it needs one.
    for (const QString &code : plan.countries)
        market.countries.append(EsimMarketCountry{code, code.toUpper()});
    market.countryCount = int(plan.countries.size());
    market.id = plan.id;
    market.whmcsProductId = plan.whmcsProductId;
    market.planCode = plan.planCode;
    market.dataMb = plan.dataMb;
    market.fiveG = plan.fiveG;
    market.hotspot = plan.hotspot;
    market.calls = plan.calls;
    market.carriers = plan.carriers;
    market.groupName = plan.groupName;
    // The pointer is null when no region is known for the plan, and regionKey then stays unset.
    if (const l10n::EsimRegion *region = l10n::resolveRegionForPlan(plan.groupName, plan.regions))
        market.regionKey = region->key;
    market.source = plan;
    return market;
}

QString EsimMarketPlan::displayTitle() const
{
    // The stated count goes before the list's length. "global-data" lists the single entry "WW"
    // but counts 132, so it is titled by its region and not as one country.
    const int count = countryCount.value_or(int(countries.size()));
    if (count == 1 && !countries.isEmpty())
        return l10n::esimCountryName(countries.first().iso) + QLatin1Char(' ') + dataLabel;
    if (auto region = l10n::esimLocalized(regionNameKey))
        return *region;
    return title;
}

std::optional<QString> EsimMarketPlan::regionLabel() const
{
    // A key alone is not enough: "jp-data" has the key "asia" but counts one country, so it gets
    // no label.
    const bool several = countryCount ? *countryCount > 1 : countries.size() > 1;
    if (!several)
        return std::nullopt;
    if (groupName && !groupName->trimmed().isEmpty())
        return groupName->trimmed();
    if (regionKey) {
        if (const l10n::EsimRegion *region = l10n::esimRegionByKey(*regionKey))
            return region->displayLabel();
    }
    return std::nullopt;
}

std::span<const EsimMarketPlan> esimStaticPlans()
{
    // Built once, on the first call, and not changed afterwards, which keeps the returned span
    // valid for later use.
    static const std::vector<EsimMarketPlan> plans{
        builtIn("eu-data", "Europe", key("esim.regionNames.europe"), "🇪🇺", "5 GB", 7, 6, true,
                {{"FR", "France"}, {"DE", "Germany"}, {"ES", "Spain"}, {"IT", "Italy"}, {"NL", "Netherlands"},
                 {"BE", "Belgium"}, {"PT", "Portugal"}, {"SE", "Sweden"}},
                39, key("europe")),
        builtIn("asia-data", "Asia", key("esim.regionNames.asia"), "🌏", "8 GB", 15, 12, true,
                {{"JP", "Japan"}, {"KR", "South Korea"}, {"TW", "Taiwan"}, {"HK", "Hong Kong"}, {"SG", "Singapore"},
                 {"TH", "Thailand"}},
                12, key("asia")),
        builtIn("latam-data", "Latin America", key("esim.regionNames.latinAmerica"), "🌎", "6 GB", 10, 11, true,
                {{"MX", "Mexico"}, {"BR", "Brazil"}, {"AR", "Argentina"}, {"CL", "Chile"}, {"CO", "Colombia"}, {"PE", "Peru"}},
                12, key("americas")),
        builtIn("global-data", "Global", key("esim.regionNames.global"), "🌐", "3 GB", 30, 18, true,
                {{"WW", "132 countries"}}, 132, key("global")),
        builtIn("jp-data", "Japan", std::nullopt, "🇯🇵", "5 GB", 10, 9, false, {{"JP", "Japan"}}, 1, key("asia")),
        builtIn("us-data", "United States", std::nullopt, "🇺🇸", "5 GB", 15, 12, false, {{"US", "United States"}}, 1,
                key("americas")),
        builtIn("gb-data", "United Kingdom", std::nullopt, "🇬🇧", "5 GB", 15, 10, false, {{"GB", "United Kingdom"}}, 1,
                key("europe")),
        builtIn("th-data", "Thailand", std::nullopt, "🇹🇭", "10 GB", 15, 8, false, {{"TH", "Thailand"}}, 1, key("asia")),
        builtIn("tr-data", "Türkiye", std::nullopt, "🇹🇷", "5 GB", 10, 9, false, {{"TR", "Türkiye"}}, 1, key("europe")),
        builtIn("au-data", "Australia", std::nullopt, "🇦🇺", "5 GB", 15, 13, false, {{"AU", "Australia"}}, 1,
                key("oceania")),
        builtIn("za-data", "South Africa", std::nullopt, "🇿🇦", "3 GB", 10, 11, false, {{"ZA", "South Africa"}}, 1,
                key("africa")),
    };
    return plans;
}

// The match is exact, letter case included, and the caller gets its own copy.
std::optional<EsimMarketPlan> lookupStaticEsimPlan(const QString &id)
{
    for (const EsimMarketPlan &plan : esimStaticPlans()) {
        if (plan.id == id)
            return plan;
    }
    return std::nullopt;
}

std::optional<EsimSale> esimSaleOf(const std::optional<api::OstrelEsimPlan> &plan)
{
    // The tests run left to right, so nothing is read from an absent plan or an absent price.
    if (!plan || !plan->onSale || !plan->originalRetailCents || *plan->originalRetailCents <= 0)
        return std::nullopt;
    // A pre-sale price of 2000 with a price of 1500 is a sale; with a price of 2000 or more there
    // is no reduction to show.
    if (plan->priceCents && *plan->priceCents >= *plan->originalRetailCents)
        return std::nullopt;
    return EsimSale{*plan->originalRetailCents, plan->saleEndsAt};
}

QString esimSaleEndsText(const QDateTime &endsAt, const QLocale &locale)
{
    // The day is taken in the device's zone: an end at 23:30 UTC falls on the next date where the
    // clock is an hour ahead.
    const QString date = locale.toString(endsAt.toLocalTime().date(), QStringLiteral("MMM d, yyyy"));
    return esimText(QStringLiteral("esim.sale.ends"), {{QStringLiteral("date"), date}});
}

}  // namespace ostrel::esim
