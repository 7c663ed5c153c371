/*
 * Exercises the eSIM providers, the repository and the order key directly, with no page built. The
 * provider tests build their own container, change its state through the session, the tab or a
 * replaced clock, and then read the providers back. Network results are awaited with settle, and
 * the request log of the test back end shows what was really sent. The order key test needs
 * neither a container nor a back end.
 */
#include "esim_test_support.h"

namespace ostrel::esim::test {
namespace {

using api::MobileTokenPair;

class EsimProvidersTest : public EsimBackendTest {};

TEST_F(EsimProvidersTest, WatchedOrdersSurviveATokenRefreshAndEmptyOnSignOutOrAnotherUser)
{
    const auto bundle = signedInBundle("watch");
    auto container = esimContainer(bundle);
    // The subscription is held in keep for the whole test, so the provider is being listened to
    // across all the session changes below.
    auto keep = container->listen(esimWatchedOrdersProvider, [](const EsimOrderIds &) {});
    watchEsimOrder(*container, 11);
    watchEsimOrder(*container, 12);  // two checkouts in a row keep the set
    EXPECT_EQ(container->read(esimWatchedOrdersProvider), (EsimOrderIds{11, 12}));

    auto session = container->read(auth::magicLinkSessionProvider);
    auto refreshed = bundle;
    refreshed.tokens = MobileTokenPair{QStringLiteral("a-new"), QStringLiteral("r-new")};
    ASSERT_FALSE(settle(session->signIn(refreshed)).error);  // the same user: a token refresh
    EXPECT_EQ(container->read(esimWatchedOrdersProvider), (EsimOrderIds{11, 12}));

    ASSERT_FALSE(settle(session->signOut()).error);
    EXPECT_TRUE(container->read(esimWatchedOrdersProvider).isEmpty());
    // Sign-out has already emptied the set. Without a fresh entry here, the check after the other
    // user's sign-in would pass without that sign-in clearing anything.
    watchEsimOrder(*container, 13);
    ASSERT_FALSE(settle(session->signIn(signedInBundle("other"))).error);
    EXPECT_TRUE(container->read(esimWatchedOrdersProvider).isEmpty());
}

TEST_F(EsimProvidersTest, TheCatalogueStampsItsClockAndReloadsOnlyWhenStale)
{
    // A load that a later one replaced may still end after the test and read the clock, so the
    // clock's time outlives the test.
    static QDateTime now;
    now = QDateTime(QDate(2026, 5, 1), QTime(9, 0));
    // The lambda can read now without a capture because it is static. Assigning now is all it
    // takes to move this container's clock.
    auto container = esimContainer(std::nullopt, {esimClockProvider.overrideWithValue([] { return now; })});
    EXPECT_FALSE(refreshEsimCatalogIfStale(*container));  // never loaded
    auto keep = container->listen(esimCatalogProvider, [](const core::AsyncValue<api::OstrelEsimCatalog> &) {});
    ASSERT_FALSE(settle(container->future(esimCatalogProvider)).error);
    EXPECT_EQ(container->read(esimCatalogClockProvider)->lastLoad, now);

    // The limit is inclusive: at an age of 59 seconds nothing happens, and one second more makes
    // 60 and starts the reload.
    now = now.addSecs(59);
    EXPECT_FALSE(refreshEsimCatalogIfStale(*container));
    now = now.addSecs(1);
    EXPECT_TRUE(refreshEsimCatalogIfStale(*container));
    ASSERT_FALSE(settle(container->future(esimCatalogProvider)).error);
    EXPECT_EQ(container->read(esimCatalogClockProvider)->lastLoad, now);
    // One request is the first load and the other is the reload at 60 seconds. The two calls that
    // returned false sent nothing.
    EXPECT_EQ(requestsTo("/api/esim/catalog").size(), 2u);

    // A failed load keeps the clock.
    fault("/api/esim/catalog", {{"mode", "status"}, {"status", 500}, {"body", "{}"}});
    // Kept before the clock moves on: at 120 seconds the reload starts and ends in the error, and
    // lastLoad must still equal this older time, not now.
    const QDateTime stamped = now;
    now = now.addSecs(120);
    EXPECT_TRUE(refreshEsimCatalogIfStale(*container));
    EXPECT_TRUE(settle(container->future(esimCatalogProvider)).error);
    EXPECT_EQ(container->read(esimCatalogClockProvider)->lastLoad, stamped);
}

TEST_F(EsimProvidersTest, ATabTapReloadsTheCatalogueFromSixtySecondsOnAndAgainWhileItLoads)
{
    // A load that a later one replaced may still end after the test and read the clock, so the
    // clock's time outlives the test.
    static QDateTime now;
    now = QDateTime(QDate(2026, 5, 1), QTime(9, 0));
    auto container = esimContainer(std::nullopt, {esimClockProvider.overrideWithValue([] { return now; })});
    auto keep = container->listen(esimCatalogProvider, [](const core::AsyncValue<api::OstrelEsimCatalog> &) {});
    ASSERT_FALSE(settle(container->future(esimCatalogProvider)).error);
    const QDateTime loaded = now;

    // Milliseconds count: 59,900 is still fresh, so an age rounded up to whole seconds would fail
    // here.
    now = loaded.addMSecs(59'900);
    EXPECT_FALSE(refreshEsimCatalogIfStale(*container));
    now = loaded.addMSecs(60'000);
    EXPECT_TRUE(refreshEsimCatalogIfStale(*container));
    // The reload has not ended: the clock still holds the old time, so a second tap reloads again.
    EXPECT_EQ(container->read(esimCatalogClockProvider)->lastLoad, loaded);
    EXPECT_TRUE(refreshEsimCatalogIfStale(*container));
    ASSERT_FALSE(settle(container->future(esimCatalogProvider)).error);
    EXPECT_EQ(container->read(esimCatalogClockProvider)->lastLoad, now);
    // The finished reload stamped the present time, so the age is now zero and a third tap does
    // nothing.
    EXPECT_FALSE(refreshEsimCatalogIfStale(*container));
}

TEST_F(EsimProvidersTest, SignedOutTheOwnedListIsEmptyAndTheRepositoryRefuses)
{
    auto container = esimContainer(std::nullopt);
    const auto owned = settle(container->future(myEsimsProvider));
    ASSERT_FALSE(owned.error) << errorText(owned.error);
    EXPECT_TRUE(owned.get().isEmpty());
    // The empty list is made without asking the server; the future completes normally with no
    // request logged.
    EXPECT_TRUE(requestsTo("/api/me/esim").empty());

    // Unlike the owned list, a repository call while signed out ends in an error, which arrives
    // through the future.
    const auto refused = settle(container->read(esimRepositoryProvider)->getEsimOrder(1));
    ASSERT_TRUE(errorAs<auth::SessionStateError>(refused.error));
    EXPECT_EQ(errorText(refused.error), "eSIM API called while signed out");

    // The answer depends on the tab in view: false for market, true for mine, even with nobody
    // signed in.
    container->set(esimRailTabProvider, EsimRailTab::market);
    EXPECT_FALSE(refreshMyEsimsIfShown(*container));
    container->set(esimRailTabProvider, EsimRailTab::mine);
    EXPECT_TRUE(refreshMyEsimsIfShown(*container));
}

TEST_F(EsimProvidersTest, TheRepositoryUsesTheTokenCurrentAtTheCall)
{
    const auto bundle = signedInBundle("token");
    auto container = esimContainer(bundle);
    auto repository = container->read(esimRepositoryProvider);
    const auto quote = settle(repository->quoteEsimOrder(QStringLiteral("fr-5gb-30d"), std::nullopt, 2));
    ASSERT_FALSE(quote.error) << errorText(quote.error);
    EXPECT_GT(quote.get().totalCents, 0);
    EXPECT_EQ(loggedBearer(requestsTo("/api/esim/orders/quote").back()), "Bearer " + bundle.tokens.accessToken.toStdString());
}

TEST(EsimOrderKeyTest, OneKeyPerPlanQuantityAndCoupon)
{
    // Stands in for a microsecond clock and goes up by one per reading, so the expected keys also
    // show when the clock was read. The repeated call returns the stored key and reads nothing,
    // which is why quantity 2 gets 1001 and not 1002.
    qint64 micros = 1000;
    EsimOrderKey key([&micros] { return micros++; });
    const QString first = key.keyFor(QStringLiteral("fr"), 1, std::nullopt);
    EXPECT_EQ(first, QStringLiteral("esim-1000-1"));
    EXPECT_EQ(key.keyFor(QStringLiteral("fr"), 1, std::nullopt), first);
    EXPECT_EQ(key.keyFor(QStringLiteral("fr"), 2, std::nullopt), QStringLiteral("esim-1001-2"));
    EXPECT_EQ(key.keyFor(QStringLiteral("fr"), 2, QStringLiteral("WELCOME10")), QStringLiteral("esim-1002-3"));
    key.reset();
    // After a reset the same input gets a new key. The last part counts on from 3 to 4 and does
    // not start again at 1.
    EXPECT_EQ(key.keyFor(QStringLiteral("fr"), 2, QStringLiteral("WELCOME10")), QStringLiteral("esim-1003-4"));
    EXPECT_EQ(esimDefaultPayMethod(), EsimPayMethod::card);
}

}  // namespace
}  // namespace ostrel::esim::test
