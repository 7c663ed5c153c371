/*
 * Checks the rules that turn plans and owned eSIMs into what the screens show. Market plans are
 * grouped into countries and regions, which then feed the continent filter, the destination lists,
 * the card texts and the artwork. The later tests cover amounts, expiry and usage of an owned
 * eSIM, and the sorting of top-up offers into groups. The helper plan() builds the market plans,
 * and where the order of a list matters the tests compare ids or country codes.
 */
#include "features/esim/application/esim_market_summary.h"
#include "features/esim/application/esim_owned_rules.h"
#include "features/esim/application/esim_topup_offers.h"
#include "features/esim/presentation/esim_destination_art.h"

#include <gtest/gtest.h>

namespace ostrel::esim::test {
namespace {

// A market plan of the given codes, cents, data and group name.
EsimMarketPlan plan(const QString &id, const QStringList &codes, std::optional<qint64> cents, std::optional<double> mb = {},
                    std::optional<QString> group = {})
{
    EsimMarketPlan p;
    p.id = id;
    // The code fills both members of the country entry, so an English name seen in a result has to
    // come from a lookup and not from the plan.
    for (const QString &code : codes)
        p.countries.append({code, code});
    p.priceCents = cents;
    p.dataMb = mb;
    p.groupName = group;
    p.dataLabel = QStringLiteral("5 GB");
    return p;
}

QStringList codesOf(const QList<EsimMarketPlan> &plans)
{
    QStringList ids;
    for (const EsimMarketPlan &p : plans)
        ids.append(p.id);
    return ids;
}

TEST(EsimMarketSummary, HomeCountries)
{
    struct Case {
        QStringList codes;
        std::optional<QString> group;
        std::optional<QString> home;
    };
    // A single country is its own home, given in upper case. With several, the group name has to
    // point to one of them: "USA", "UK" and "Japan Plus" do, while "North America" and the
    // hyphenated "Japan-Plus" do not.
    const Case cases[] = {
        {{"fr"}, {}, QStringLiteral("FR")},
        {{"US", "CA", "MX"}, QStringLiteral("USA"), QStringLiteral("US")},
        {{"US", "CA", "MX"}, QStringLiteral("North America"), std::nullopt},
        {{"JP", "KR"}, QStringLiteral("Japan Plus"), QStringLiteral("JP")},
        {{"JP", "KR"}, QStringLiteral("Japan-Plus"), std::nullopt},
        {{"GB", "IE"}, QStringLiteral("UK"), QStringLiteral("GB")},
        {{"FR", "DE"}, {}, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(esimPlanHomeCountry(plan("p", c.codes, 100, {}, c.group)), c.home) << c.codes.join(',').toStdString();
}

TEST(EsimMarketSummary, CheapestPlansAndCountrySummaries)
{
    // Equal prices: more data wins; a full tie keeps the first.
    EXPECT_EQ(esimCheapestPlan(QList{plan("a", {"FR"}, 500, 1024), plan("b", {"FR"}, 500, 3072)})->id, "b");
    EXPECT_EQ(esimCheapestPlan(QList{plan("a", {"FR"}, 500, 1024), plan("b", {"FR"}, 500, 1024)})->id, "a");
    // A price of 0 does not count as cheapest, so a list with nothing else has no cheapest plan.
    EXPECT_FALSE(esimCheapestPlan(QList{plan("z", {"FR"}, 0)}).has_value());

    // A home plan wins over a cheaper regional one; WW forms no country; duplicates count.
    const QList<EsimMarketPlan> plans{plan("eu", {"FR", "DE", "IT", "ES"}, 900, {}, QStringLiteral("Europe")),
                                      plan("de", {"DE"}, 1500), plan("usa", {"US", "CA", "MX"}, 1000, {}, QStringLiteral("USA")),
                                      plan("ww", {"WW", "FR"}, 2000, {}, QStringLiteral("Global"))};
    // Countries come in the order in which the plans first name them. FR is in eu and ww, so it
    // counts two plans, and as neither has FR as its home the cheaper one wins, 900 against 2000.
    // DE has a plan of its own and takes it at 1500, although eu costs 900.
    const QList<EsimCountrySummary> countries = esimCountrySummaries(plans);
    QStringList order;
    for (const EsimCountrySummary &c : countries)
        order.append(c.iso);
    EXPECT_EQ(order, (QStringList{"FR", "DE", "IT", "ES", "US", "CA", "MX"}));
    EXPECT_EQ(countries[0].cheapest->id, "eu");
    EXPECT_EQ(countries[0].planCount, 2);
    EXPECT_EQ(countries[1].cheapest->id, "de");
    // CA is covered by the usa plan alone. That plan has its home in the US, but it still serves
    // as the fallback for CA.
    EXPECT_EQ(countries[5].cheapest->id, "usa");

    // USA forms no region; the others do, by label.
    const QList<EsimRegionSummary> regions = esimRegionSummaries(plans);
    ASSERT_EQ(regions.size(), 2);
    EXPECT_EQ(regions[0].label, "Europe");
    EXPECT_EQ(regions[1].label, "Global");
    // WW stays in the code list of a region, although it forms no country summary above.
    EXPECT_EQ(regions[1].countries, (QStringList{"WW", "FR"}));
    EXPECT_TRUE(esimRegionSummaries({}).isEmpty());
    EXPECT_TRUE(esimCountrySummaries({}).isEmpty());
}

TEST(EsimMarketSummary, WorldwideAndContinents)
{
    const auto region = [](const QString &label, const QStringList &codes) { return EsimRegionSummary{label, 1, codes, {}}; };
    QStringList sixty;
    for (int i = 0; i < 60; ++i)
        sixty.append(QStringLiteral("Q%1").arg(i));
    // The limit lies between 60 and 61 codes: Q0 to Q59 are not yet worldwide, and one more code
    // tips it. After the append the list named sixty holds 61.
    EXPECT_FALSE(esimRegionIsGlobal(region(QStringLiteral("Many"), sixty)));
    sixty.append(QStringLiteral("ZZ"));
    EXPECT_TRUE(esimRegionIsGlobal(region(QStringLiteral("Many"), sixty)));
    // The label or the code WW is enough by itself, however short the list is.
    EXPECT_TRUE(esimRegionIsGlobal(region(QStringLiteral("Worldwide"), {"FR"})));
    EXPECT_TRUE(esimRegionIsGlobal(region(QStringLiteral("Travel"), {"WW"})));

    using C = EsimContinent;
    struct Case {
        QString label;
        QStringList codes;
        QList<C> continents;
    };
    QStringList europe19 = {"FR", "DE", "IT", "ES", "PT", "NL", "BE", "AT", "CH", "GB",
                            "IE", "SE", "NO", "DK", "FI", "PL", "CZ", "GR", "HR"};
    // Shows when a lone country brings its continent along. AE, one of four, adds Asia; AU, one of
    // seven, and EG, one of twenty, add nothing. With NZ beside AU there are four continents of
    // two countries each, and the answer becomes global instead of a list of four.
    const Case cases[] = {
        {QStringLiteral("Europe & Turkey"), {"FR", "DE", "TR"}, {C::europe}},
        {QStringLiteral("Europe + UAE"), {"FR", "DE", "IT", "AE"}, {C::europe, C::asia}},
        {QStringLiteral("Mix"), {"FR", "DE", "JP", "KR", "US", "CA", "AU", "NZ"}, {C::global}},
        {QStringLiteral("Mix"), {"FR", "DE", "JP", "KR", "US", "CA", "AU"}, {C::europe, C::asia, C::northAmerica}},
        {QStringLiteral("Wide Europe"), europe19 + QStringList{"EG"}, {C::europe}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(esimRegionContinents(region(c.label, c.codes)), c.continents) << c.label.toStdString();

    const QList<EsimMarketPlan> plans{plan("jp", {"JP"}, 100), plan("ww", {"WW", "FR"}, 100, {}, QStringLiteral("Global")),
                                      plan("x", {"AL"}, 100), plan("de", {"DE"}, 100)};
    // The global filter shows regions and no countries, so FR from the ww plan is missing here
    // although it has a summary of its own.
    EXPECT_TRUE(esimMarketGroup(plans, {}, C::global).countries.isEmpty());
    EXPECT_EQ(esimMarketGroup(plans, {}, C::global).regions.size(), 1);
    EXPECT_TRUE(esimMarketGroup(plans, {}, C::antarctica).regions.isEmpty());
    // Featured first in their order, then by English name.
    QStringList order;
    for (const EsimCountrySummary &c : esimMarketGroup(plans, {}, std::nullopt).countries)
        order.append(c.iso);
    // Albania would come first by name, so its last place shows that the featured countries go
    // ahead of the alphabet. WW is again left out.
    EXPECT_EQ(order, (QStringList{"JP", "FR", "DE", "AL"}));
    // The search text matches the start of "Germany", a name that no plan here holds; see plan()
    // for what the entries contain.
    EXPECT_EQ(esimMarketGroup(plans, QStringLiteral("germ"), std::nullopt).countries.size(), 1);
}

TEST(EsimMarketSummary, CardTexts)
{
    EsimMarketPlan p = plan("p", {"FR"}, 1200);
    EXPECT_EQ(esimSummaryPrice(p), "$12");
    p.priceCents = 1299;
    EXPECT_EQ(esimSummaryPrice(p), "$12.99");
    // The cents come first, then the text from the back end, and with neither the price is an
    // empty string instead of a dash.
    p.priceCents.reset();
    p.priceText = QStringLiteral("from $3");
    EXPECT_EQ(esimSummaryPrice(p), "from $3");
    p.priceText.reset();
    EXPECT_EQ(esimSummaryPrice(p), "");
    // A validity of 0 means unknown, so the part with the days is dropped.
    p.validityDays = 0;
    EXPECT_EQ(esimSummaryDataDays(p), "5 GB");
    p.validityDays = 30;
    EXPECT_EQ(esimSummaryDataDays(p), "5 GB · 30d");

    EXPECT_EQ(esimRegionEmoji(QStringLiteral("Europe")), "🇪🇺");
    EXPECT_EQ(esimRegionEmoji(QStringLiteral("Asia Pacific")), "🌏");
    EXPECT_EQ(esimRegionEmoji(QStringLiteral("Caribbean")), "🌎");
    EXPECT_EQ(esimRegionEmoji(QStringLiteral("Middle East")), "🌍");
    // The second argument overrides the label, so even "Europe" gets the neutral globe.
    EXPECT_EQ(esimRegionEmoji(QStringLiteral("Europe"), true), "🌐");

    // The tile grows with the text scale and with a sale anywhere.
    const QList<EsimCountrySummary> tiles{{QStringLiteral("FR"), 1, plan("p", {"FR"}, 500)}};
    EXPECT_GT(esimCountryTileExtent(tiles, 1.5), esimCountryTileExtent(tiles, 1.0));
    // An empty list still gives a usable height, so a caller needs no special case for it.
    EXPECT_GT(esimCountryTileExtent({}), 60);
}

TEST(EsimMarketSummary, PlansOfADestination)
{
    EXPECT_EQ(esimUsdCents(1999), "19.99");
    EXPECT_EQ(esimUsdCents(2000), "20");
    // Cents are padded to two digits, so 5 gives 0.05 and not 0.5. Zero and a missing price both
    // give a dash.
    EXPECT_EQ(esimUsdCents(5), "0.05");
    EXPECT_EQ(esimUsdCents(0), "—");
    EXPECT_EQ(esimUsdCents(std::nullopt), "—");
    // The split works with or without a space before the unit. A text without a number goes into
    // number as a whole.
    EXPECT_EQ(esimDataSpan(QStringLiteral("1.5GB")).number, "1.5");
    EXPECT_EQ(esimDataSpan(QStringLiteral("10 GB")).unit, "GB");
    EXPECT_EQ(esimDataSpan(QStringLiteral("Unlimited")).number, "Unlimited");

    // Equal price: less data, then shorter validity, then the smaller id.
    QList<EsimMarketPlan> all{plan("b", {"DE"}, 500), plan("a", {"DE"}, 500), plan("big", {"de"}, 300),
                              plan("eu", {"DE", "FR"}, 200, {}, QStringLiteral("Europe")),
                              plan("eu2", {"IT", "ES", "PT"}, 250, {}, QStringLiteral("Europe")),
                              plan("asia", {"JP", "KR"}, 300, {}, QStringLiteral("Asia")),
                              plan("la", {"MX", "BR"}, 300, {}, QStringLiteral("Latin America")),
                              plan("af", {"EG", "MA"}, 300, {}, QStringLiteral("Africa")),
                              plan("usa", {"US", "CA"}, 300, {}, QStringLiteral("USA"))};
    // Equal validity makes b and a tie on price, data and days, so the id alone decides and a
    // comes first, against their order in the list.
    all[0].validityDays = 7;
    all[1].validityDays = 7;
    // The scope code and the plan codes match in either case: "de" finds the plans of DE, and big
    // with its lower-case code is among them. The plan eu covers DE without being at home there
    // and goes to regional; eu2 has the same group name but does not cover DE and is left out.
    const EsimScopePlans country = esimScopePlans(all, EsimScopeKind::country, QStringLiteral("de"));
    EXPECT_EQ(codesOf(country.plans), (QStringList{"big", "a", "b"}));
    EXPECT_EQ(codesOf(country.regional), (QStringList{"eu"}));
    const QList<EsimRegionalRow> rows = esimRegionalRows(country.regional, all);
    ASSERT_EQ(rows.size(), 1);
    // The count belongs to the whole group and not to the one plan in the row: eu has DE and FR,
    // eu2 adds IT, ES and PT, which makes 5. This is why the full list is passed along with the
    // regional plans.
    EXPECT_EQ(rows[0].countryCount, 5);

    const EsimScopePlans region = esimScopePlans(all, EsimScopeKind::region, QStringLiteral("Europe"));
    EXPECT_EQ(codesOf(region.plans), (QStringList{"eu", "eu2"}));
    // These three cost the same and keep their order from the list; sorted by id, af would lead.
    // The usa plan has a home country and so is no region to offer here.
    EXPECT_EQ(codesOf(region.regional), (QStringList{"asia", "la", "af"}));
    QList<int> colours;
    // Adds eu as a fourth row, to show that the colour index starts again at 0 after 2.
    for (const EsimRegionalRow &row : esimRegionalRows(region.regional + QList{all[3]}, all))
        colours.append(row.colorIndex);
    EXPECT_EQ(colours, (QList<int>{0, 1, 2, 0}));
}

TEST(EsimMarketSummary, DestinationArt)
{
    // A country with a landmark gets it, in either case of the code; one without, such as PT, gets
    // a globe. Without a country the region label decides, and "Americas" ends up with the global
    // picture, not the Latin American one.
    EXPECT_EQ(esimDestinationArtChoice(QStringLiteral("jp"), std::nullopt).viewKey, "esim-art-landmark-JP");
    EXPECT_EQ(esimDestinationArtChoice(QStringLiteral("PT"), std::nullopt).viewKey, "esim-art-globe-PT");
    EXPECT_EQ(esimDestinationArtChoice({}, QStringLiteral("Asia Pacific")).viewKey, "esim-art-region-ASIA");
    EXPECT_EQ(esimDestinationArtChoice({}, QStringLiteral("Caribbean Islands")).viewKey, "esim-art-region-LATAM");
    EXPECT_EQ(esimDestinationArtChoice({}, QStringLiteral("Americas")).viewKey, "esim-art-region-GLOBAL");
    // Each featured country must have a landmark, so adding a code to that list without a drawing
    // fails here. The assertion stops the test before the null pointer is used.
    for (const QString &code : esimFeaturedCountries()) {
        const EsimLandmark *landmark = esimLandmarkFor(code);
        ASSERT_TRUE(landmark) << code.toStdString();
        EXPECT_GE(landmark->shapes.size(), 4);
        EXPECT_LE(landmark->shapes.size(), 20);
    }
    EXPECT_EQ(esimLandmarkFor(QStringLiteral("US"))->shapes.size(), 20);
    EXPECT_DOUBLE_EQ(esimLandmarkFor(QStringLiteral("IT"))->skew, 0.16);
}

TEST(EsimOwnedRules, AmountsExpiryAndUsage)
{
    EXPECT_EQ(esimMbText(1024), "1 GB");
    EXPECT_EQ(esimMbText(1536), "1.5 GB");
    EXPECT_EQ(esimMbText(1023), "1023 MB");
    // 1075 / 1024 is 1.0498, which rounds to 1.0, and the zero is then dropped.
    EXPECT_EQ(esimMbText(1075), "1 GB");
    EXPECT_EQ(esimMbText(std::nullopt), "—");

    const QDateTime now = QDateTime::fromString(QStringLiteral("2026-06-01T12:00:00Z"), Qt::ISODate);
    // Gives the time that many hours from now as an ISO text in UTC, the form in which expiry
    // times reach the rules.
    const auto at = [&](qint64 hours) { return now.addSecs(hours * 3600).toUTC().toString(Qt::ISODate); };
    // Whole days count and the rest is cut towards zero: -12 hours is day 0 and still today, -30
    // hours is day -1 and expired, and 47 hours is 1 day.
    EXPECT_EQ(esimExpiresLabel(at(-12), now), "expires today");
    EXPECT_EQ(esimExpiresLabel(at(-30), now), "expired");
    EXPECT_EQ(esimExpiresLabel(at(47), now), "expires in 1 day");
    // A space instead of the T is accepted as well; the span is exactly 72 hours.
    EXPECT_EQ(esimExpiresLabel(QStringLiteral("2026-06-04 12:00:00Z"), now), "expires in 3 days");
    EXPECT_FALSE(esimExpiresLabel(QStringLiteral("soon"), now).has_value());

    api::OstrelEsimUsage usage;
    usage.totalMb = 0;
    usage.usedMb = 0;
    // A total of 0 must not lead to a division by zero, so an eSIM without usage counts as full.
    EXPECT_DOUBLE_EQ(esimPercentLeft(usage), 100);
    // Going over the allowance is cut off at 0: 120 percent used would leave -20, and 150 of 100
    // MB would leave -50.
    usage.usagePercent = 120;
    EXPECT_DOUBLE_EQ(esimPercentLeft(usage), 0);
    usage.totalMb = 100;
    usage.usedMb = 150;
    EXPECT_EQ(esimLeftMb(usage), 0);

    api::OstrelEsim esim;
    // The state is trimmed and compared without regard to case.
    esim.state = QStringLiteral(" Active ");
    EXPECT_TRUE(esimShowUsage(esim));
    esim.expired = true;
    EXPECT_FALSE(esimShowUsage(esim));
    // The expired flag hides the usage but leaves the activation label alone.
    EXPECT_EQ(esimActivationLabel(esim), "Active");
    // A nickname of spaces counts as none, so the plan name is used.
    esim.nickname = QStringLiteral("   ");
    esim.planName = QStringLiteral("France 5 GB");
    EXPECT_EQ(esimFriendlyName(esim), "France 5 GB");
    esim.country = QStringLiteral("FR");
    EXPECT_EQ(esimCardSubtitle(esim, now), "France");
    esim.state = QStringLiteral("refunded");
    // The expiry lies two days ahead, yet the subtitle names just the country. The expired flag
    // set above is still true at this point.
    esim.expiresAt = at(48);
    EXPECT_EQ(esimCardSubtitle(esim, now), "France");
}

TEST(EsimTopupOffers, GroupsAndTexts)
{
    const auto offer = [](const char *code, std::optional<qint64> cents, std::optional<double> mb, bool unlimited = false) {
        api::OstrelEsimPlan p;
        p.id = QString::fromLatin1(code);
        p.planCode = p.id;
        p.priceCents = cents;
        p.dataMb = mb;
        p.unlimited = unlimited;
        return p;
    };
    api::OstrelEsimTopupList list;
    // The order matters: u stands before the smaller plans, b before c at the same size, and the
    // code last appears twice with different prices.
    list.topups = {offer("free", 0, 1024), offer("u", 900, std::nullopt, true), offer("b", 500, 5120), offer("a", 300, 3072),
                   offer("c", 500, 5120), offer("small", 100, 512), offer("last", 200, 1024), offer("last", 250, 1024)};
    list.sameAsLast = QStringLiteral("last");
    list.currentDataMb = 1024;
    const EsimTopupGroups groups = EsimTopupGroups::of(list);
    ASSERT_TRUE(groups.sameAsLast);
    EXPECT_EQ(groups.sameAsLast->priceCents, 250);  // the last match wins
    QStringList bigger;
    for (const auto &p : groups.bigger)
        bigger.append(p.id);
    // Bigger means more than the current 1024 MB, sorted by size with unlimited at the end. The
    // three groups have seven places for these eight offers, so an offer can be in none of them.
    EXPECT_EQ(bigger, (QStringList{"a", "b", "c", "u"}));  // equal sizes keep the server's order
    ASSERT_EQ(groups.other.size(), 2);
    EXPECT_EQ(groups.other[0].id, "small");
    EXPECT_EQ(groups.initial()->id, "last");
    // Without a current size nothing can be called bigger, and without a last plan the first
    // choice comes from the list. There the offer with a price of 0 stands first, but u is chosen.
    list.currentDataMb.reset();
    list.sameAsLast.reset();
    EXPECT_TRUE(EsimTopupGroups::of(list).bigger.isEmpty());
    EXPECT_EQ(EsimTopupGroups::of(list).initial()->id, "u");
    EXPECT_TRUE(EsimTopupGroups::of({}).isEmpty());

    // 2048 MB are 2 GB, so 500 cents make 2.50 for each. Unlimited data has no size to divide by
    // and gives no price.
    EXPECT_EQ(esimPricePerGb(offer("x", 500, 2048)), "$2.50");
    EXPECT_FALSE(esimPricePerGb(offer("x", 500, std::nullopt, true)).has_value());
    // The gain is the difference, 3072 - 1024 = 2048 MB or 2 GB. An equal size gives no value
    // instead of 0.
    EXPECT_DOUBLE_EQ(*esimExtraGb(offer("x", 1, 3072), 1024), 2.0);
    EXPECT_FALSE(esimExtraGb(offer("x", 1, 1024), 1024).has_value());
    EXPECT_EQ(esimOfferData(offer("x", 1, 1536)), "1.5 GB");
    EXPECT_EQ(esimOfferData(offer("x", 1, std::nullopt, true)), "Unlimited");
}

}  // namespace
}  // namespace ostrel::esim::test
