/*
 * Feeds small JSON literals to the fromJson functions of the eSIM records and checks the values,
 * the defaults and the printed forms, without a client or a back end. Much of it pins how each
 * record treats missing, null, empty or wrongly typed fields, which differs from record to record:
 * some fall back to a default or to another spelling of the key, others throw JsonReadError.
 * Tables hold one input per row and print it on failure, so a broken rule can be traced to its
 * JSON.
 */
#include "models/esim_catalog.h"
#include "models/esim_owned.h"

#include <gtest/gtest.h>

using namespace ostrel::api;

namespace {
Json j(const char *text) { return Json::parse(text); }
}  // namespace

TEST(EsimPlanRecord, IdsPricesAndFeatureFlags)
{
    struct Row {
        const char *json;
        QString id;
        std::optional<qint64> priceCents;
        bool voice;
        bool unlimited;
        bool onSale;
    };
    // Prices in cents win over prices in whole units. A price of 0.125 gives 12.5 cents and is
    // rounded to 13, while a cents value of 250.7 is cut to 250. The text "12" is no number, so
    // that row falls through to price 3, which is 300 cents. A flag is set if either of its
    // sources is true, even when the other says false, but the text "true" sets nothing.
    const std::vector<Row> rows{
        {R"({"plan_code":"fr-1"})", "fr-1", std::nullopt, false, false, false},
        {R"({"id":42})", "42", std::nullopt, false, false, false},
        {R"({"id":null,"plan_code":"x"})", "x", std::nullopt, false, false, false},
        {R"({"id":"a","price_cents":499,"price":5.99})", "a", 499, false, false, false},
        {R"({"id":"a","price":0.125})", "a", 13, false, false, false},
        {R"({"id":"a","priceCents":"12","price":3})", "a", 300, false, false, false},
        {R"({"id":"a","amountCents":250.7})", "a", 250, false, false, false},
        {R"({"id":"a","features":{"calls":100}})", "a", std::nullopt, true, false, false},
        {R"({"id":"a","features":{"voice":true}})", "a", std::nullopt, true, false, false},
        {R"({"id":"a","features":{"calls":""}})", "a", std::nullopt, false, false, false},
        {R"({"id":"a","unlimited":false,"features":{"unlimited":true}})", "a", std::nullopt, false, true, false},
        {R"({"id":"a","on_sale":false,"onSale":true})", "a", std::nullopt, false, false, true},
        {R"({"id":"a","on_sale":"true"})", "a", std::nullopt, false, false, false},
    };
    for (const Row &row : rows) {
        const OstrelEsimPlan plan = OstrelEsimPlan::fromJson(j(row.json));
        EXPECT_EQ(plan.id, row.id) << row.json;
        EXPECT_EQ(plan.priceCents, row.priceCents) << row.json;
        EXPECT_EQ(plan.voice, row.voice) << row.json;
        EXPECT_EQ(plan.unlimited, row.unlimited) << row.json;
        EXPECT_EQ(plan.onSale, row.onSale) << row.json;
    }

    // Empty text counts as missing, so planCode "" gives way to plan_code. Numbers become text
    // where text is wanted (100 and 17.0 give "100" and "17"), and the country list drops both the
    // empty entry and the number.
    const OstrelEsimPlan mixed = OstrelEsimPlan::fromJson(
        j(R"({"plan_code":"p","planCode":"","features":{"calls":100},"countries":["FR","",3],"whmcs_product_id":17.0,
             "sale_ends_at":"2025-06-01T00:00:00Z","dataAmountMb":512.5,"supportsTopup":false,"features2":1})"));
    EXPECT_EQ(mixed.planCode, QStringLiteral("p"));
    EXPECT_EQ(mixed.calls, QStringLiteral("100"));
    EXPECT_EQ(mixed.countries, QStringList{"FR"});
    EXPECT_EQ(mixed.whmcsProductId, QStringLiteral("17"));
    // Compared in UTC so that the result does not depend on the machine's time zone.
    EXPECT_EQ(mixed.saleEndsAt->toUTC(), QDateTime(QDate(2025, 6, 1), QTime(0, 0), Qt::UTC));
    EXPECT_DOUBLE_EQ(mixed.dataMb.value_or(0), 512.5);
    EXPECT_EQ(mixed.supportsTopup, false);
}

