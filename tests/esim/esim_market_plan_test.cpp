/*
 * Checks how a plan from the back end becomes the plan shown in the market. planOf builds a bare
 * api::OstrelEsimPlan, EsimMarketPlan::fromBff turns it into title, flag, labels and price, and
 * the tests compare the results field by field. Two of the tests change one plan step by step, so
 * a value set early still holds further down until it is reset. The sale rule and the built-in
 * plans are checked through functions of their own.
 */
#include "features/esim/domain/esim_market_plan.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace ostrel::esim {
namespace {

api::OstrelEsimPlan planOf(std::optional<QString> name, QStringList countries, QStringList regions = {})
{
    api::OstrelEsimPlan plan;
    plan.id = QStringLiteral("p1");
    plan.name = std::move(name);
    plan.countries = std::move(countries);
    plan.regions = std::move(regions);
    return plan;
}

TEST(EsimMarketPlanTest, Names)
{
    struct Case {
        std::optional<QString> name;
        QStringList countries;
        const char *title;
    };
    // A null QString and std::nullopt both count as no name. A single country then gives the
    // title, while none or several lead to the generic one.
    const Case cases[] = {
        {QString(), {"tr"}, "Türkiye"},  // the localised name of TR
        {QStringLiteral("Europe & Turkey & Asia"), {}, "Europe & Türkiye & Asia"},
        {QStringLiteral("TURKEY and Turkeys"), {}, "TURKEY and Turkeys"},  // whole word, case-sensitive
        {QString(), {}, "eSIM Plan"},
        {std::nullopt, {"FR", "DE"}, "eSIM Plan"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EsimMarketPlan::fromBff(planOf(c.name, c.countries)).title.toStdString(), c.title);
}

TEST(EsimMarketPlanTest, RegionsAndFlags)
{
    // Three countries are not yet a region and the first of them gives the flag. The fourth makes
    // the plan regional and brings the globe.
    EXPECT_FALSE(EsimMarketPlan::fromBff(planOf({}, {"FR", "DE", "ES"})).regional);
    EXPECT_EQ(EsimMarketPlan::fromBff(planOf({}, {"FR", "DE", "ES"})).flag, QStringLiteral("🇫🇷"));
    const EsimMarketPlan four = EsimMarketPlan::fromBff(planOf({}, {"FR", "DE", "ES", "IT"}));
    EXPECT_TRUE(four.regional);
    EXPECT_EQ(four.flag, QStringLiteral("🌍"));
    // A region name is enough to make a plan regional, even with one country.
    EXPECT_TRUE(EsimMarketPlan::fromBff(planOf({}, {"FR"}, {"europe"})).regional);
    // A flag needs a code of two letters: FRA is too long and F1 has a digit, so both get the same
    // neutral globe as a plan without countries.
    EXPECT_EQ(EsimMarketPlan::fromBff(planOf({}, {"FRA"})).flag, QStringLiteral("🌐"));
    EXPECT_EQ(EsimMarketPlan::fromBff(planOf({}, {"F1"})).flag, QStringLiteral("🌐"));
    EXPECT_EQ(EsimMarketPlan::fromBff(planOf({}, {})).flag, QStringLiteral("🌐"));
    EXPECT_EQ(esimFlagFromIso(QStringLiteral("fr")), QStringLiteral("🇫🇷"));
}

TEST(EsimMarketPlanTest, DataPriceAndDays)
{
    api::OstrelEsimPlan plan = planOf({}, {"FR"});
    // Captures plan by reference, so each call leaves its amount in plan for the checks that
    // follow.
    auto data = [&](std::optional<double> mb) {
        plan.dataMb = mb;
        return EsimMarketPlan::fromBff(plan).dataLabel;
    };
    // The step to GB is at 1024 MB: 1536 / 1024 gives 1.5, while 1000 stays in MB.
    EXPECT_EQ(data(1024), QStringLiteral("1 GB"));
    EXPECT_EQ(data(1536), QStringLiteral("1.5 GB"));
    EXPECT_EQ(data(1000), QStringLiteral("1000 MB"));
    EXPECT_EQ(data(std::nullopt), QStringLiteral("—"));
    // A label from the back end wins over the one worked out from dataMb. It stays set and shows
    // up again in the display title below.
    plan.dataLabel = QStringLiteral("Unlimited");
    EXPECT_EQ(data(1024), QStringLiteral("Unlimited"));

    // priceUsd drops the cents, so 999 gives 9 and not 10. priceText keeps them, and leaves them
    // out for a round amount such as 1000.
    plan.priceCents = 999;
    EXPECT_EQ(EsimMarketPlan::fromBff(plan).priceUsd, 9);
    EXPECT_EQ(EsimMarketPlan::fromBff(plan).priceText, QStringLiteral("$9.99"));
    plan.priceCents = 1000;
    EXPECT_EQ(EsimMarketPlan::fromBff(plan).priceText, QStringLiteral("$10"));
    plan.priceCents.reset();
    // Without a price the number falls back to 0 but the text is absent, so the text is what tells
    // an unknown price from a zero one.
    EXPECT_EQ(EsimMarketPlan::fromBff(plan).priceUsd, 0);
    EXPECT_EQ(EsimMarketPlan::fromBff(plan).priceText, std::nullopt);

    plan.validityLabel = QStringLiteral("valid for 15 days");
    EXPECT_EQ(EsimMarketPlan::fromBff(plan).validityDays, 15);
    plan.validityLabel.reset();
    EXPECT_EQ(EsimMarketPlan::fromBff(plan).validityDays, 0);
    // The first number in the label counts, so a range gives its lower end.
    EXPECT_EQ(esimDaysFromLabel(QStringLiteral("1-7 days")), 1);
    EXPECT_EQ(esimDaysFromLabel(QString()), std::nullopt);

    plan.calls = QStringLiteral("100 min");
    EXPECT_EQ(EsimMarketPlan::fromBff(plan).kind, EsimMarketKind::dataPhone);
    EXPECT_EQ(EsimMarketPlan::fromBff(plan).displayTitle(), QStringLiteral("France Unlimited"));
}

TEST(EsimMarketPlanTest, Sales)
{
    api::OstrelEsimPlan plan = planOf({}, {"FR"});
    plan.onSale = true;
    plan.originalRetailCents = 1200;
    plan.priceCents = 1200;
    EXPECT_FALSE(esimSaleOf(plan));  // not below the pre-sale price
    // With no current price there is nothing to compare, and the sale still stands on the price
    // before it.
    plan.priceCents.reset();
    ASSERT_TRUE(esimSaleOf(plan));
    EXPECT_EQ(esimSaleOf(plan)->wasCents, 1200);
    plan.priceCents = 999;
    plan.saleEndsAt = QDateTime(QDate(2026, 7, 4), QTime(12, 0));
    EXPECT_EQ(esimSaleOf(plan)->endsAt, plan.saleEndsAt);
    EXPECT_FALSE(esimSaleOf(std::nullopt));
    EXPECT_EQ(esimSaleEndsText(*plan.saleEndsAt, QLocale(QLocale::English)), QStringLiteral("Sale ends Jul 4, 2026"));
}

TEST(EsimMarketPlanTest, BuiltInPlans)
{
    EXPECT_EQ(esimStaticPlans().size(), 11u);
    const auto europe = lookupStaticEsimPlan(QStringLiteral("eu-data"));
    ASSERT_TRUE(europe);
    // countryCount is not the length of countries: this plan covers 39 and lists 8 of them.
    EXPECT_EQ(europe->countryCount, 39);
    EXPECT_EQ(europe->countries.size(), 8);
    EXPECT_EQ(europe->priceUsd, 6);
    EXPECT_FALSE(europe->planCode || europe->source || europe->priceText || europe->priceCents);
    EXPECT_EQ(europe->displayTitle(), QStringLiteral("Europe"));
    EXPECT_FALSE(lookupStaticEsimPlan(QStringLiteral("nowhere")));
    for (const EsimMarketPlan &plan : esimStaticPlans())
        EXPECT_EQ(plan.kind, EsimMarketKind::dataOnly) << plan.id.toStdString();
}

}  // namespace
}  // namespace ostrel::esim
