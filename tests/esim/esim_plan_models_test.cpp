/*
 * Tests the plan page, the step that opens a review, and the review page over providers whose
 * answers the test can change while the container lives. The catalogue and quote callbacks read
 * the fixture's optionals at each load, and an empty optional makes the load fail as offline.
 * Navigation is only recorded, as pushed or replaced locations, so the tests compare the paths.
 * Loads are asynchronous, so results are waited for before they are read.
 */
#include "esim_test_support.h"

#include "features/billing/application/billing_providers.h"
#include "features/esim/presentation/esim_plan_models.h"

#include <QSignalSpy>

namespace ostrel::esim::test {
namespace {

// Plan and review pages over scripted providers: the catalogue, the quote and the session.
class EsimPlanPagesTest : public ::testing::Test {
protected:
    // Signed out means a session without a bundle. The overrides capture the fixture, so a gate,
    // catalogue or quote set after this call still takes effect on the next load.
    std::unique_ptr<core::ProviderContainer> make(bool signedIn, bool cardPayments = true)
    {
        std::optional<api::MobileAuthBundle> bundle;
        if (signedIn)
            bundle = bundleOf(QStringLiteral("u1"), QStringLiteral("a"), QStringLiteral("r"));
        return std::make_unique<core::ProviderContainer>(std::vector<core::Override>{
            platform::secureStoreProvider.overrideWithValue(
                std::static_pointer_cast<platform::SecureStore>(std::make_shared<platform::InMemorySecureStore>())),
            auth::magicLinkSessionProvider.overrideWith([bundle](core::Ref &ref) {
                auto session = std::make_shared<auth::MagicLinkSession>(ref.read(platform::secureStoreProvider), nullptr, bundle);
                // Passes the session's changed signal on to whatever depends on this provider.
                ref.notifyOn(session.get(), &auth::MagicLinkSession::changed);
                return session;
            }),
            billing::inAppCardPaymentsProvider.overrideWithValue(cardPayments),
            esimCatalogProvider.overrideWith([this](core::Ref &) -> QCoro::Task<api::OstrelEsimCatalog> {
                if (ostrel::testing::Gate *gate = catalogGate)
                    co_await gate->passed();
                // Looked at after the gate, so a held load uses the catalogue as it is on release.
                if (!catalog)
                    throw api::OstrelTransportException(QStringLiteral("offline"));
                co_return *catalog;
            }),
            esimQuoteProvider.overrideWith([this](core::Ref &, const EsimQuoteArgs &args) -> QCoro::Task<api::OstrelEsimQuote> {
                // Logged before the failure check, so quotes that fail are recorded as well.
                quotedFor.push_back(args);
                if (!quote)
                    throw api::OstrelTransportException(QStringLiteral("offline"));
                co_return *quote;
            }),
        });
    }

    EsimNavigation recording()
    {
        // Filled by position: the first callback records pushes, the second records replacements.
        return {[this](const QString &location) { pushed.append(location); },
                [this](const QString &location) { went.append(location); }};
    }

