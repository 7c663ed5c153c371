/*
 * Checks how a plan offer is chosen from a product catalog, how area rows are filtered, and how
 * the providers carry the picked number, the status and number searches. The first two tests call
 * plain functions on values built in memory. The provider test runs one signed-in container
 * against the fixture's backend, and its steps build on each other: the pick made early is what
 * the second container reads later, and signing out has to come last.
 */
#include "call_test_support.h"

#include "features/call/data/call_repository.h"

namespace ostrel::call::test {
namespace {

// A nullopt price stands for a plan the catalog lists without a price. Plans are available unless
// a row says otherwise.
api::CatalogPlan plan(const char *interval, std::optional<qint64> cents, bool available = true)
{
    api::CatalogPlan p;
    p.interval = QString::fromLatin1(interval);
    p.cents = cents;
    p.available = available;
    return p;
}

TEST(CallPlanOffer, ChosenPlanOfTheCallProduct)
{
    // The key is a parameter so that a row can list a priced yearly plan under another product and
    // still expect no offer.
    auto catalog = [](QList<api::CatalogPlan> plans, const char *key = "call") {
        api::ProductCatalog c;
        c.products.append(api::CatalogProduct{QString::fromLatin1(key), QStringLiteral("Line"), std::move(plans)});
        return c;
    };
    struct Case {
        const char *what;
        api::ProductCatalog catalog;
        bool offer;
        std::optional<qint64> cents;
        std::optional<QString> interval;
    } cases[] = {
        {"monthly first, yearly after", catalog({plan("month", 499), plan("year", 4999)}), true, 4999, "year"},
        {"only monthly priced and available", catalog({plan("year", std::nullopt), plan("month", 499), plan("annual", 1, false)}),
         true, 499, "month"},
        {"nothing priced", catalog({plan("year", std::nullopt), plan("month", 5, false)}), true, std::nullopt, std::nullopt},
        {"no call product", catalog({plan("year", 1)}, "vpn"), false, std::nullopt, std::nullopt},
    };
    // In the second row "year" has no price and "annual" is not available, so "month" at 499 is
    // what remains. With nothing priced the offer still exists, but without cents or interval.
    for (const Case &c : cases) {
        const auto offer = callPlanOfferFrom(c.catalog);
        ASSERT_EQ(offer.has_value(), c.offer) << c.what;
        if (!offer)
            continue;
        EXPECT_EQ(offer->offerName, "Line") << c.what;
        EXPECT_EQ(offer->cents, c.cents) << c.what;
        EXPECT_EQ(offer->interval, c.interval) << c.what;
        if (!c.cents) {
            EXPECT_EQ(offer->currency, "USD") << c.what;
        }
    }
    EXPECT_TRUE((CallPlanOffer{"", 1, "USD", QStringLiteral("monthly")}).monthly());
    EXPECT_TRUE((CallPlanOffer{"", 1, "USD", QStringLiteral("annual")}).yearly());
    EXPECT_FALSE((CallPlanOffer{}).monthly());
}

TEST(CallAreaFilter, MatchesCodesAndPlaces)
{
    // "341" carries 415 in its place text, and "900" has no place at all, so the filter has to
    // cope with nullopt.
    const QList<AreaMatch> rows{{"415", "San Francisco, CA", 3}, {"212", "New York, NY", 1}, {"341", "Oakland 415 area", 0},
                                {"900", std::nullopt, 0}};
    auto codes = [](const QList<AreaMatch> &matched) {
        QStringList out;
        for (const AreaMatch &row : matched)
            out.append(row.areaCode);
        return out;
    };
    EXPECT_EQ(codes(filterAreaMatches(rows, "   ")), QStringList({"415", "212", "341", "900"}));
    // "41" is in the code 415, and in both the code and the place of 341.
    EXPECT_EQ(codes(filterAreaMatches(rows, "41")), QStringList({"415", "341"}));
    EXPECT_EQ(codes(filterAreaMatches(rows, "YORK")), QStringList({"212"}));
    // Places match anywhere inside a word: "San Francisco" and "Oakland" both contain "an".
    EXPECT_EQ(codes(filterAreaMatches(rows, "an")), QStringList({"415", "341"}));
}

class CallProvidersTest : public CallBackendTest {};

TEST_F(CallProvidersTest, PickedNumberStatusAndSharedSearches)
{
    auto container = makeCallContainer();
    signIn(*container);
    CallStatus status = waitOrThrow(container->future(callStatusProvider));
    EXPECT_EQ(status.selectedNumberId, "num_us");

    container->notifier(callPickedNumberProvider)->pick(QStringLiteral("num_gb"));
    EXPECT_EQ(container->read(callPickedNumberProvider), "num_gb");
    status = waitOrThrow(container->future(callStatusProvider));
    EXPECT_EQ(status.selectedNumber()->phoneNumber, "+442071838750");
    EXPECT_EQ(prefs->getString(kCallSelectedNumberPreference), "num_gb");

    // A restart keeps the pick; one that names no own number leaves the first selected.
    auto restarted = makeCallContainer();
    EXPECT_EQ(restarted->read(callPickedNumberProvider), "num_gb");
    EXPECT_EQ(withPickedNumber(status, QStringLiteral("num_other")).selectedNumberId, status.selectedNumberId);

    // Two screens asking for the same search share one request.
    backend->clearRequests();
    const NumberSearchArgs args{std::nullopt, QStringLiteral("US"), NumberType::local};
    auto first = container->future(availableNumbersProvider(args));
    // The arguments are built a second time, so sharing rests on equal values and not on the same
    // object. Both futures are taken before either is awaited.
    auto second = container->future(availableNumbersProvider(NumberSearchArgs{std::nullopt, QStringLiteral("US"), NumberType::local}));
    EXPECT_EQ(waitOrThrow(std::move(first)).size(), 3);
    EXPECT_EQ(waitOrThrow(std::move(second)).size(), 3);
    EXPECT_EQ(callRequests("/numbers/search").size(), 1u);

    // Signed out, the status is not connected whatever the pick.
    waitOrThrow(container->read(magicLinkSessionProvider)->signOut());
    status = waitOrThrow(container->future(callStatusProvider));
    EXPECT_FALSE(status.connected);
    EXPECT_TRUE(status.numbers.isEmpty());
    EXPECT_FALSE(container->read(callUiActionsProvider));
}

}  // namespace
}  // namespace ostrel::call::test
