/*
 * Turns a market plan or an owned eSIM into the labelled facts that a page shows. Optional texts
 * pass through nonEmpty() or a trim, so a blank one is treated like a missing one and either
 * leaves its row out or gives way to a fallback. The functions keep no results between calls and
 * look their texts up each time. The order of the append calls is the order of the rows.
 */
#include "features/esim/presentation/esim_plan_facts.h"

#include "features/esim/domain/esim_format.h"
#include "features/esim/presentation/esim_texts.h"
#include "l10n/country_region.h"

#include <QRegularExpression>
#include <QVariantMap>

namespace ostrel::esim {

namespace {

QString t(const char *key, const QVariantMap &arguments = {}) { return esimText(QString::fromLatin1(key), arguments); }

// Blank counts as missing, but a text that is kept comes back untrimmed.
std::optional<QString> nonEmpty(const std::optional<QString> &text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text;
}

// Splits a text into its figure and unit: "10 GB" gives "10" and "GB", and "1.5GB" gives "1.5" and
// "GB". A text that does not begin with a digit, dot or comma, such as "Unlimited", goes whole
// into number with an empty unit.
QVariantMap bigValue(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^([\\d.,]+)\\s*(.*)$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return {{QStringLiteral("number"), text}, {QStringLiteral("unit"), QString()}};
    return {{QStringLiteral("number"), match.captured(1)}, {QStringLiteral("unit"), match.captured(2)}};
}

}  // namespace

QString esimNetworkTile(const EsimMarketPlan &plan)
{
    // The source's own label wins; the fiveG flag decides when there is no source or its label is
    // blank.
    if (plan.source) {
        if (const auto label = nonEmpty(plan.source->networkLabel))
            return *label;
    }
    return t(plan.fiveG ? "esim.detail.network5g" : "esim.detail.network4g");
}

QList<EsimFactCell> esimFactCells(const EsimMarketPlan &plan)
{
    QList<EsimFactCell> cells;
    cells.append({t("esim.facts.hotspot"), plan.hotspot, t(plan.hotspot ? "esim.facts.hotspotYes" : "esim.facts.hotspotNo"),
                  QStringLiteral("hotspot")});
    const std::optional<api::OstrelEsimPlan> &source = plan.source;
    // Three cases: yes and no each give a cell, ticked or not, while unknown gives none.
    if (source && source->supportsTopup)
        cells.append({t("esim.facts.topUp"), *source->supportsTopup,
                      t(*source->supportsTopup ? "esim.facts.available" : "esim.facts.notAvailable"), QStringLiteral("topup")});
    if (source) {
        // Without a prefix the cell stays, unticked, and reads data only. Speed and live usage
        // below are left out instead when blank.
        const auto prefix = nonEmpty(source->phoneNumberPrefix);
        cells.append({t("esim.facts.phoneNo"), prefix.has_value(), prefix.value_or(t("esim.facts.dataOnly")), QStringLiteral("phone")});
        if (const auto speed = nonEmpty(source->speed))
            cells.append({t("esim.facts.speed"), true, *speed, QStringLiteral("speed")});
        if (const auto usage = nonEmpty(source->usageTracking))
            cells.append({t("esim.facts.liveUsage"), true, *usage, QStringLiteral("usage")});
    }
    // Calls come from the plan's kind but SMS from its source, so a plan without a source can show
    // calls and never SMS. The cell is ticked if at least one of them is there.
    const bool calls = plan.kind == EsimMarketKind::dataPhone;
    const bool sms = source && source->sms;
    const char *value = calls && sms ? "esim.facts.callsAndSms" : calls ? "esim.facts.callsOnly" : sms ? "esim.facts.smsOnly" : "esim.facts.none";
    cells.append({t("esim.facts.callsSms"), calls || sms, t(value), QStringLiteral("calls")});
    return cells;
}

std::optional<QString> esimCarriersLine(const QStringList &carriers)
{
    // The callback only words the names and the number left over; which names are kept is decided
    // in esimCarrierText().
    return esimCarrierText(carriers, [](const QString &names, int more) {
        return t("esim.facts.carrierMore", {{QStringLiteral("names"), names}, {QStringLiteral("count"), more}});
    });
}

QList<EsimTextFact> esimTextFacts(const EsimMarketPlan &plan)
{
    QList<EsimTextFact> facts;
    if (const auto carriers = esimCarriersLine(plan.carriers))
        facts.append({t("esim.facts.carrier"), *carriers});
    if (plan.source) {
        if (const auto policy = nonEmpty(plan.source->activationPolicy))
            facts.append({t("esim.facts.activation"), *policy});
        if (const auto breakout = nonEmpty(plan.source->ipBreakout))
            facts.append({t("esim.facts.ipRouting"), *breakout});
    }
    const int count = plan.countryCount.value_or(int(plan.countries.size()));
    // A stated countryCount wins over the list: a count of 30 with no countries listed reads as
    // 30. Without it, fewer than two listed countries read as one, and so does an empty list.
    const bool one = plan.countryCount ? *plan.countryCount <= 1 : plan.countries.size() < 2;
    facts.append({t("esim.facts.coverage"),
                  one ? t("esim.facts.coverageOne") : t("esim.facts.coverageMany", {{QStringLiteral("count"), count}})});
    if (plan.source) {
        if (const auto brand = nonEmpty(plan.source->providerBrand))
            facts.append({t("esim.facts.provider"), t("esim.facts.providerIssuer", {{QStringLiteral("name"), *brand}})});
    }
    return facts;
}

QList<EsimTextFact> esimPlanDetailsRows(const api::OstrelEsim &esim)
{
    QList<EsimTextFact> rows;
    const std::optional<api::OstrelEsimPlanInfo> &plan = esim.plan;
    // The plan's label comes first, then the eSIM's own. nonEmpty() lets a blank plan label fall
    // through too, which value_or() alone would not do.
    const QString data = nonEmpty(plan ? plan->dataLabel : std::nullopt).value_or(esim.dataLabel.value_or(QString()));
    if (!data.trimmed().isEmpty())
        rows.append({t("esimLive.manage.detailsData"), data});
    if (plan && plan->validityDays)
        rows.append({t("esimLive.manage.detailsValidity"),
                     t("esimLive.manage.detailsValidityDays", {{QStringLiteral("days"), *plan->validityDays}})});
    if (plan) {
        // Service and hotspot have a wording for yes and for no, so a plan shows both rows
        // whatever their values; speed and activation need a text.
        rows.append({t("esimLive.manage.service"), t(plan->voice ? "esimLive.manage.serviceDataCalls" : "esimLive.manage.serviceDataOnly")});
        if (const auto speed = nonEmpty(plan->speed))
            rows.append({t("esimLive.manage.speed"), *speed});
        rows.append({t("esimLive.manage.detailsHotspot"),
                     t(plan->hotspot ? "esimLive.manage.detailsHotspotYes" : "esimLive.manage.detailsHotspotNo")});
        if (const auto policy = nonEmpty(plan->activationPolicy))
            rows.append({t("esimLive.manage.detailsActivation"), *policy});
    }
    QStringList names;
    // The eSIM's own countries are used only when there is no plan at all. A plan with an empty
    // list gives no coverage row.
    for (const QString &code : plan ? plan->countries : esim.countries) {
        if (!code.trimmed().isEmpty())
            names.append(l10n::esimCountryName(code));
    }
    if (!names.isEmpty())
        rows.append({t("esimLive.manage.detailsCoverage"), names.join(QStringLiteral(", "))});
    // Carrier and APN keep their rows without a value and then say that it was not provided.
    rows.append({t("esimLive.manage.carrier"),
                 (plan ? esimCarriersLine(plan->carriers) : std::nullopt).value_or(t("esimLive.manage.detailsNotProvided"))});
    const QString apn = esim.apn.value_or(QString()).trimmed();
    rows.append({t("esimLive.manage.detailsApn"), apn.isEmpty() ? t("esimLive.manage.detailsNotProvided") : apn});
    if (plan) {
        if (const auto provider = nonEmpty(plan->provider))
            rows.append({t("esimLive.manage.provider"), *provider});
    }
    return rows;
}

QVariantList esimFactTiles(const EsimMarketPlan &plan)
{
    QVariantList tiles;
    // A label that is just a dash has no figure to show, so the data tile is left out.
    if (plan.dataLabel != QStringLiteral("—")) {
        QVariantMap tile = bigValue(plan.dataLabel);
        // insert() with a map merges these keys into the number and unit from bigValue().
        tile.insert({{QStringLiteral("label"), t("esim.detail.rowData").toUpper()}, {QStringLiteral("color"), QStringLiteral("accent")}});
        tiles.append(tile);
    }
    if (plan.validityDays > 0) {
        // The translated text is split, so the unit is in the user's language. A translation with
        // a word before the number would land whole in number.
        QVariantMap tile = bigValue(t("esim.detail.validityDays", {{QStringLiteral("days"), plan.validityDays}}));
        tile.insert({{QStringLiteral("label"), t("esim.detail.rowValidity").toUpper()}, {QStringLiteral("color"), QStringLiteral("ok")}});
        tiles.append(tile);
    }
    const QString network = esimNetworkTile(plan);
    // A label that starts with 5G is cut down to it: "5G / LTE" gives the number "5G" and fiveG
    // true, while "4G LTE" stays whole. Unlike the two tiles above, this one is added for every
    // plan.
    const bool fiveG = network.toUpper().startsWith(QLatin1String("5G"));
    tiles.append(QVariantMap{{QStringLiteral("label"), t("esim.detail.rowNetwork").toUpper()},
                             {QStringLiteral("color"), QStringLiteral("lime")},
                             {QStringLiteral("number"), fiveG ? QStringLiteral("5G") : network},
                             {QStringLiteral("unit"), QString()},
                             {QStringLiteral("fiveG"), fiveG}});
    return tiles;
}

}  // namespace ostrel::esim