TEST(EsimCatalogRecords, QuotesCouponsAndCheckouts)
{
    // Quotes are lenient: 1999.9 is cut to 1999 and a tax sent as text becomes 0. The same text
    // makes a checkout throw, as shown below.
    const OstrelEsimQuote quote = OstrelEsimQuote::fromJson(j(R"({"total_cents":1999.9,"currency":"eur","tax_cents":"1"})"));
    EXPECT_EQ(quote.totalCents, 1999);
    EXPECT_EQ(quote.currency, "EUR");
    EXPECT_EQ(quote.taxCents, 0);
    EXPECT_EQ(OstrelEsimQuote::fromJson(j("{}")).currency, "USD");

    struct Row {
        const char *json;
        QString paymentSecret;
        bool valid;
    };
    // A non-empty client secret wins over the checkout URL, and an empty one gives way to it. With
    // neither, a checkout is valid only if something else settles it, here the status paid.
    const std::vector<Row> rows{
        {R"({"client_secret":"","checkout_url":"https://pay.example/c"})", "https://pay.example/c", true},
        {R"({"client_secret":"pi_1_secret_2","checkoutUrl":"https://pay.example/c"})", "pi_1_secret_2", true},
        {R"({})", "", false},
        {R"({"status":"paid"})", "", true},
    };
    for (const Row &row : rows) {
        const OstrelEsimCheckout checkout = OstrelEsimCheckout::fromJson(j(row.json));
        EXPECT_EQ(checkout.paymentSecret(), row.paymentSecret) << row.json;
        EXPECT_EQ(checkout.isValid(), row.valid) << row.json;
        // Every string contains the empty string, so rows without a secret would fail this check
        // for no reason.
        if (!row.paymentSecret.isEmpty()) {
            EXPECT_FALSE(checkout.toString().contains(row.paymentSecret)) << checkout.toString().toStdString();
        }
    }
    // A checkout does not accept text as a number. In the last input the null total passes the
    // reading on to amount_cents, whose text then throws.
    for (const char *bad : {R"({"tax_cents":"0"})", R"({"order_id":"7"})", R"({"amount_cents":"5"})",
                            R"({"total_cents":null,"amount_cents":"5"})"})
        EXPECT_THROW(OstrelEsimCheckout::fromJson(j(bad)), JsonReadError) << bad;
    // With a usable total, amount_cents is never read, so its bad type does no harm.
    EXPECT_NO_THROW(OstrelEsimCheckout::fromJson(j(R"({"total_cents":5,"amount_cents":"x"})")));

    // Offers with an empty id and entries that are no objects are dropped, which leaves one of
    // three.
    const OstrelEsimTopupList topups = OstrelEsimTopupList::fromJson(
        j(R"({"topups":[{"id":"t"},{"id":""},5],"meta":{"same_as_last":"","current_data_mb":12}})"));
    EXPECT_EQ(topups.topups.size(), 1);
    EXPECT_EQ(topups.sameAsLast, std::nullopt);
    EXPECT_EQ(topups.currentDataMb, 12);
    EXPECT_THROW(OstrelEsimTopupList::fromJson(j(R"({"meta":{"current_data_mb":"12"}})")), JsonReadError);
    EXPECT_THROW(OstrelEsimCatalog::fromJson(j(R"({"count":"3"})")), JsonReadError);
}

TEST(OwnedEsimRecord, StateUsageAndPlanFacts)
{
    struct StateRow {
        const char *json;
        QString state;
    };
    // status is used only when state is null or absent. A state of the wrong type, such as 5, ends
    // in unknown even though status holds a usable word.
    for (const StateRow &row : std::vector<StateRow>{{R"({"state":null,"status":"active"})", "active"},
                                                     {R"({"state":5,"status":"active"})", "unknown"},
                                                     {R"({"state":""})", "unknown"},
                                                     {R"({})", "unknown"}})
        EXPECT_EQ(OstrelEsim::fromJson(j(row.json)).state, row.state) << row.json;

    EXPECT_EQ(OstrelEsim::fromJson(j(R"({"iccid":8944500102})")).iccid, "8944500102");

    struct UsageRow {
        const char *json;
        std::optional<double> remaining;
        std::optional<double> percent;
    };
    // The card's own figures are not clamped: 1200 of 1000 MB leaves -200 and 120 percent. A total
    // of 0 gives no percentage, as there is nothing to divide by, and without a used figure both
    // results stay empty.
    const std::vector<UsageRow> usage{
        {R"({"data_total_mb":1000,"data_used_mb":250})", 750, 25.0},
        {R"({"data_total_mb":1000,"data_used_mb":1200})", -200, 120.0},
        {R"({"data_total_mb":0,"data_used_mb":10})", -10, std::nullopt},
        {R"({"dataTotalMb":100})", std::nullopt, std::nullopt},
    };
    for (const UsageRow &row : usage) {
        const OstrelEsim esim = OstrelEsim::fromJson(j(row.json));
        ASSERT_TRUE(esim.usage) << row.json;
        EXPECT_EQ(esim.usage->remainingMb, row.remaining) << row.json;
        EXPECT_EQ(esim.usage->usagePercent, row.percent) << row.json;
    }
    EXPECT_FALSE(OstrelEsim::fromJson(j("{}")).usage);

    // Without a country of its own, the card takes the plan's, but only if the plan names exactly
    // one.
    const OstrelEsim single = OstrelEsim::fromJson(j(R"({"plan":{"name":" Plan ","countries":["PT"]}})"));
    EXPECT_EQ(single.country, QStringLiteral("PT"));
    EXPECT_EQ(single.countries, QStringList{"PT"});
    EXPECT_EQ(single.planName, QStringLiteral("Plan"));
    // The text "FR" is not a list and is passed over for the plan's countries. With two of them no
    // single country can be chosen.
    const OstrelEsim two = OstrelEsim::fromJson(j(R"({"countries":"FR","plan":{"countries":["PT","ES"]}})"));
    EXPECT_EQ(two.country, std::nullopt);
    EXPECT_EQ(two.countries, QStringList({"PT", "ES"}));
    EXPECT_EQ(OstrelEsim::fromJson(j(R"({"countries":["", 3, "JP"]})")).countries, QStringList{"JP"});

    // Here a wrong type throws, also in nested records. In the last input the null orderId leads
    // on to order_id, whose text then throws.
    for (const char *bad : {R"({"id":"1"})", R"({"expired":"no"})", R"({"plan":{"data_mb":"5"}})",
                            R"({"qr":{"src":5}})", R"({"usage":{"usedMb":"1"}})", R"({"order_position":"2"})",
                            R"({"orderId":null,"order_id":"3"})"})
        EXPECT_THROW(OstrelEsim::fromJson(j(bad)), JsonReadError) << bad;
}

TEST(OwnedEsimRecord, PrintedFormHidesTheCardAndItsInstallData)
{
    const OstrelEsim esim = OstrelEsim::fromJson(
        j(R"({"id":7,"iccid":"8944500102198304826","state":"active","lpa":"LPA:1$smdp$SECRET","expired":false})"));
    // Only the last four digits of the iccid are shown, and the lpa does not appear at all.
    EXPECT_EQ(esim.toString(), QStringLiteral("OstrelEsim(id: 7, orderId: null, iccid: ••••4826, state: active, "
                                              "expiresAt: null, expired: false)"));
    // An iccid too short to hide anything shows no digits, since its last four would be the whole
    // number.
    EXPECT_TRUE(OstrelEsim::fromJson(j(R"({"iccid":"482"})")).toString().contains("iccid: ••••,"));
    EXPECT_EQ(OstrelEsimQr::fromJson(j(R"({"source":"server","src":"data:abc"})")).toString(),
              QStringLiteral("OstrelEsimQr(source: server, src: <redacted 8 bytes>)"));
}

TEST(EsimUsageAndOrderRecords, FlatUsageOrdersAndStatuses)
{
    // Unlike the card's own usage, flat figures are clamped: 1200 of 1000 MB gives 0 remaining and
    // 100 percent, not -200 and 120.
    const OstrelEsimUsageList flat = OstrelEsimUsageList::fromJson(j(R"({"data_used_mb":1200,"data_total_mb":1000})"));
    ASSERT_TRUE(flat.latest);
    EXPECT_EQ(flat.latest->remainingMb, 0);
    EXPECT_EQ(flat.latest->usagePercent, 100);
    // The key's presence alone creates the latest record, even when its value is null.
    const OstrelEsimUsageList nullUsed = OstrelEsimUsageList::fromJson(j(R"({"data_used_mb":null})"));
    ASSERT_TRUE(nullUsed.latest);
    EXPECT_EQ(nullUsed.latest->usedMb, std::nullopt);
    // A latest object wins over the flat figure, so usedMb is 1 and not 5.
    const OstrelEsimUsageList both =
        OstrelEsimUsageList::fromJson(j(R"({"data_used_mb":5,"latest":{"usedMb":1},"history":[{"usedMb":0},2]})"));
    EXPECT_EQ(both.latest->usedMb, 1);
    EXPECT_EQ(both.history.size(), 1);
    EXPECT_FALSE(OstrelEsimUsageList::fromJson(j(R"({"latest":null})")).latest);
    EXPECT_THROW(OstrelEsimUsageList::fromJson(j(R"({"data_used_mb":"5"})")), JsonReadError);

    struct OrderRow {
        const char *json;
        bool settled;
    };
    // Settled means paid with no card still waiting. A failed card counts as finished, and a paid
    // order without cards is settled too.
    for (const OrderRow &row : std::vector<OrderRow>{
             {R"({})", false},
             {R"({"steps":{"paid":true}})", true},
             {R"({"steps":{"paid":true},"cards":[{"status":"ready","iccid":"1"},{"status":"waiting"}]})", false},
             {R"({"steps":{"paid":true},"cards":[{"status":"ready","iccid":"1"},{"status":"failed"}]})", true},
             {R"({"steps":"paid"})", false}})
        EXPECT_EQ(OstrelEsimOrder::fromJson(j(row.json)).isSettled(), row.settled) << row.json;

    const OstrelEsimOrder order =
        OstrelEsimOrder::fromJson(j(R"({"quantity":"2","currency":"eur","plan":{"countries":["FR","",4]},"cards":"x"})"));
    EXPECT_EQ(order.quantity, 1);
    EXPECT_EQ(order.currency, "EUR");
    // This list drops the number but keeps the empty text, unlike the countries of a catalogue
    // plan.
    EXPECT_EQ(order.planCountries, QStringList({"FR", ""}));
    EXPECT_TRUE(order.cards.isEmpty());
    // A ready card needs an iccid that is more than blanks.
    EXPECT_FALSE(OstrelEsimOrderCard::fromJson(j(R"({"status":"ready","iccid":"   "})")).isReady());
    EXPECT_TRUE(OstrelEsimOrderCard::fromJson(j("{}")).isWaiting());
    EXPECT_EQ(OstrelEsimOrderCard::fromJson(j("{}")).position, 1);

    const OstrelEsimTopupStatus pending = OstrelEsimTopupStatus::fromJson(j("{}"));
    EXPECT_EQ(pending.status, "awaiting_payment");
    EXPECT_FALSE(pending.isFailed());
    EXPECT_FALSE(pending.isApplied());
    // Only a real true makes a card eligible, so "yes" does not. The amount sent as text is
    // dropped without throwing, 9.5 is cut to 9, and the empty currency falls back to USD.
    const OstrelEsimRefundCheck check =
        OstrelEsimRefundCheck::fromJson(j(R"({"eligible":"yes","amount_cents":"5","ticket_id":9.5,"currency":""})"));
    EXPECT_FALSE(check.eligible);
    EXPECT_EQ(check.amountCents, std::nullopt);
    EXPECT_EQ(check.ticketId, 9);
    EXPECT_EQ(check.currency, "USD");
}