    std::optional<api::OstrelEsimCatalog> catalog;
    ostrel::testing::Gate *catalogGate = nullptr;
    std::optional<api::OstrelEsimQuote> quote;
    std::vector<EsimQuoteArgs> quotedFor;
    QStringList pushed;
    QStringList went;
};

TEST_F(EsimPlanPagesTest, ABuiltInPlanStandsInWhileTheCatalogueLoadsOrFails)
{
    ostrel::testing::Gate gate;
    catalogGate = &gate;
    auto container = make(true);
    EsimPlanPageModel loading(*container, QStringLiteral("eu-data"), recording());
    EXPECT_EQ(loading.view(), QStringLiteral("plan"));  // not the skeleton
    // An id with no built-in plan has nothing to show, so it stays a skeleton while loading and
    // becomes unavailable once the load fails.
    EsimPlanPageModel unknown(*container, QStringLiteral("nowhere"), recording());
    EXPECT_EQ(unknown.view(), QStringLiteral("skeleton"));
    gate.open();
    ASSERT_TRUE(waitUntil([&] { return unknown.view() == QStringLiteral("unavailable"); }));

    // The load has failed by now and the built-in plan is still shown, with its price but without
    // a way to buy it.
    EXPECT_EQ(loading.priceText(), QStringLiteral("6.00"));
    EXPECT_FALSE(loading.canBuy());
    EXPECT_FALSE(loading.sale());
    EXPECT_EQ(loading.destinationsLabel(), QStringLiteral("DESTINATIONS & NETWORKS · 39"));
    // The label counts all 39 destinations, while the list holds the first 8.
    EXPECT_EQ(loading.destinations().size(), 8);
    EXPECT_EQ(loading.destinations().first().toMap()[QStringLiteral("name")], QStringLiteral("Belgium"));
}

TEST_F(EsimPlanPagesTest, CarriersShowOnlyForOneCountry)
{
    api::OstrelEsimPlan one;
    one.id = QStringLiteral("fr");
    one.planCode = QStringLiteral("fr 5/30");
    one.countries = {QStringLiteral("FR")};
    // The blank name must be dropped, or the text would read "Orange,  , SFR".
    one.carriers = {QStringLiteral("Orange"), QStringLiteral(" "), QStringLiteral("SFR")};
    // Same carriers and plan code as the first; just the id and the countries differ, so a
    // different result comes from the country count.
    api::OstrelEsimPlan two = one;
    two.id = QStringLiteral("two");
    two.countries = {QStringLiteral("FR"), QStringLiteral("DE")};
    catalog = api::OstrelEsimCatalog{{one, two}, 2, false};
    auto container = make(true);
    EsimPlanPageModel france(*container, QStringLiteral("fr"), recording());
    // Having a plan is not enough, as a built-in one can show before the catalogue loads; the wait
    // also asks for its source.
    ASSERT_TRUE(waitUntil([&] { return france.plan() && france.plan()->source; }));
    EXPECT_EQ(france.carriersText(), QStringLiteral("Orange, SFR"));
    EXPECT_EQ(france.destinations()[0].toMap()[QStringLiteral("carriers")], QStringLiteral("Orange, SFR"));
    EsimPlanPageModel pair(*container, QStringLiteral("two"), recording());
    ASSERT_TRUE(waitUntil([&] { return pair.plan() && pair.plan()->source; }));
    // Carriers are given for the plan as a whole, so with two countries they cannot be assigned to
    // either.
    EXPECT_EQ(pair.destinations()[0].toMap()[QStringLiteral("carriers")], QString());

    france.setQuantity(3);
    france.buy();
    // The path carries the plan code, not the id "fr". Its space and slash are escaped, as a bare
    // slash would split the code into two path segments.
    EXPECT_EQ(pushed, QStringList{QStringLiteral("/esim/review/fr%205%2F30?qty=3")});
}

TEST_F(EsimPlanPagesTest, BuyingSignedOutGoesToWelcomeAndWithoutCardPaymentsDoesNothing)
{
    auto signedOut = make(false);
    openEsimReview(*signedOut, recording(), QStringLiteral("fr"), 1);
    EXPECT_EQ(went, QStringList{QStringLiteral("/onboard/welcome")});
    EXPECT_TRUE(pushed.isEmpty());
    auto closed = make(true, false);
    openEsimReview(*closed, recording(), QStringLiteral("fr"), 1);
    EXPECT_TRUE(pushed.isEmpty());
    // Still the one entry from the signed-out call above: both calls record into the same lists.
    EXPECT_EQ(went.size(), 1);
}

TEST_F(EsimPlanPagesTest, TheReviewClampsTheQuantityAndQuotesThePromoCode)
{
    auto container = make(true);
    // Quantities are held to 1 to 10: 0 and −3 become 1, 25 becomes 10, and 2 passes unchanged.
    for (const auto &[asked, kept] : {std::pair{0, 1}, {-3, 1}, {25, 10}, {2, 2}})
        EXPECT_EQ(EsimReviewModel(*container, QStringLiteral("fr"), asked).quantity(), kept);
    EXPECT_EQ(EsimReviewModel(*container, QStringLiteral("fr"), 1).multiNote(), QString());
    EXPECT_FALSE(EsimReviewModel(*container, QStringLiteral("fr"), 2).multiNote().isEmpty());

    EsimReviewModel review(*container, QStringLiteral("fr"), 1);
    // No quote is scripted yet, so the first request fails; the label keeps its waiting text and
    // paying stays off.
    ASSERT_TRUE(waitUntil([&] { return review.quoteFailed(); }));
    EXPECT_FALSE(review.canPay());
    EXPECT_EQ(review.payLabel(), QStringLiteral("Getting the price…"));
    EXPECT_EQ(review.planTitle(), QStringLiteral("fr"));  // no catalogue: the plan code

    quote = api::OstrelEsimQuote{};
    quote->totalCents = 1200;
    quote->activation = QStringLiteral("FIRST_USE");
    review.setPromoInput(QStringLiteral("  welcome10 "));
    review.applyPromo();
    ASSERT_TRUE(waitUntil([&] { return review.quote().has_value(); }));
    // The input is trimmed and put in upper case before it is sent.
    EXPECT_EQ(quotedFor.back().coupon, QStringLiteral("WELCOME10"));
    // Without tax the totals are hidden; one cent of tax, set below, is enough to show them.
    EXPECT_FALSE(review.showsTotals());
    EXPECT_EQ(review.validityLine(), QStringLiteral("Check the plan details for when validity starts"));
    EXPECT_EQ(review.payLabel(), QStringLiteral("Pay $12.00 with card"));

    // Also marks the new quote: the review already holds one, so waiting for just any quote would
    // end before the second answer arrived.
    quote->taxCents = 1;
    review.setPromoInput(QStringLiteral("   "));
    review.applyPromo();  // an empty input removes the code
    ASSERT_TRUE(waitUntil([&] { return review.quote() && review.quote()->taxCents == 1; }));
    EXPECT_EQ(review.appliedPromo(), std::nullopt);
    EXPECT_TRUE(review.showsTotals());
}

}  // namespace
}  // namespace ostrel::esim::test
