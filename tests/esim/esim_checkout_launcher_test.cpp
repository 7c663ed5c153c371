/*
 * Drives the eSIM checkout launcher through purchases against a scripted back end and a fake
 * payment sheet, checking the state each run ends in. A purchase goes from the launcher to the
 * order call, then, when the answer needs payment, through applying a key and opening the sheet.
 * The fixture shares one fake between itself and the container, so a test can change the sheet's
 * behaviour after the container is built. Failures are expected in the launcher's state, not as
 * errors of the returned task. The last test goes through the review model instead, to follow the
 * idempotency key it sends.
 */
#include "esim_test_support.h"

#include "features/billing/application/billing_providers.h"
#include "features/esim/application/esim_checkout_launcher.h"
#include "features/esim/presentation/esim_plan_models.h"

namespace ostrel::esim::test {
namespace {

using Reason = EsimCheckoutLaunchReason;

// The payment provider's sheet: records what it was given, pays, or is closed or fails.
class FakeCardPayments final : public billing::CardPaymentProvider {
public:
    enum class Outcome { pay, cancel, fail };

    void setPublishableKey(const QString &key) override { keys.push_back(key); }
    QCoro::Task<void> applySettings() override
    {
        // Thrown inside a coroutine, so the error reaches whoever awaits the task and not the
        // plain call.
        if (refuseKeys)
            throw std::runtime_error("the key was refused");
        co_return;
    }
    QCoro::Task<void> initPaymentSheet(billing::PaymentSheetParameters parameters) override
    {
        inits.push_back(std::move(parameters));
        co_return;
    }
    QCoro::Task<void> presentPaymentSheet() override
    {
        // Counted before the wait below, so a test can wait for this number to learn that the
        // sheet is open and still unanswered.
        ++presents;
        // The pointer is copied before waiting, so a test may point hold at another gate for the
        // next sheet without disturbing one already waiting.
        if (ostrel::testing::Gate *gate = hold)
            co_await gate->passed();
        // The second argument sets closing apart from a declined card: with it the launcher
        // returns to idle, without it the run is launchFailed. Falling off the end means paid.
        if (outcome == Outcome::cancel)
            throw billing::CardPaymentError(QStringLiteral("closed"), true);
        if (outcome == Outcome::fail)
            throw billing::CardPaymentError(QStringLiteral("declined"));
    }

    std::vector<QString> keys;
    std::vector<billing::PaymentSheetParameters> inits;
    int presents = 0;
    Outcome outcome = Outcome::pay;
    bool refuseKeys = false;
    // Not owned. Null lets the sheet answer at once; otherwise the gate must outlive every sheet
    // waiting on it, which is why tests settle their tasks before the gate leaves scope.
    ostrel::testing::Gate *hold = nullptr;
};

class EsimCheckoutLauncherTest : public EsimBackendTest {
protected:
    void SetUp() override
    {
        EsimBackendTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the code below would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        bundle = signedInBundle("checkout");
        container = esimContainer(bundle, {esimStripeInitializerProvider.overrideWithValue(
                                              std::make_shared<billing::OstrelStripeInitializer>(payments))});
        // Both subscriptions are held for the whole test, so the providers keep a listener between
        // purchases; one test drops this one on purpose to let the launcher go.
        keepLauncher = container->listen(esimCheckoutLauncherProvider, [](const EsimCheckoutLaunchState &) {});
        keepOrders = container->listen(esimWatchedOrdersProvider, [](const EsimOrderIds &) {});
        launcher = container->notifier(esimCheckoutLauncherProvider);
    }

    EsimCheckoutLaunchState state() { return container->read(esimCheckoutLauncherProvider); }
    // Hands back the launcher's task unawaited, so a test can settle it at once or keep it running
    // while it does something else. Tests that buy repeatedly pass a new key for each purchase.
    QCoro::Task<void> buy(const QString &key = QStringLiteral("k-1"))
    {
        return launcher->buyNew(QStringLiteral("fr-5gb-30d"), false, std::nullopt, key, 1);
    }
    // The next answer of the order call.
    void answerOrder(int status, const json &body) { answer("/api/esim/orders", status, body.dump()); }

    std::shared_ptr<FakeCardPayments> payments = std::make_shared<FakeCardPayments>();
    api::MobileAuthBundle bundle;
    // Declared before the subscriptions and the launcher, so it is destroyed after them.
    std::unique_ptr<core::ProviderContainer> container;
    core::Subscription keepLauncher;
    core::Subscription keepOrders;
    std::shared_ptr<EsimCheckoutLauncher> launcher;
};

TEST_F(EsimCheckoutLauncherTest, TheBackEndsRefusalsBecomeReasons)
{
    struct Case {
        const char *name;
        json fault;
        Reason reason;
    };
    // Every refusal carries the same body, so the differing reasons can come only from the status:
    // 404 gives planUnavailable, while 409 with identical content gives unknown.
    const json problem = {{"type", "about:blank"}, {"title", "x"}, {"code", "x"}};
    const Case cases[] = {
        {"404", {{"mode", "status"}, {"status", 404}, {"body", problem.dump()}}, Reason::planUnavailable},
        {"422", {{"mode", "status"}, {"status", 422}, {"body", problem.dump()}}, Reason::notPriced},
        {"503", {{"mode", "status"}, {"status", 503}, {"body", problem.dump()}}, Reason::gatewayUnavailable},
        {"409", {{"mode", "status"}, {"status", 409}, {"body", problem.dump()}}, Reason::unknown},
        {"no answer", {{"mode", "drop"}}, Reason::transport},
    };
    for (const Case &c : cases) {
        fault("/api/esim/orders", c.fault);
        ASSERT_FALSE(settle(buy(QString::fromLatin1(c.name))).error);
        EXPECT_EQ(state(), EsimCheckoutLaunchState(EsimCheckoutLaunchFailure{c.reason})) << c.name;
        // Removes this case's fault so that it cannot answer the next case's order call.
        backend->clearFaults();
    }
    EXPECT_EQ(payments->presents, 0);
    EXPECT_TRUE(container->read(esimWatchedOrdersProvider).isEmpty());
}

TEST_F(EsimCheckoutLauncherTest, SignedOutIsItsOwnReason)
{
    ASSERT_FALSE(settle(container->read(auth::magicLinkSessionProvider)->signOut()).error);
    // Fetched again so that buy() uses the notifier the container holds after signing out, not the
    // one taken in SetUp.
    launcher = container->notifier(esimCheckoutLauncherProvider);
    ASSERT_FALSE(settle(buy()).error);
    EXPECT_EQ(state(), EsimCheckoutLaunchState(EsimCheckoutLaunchFailure{Reason::signedOut}));
}

TEST_F(EsimCheckoutLauncherTest, APaidCheckoutThroughTheSheetRedirectsAndShowsTheOwnedTab)
{
    // Starts on the other tab, so that finding the owned tab afterwards proves the launcher
    // switched it.
    container->set(esimRailTabProvider, EsimRailTab::market);
    ASSERT_FALSE(settle(buy()).error);
    // Points into the launcher's own state, since the fixture's state() returns a temporary copy.
    // It is valid only until that state changes.
    const auto *redirected = std::get_if<EsimCheckoutLaunchRedirected>(&launcher->state());
    ASSERT_TRUE(redirected);
    EXPECT_TRUE(redirected->orderId.has_value());
    EXPECT_TRUE(redirected->reference.has_value());
    EXPECT_EQ(container->read(esimRailTabProvider), EsimRailTab::mine);
    ASSERT_EQ(payments->inits.size(), 1u);
    const billing::PaymentSheetParameters &sheet = payments->inits[0];
    EXPECT_TRUE(sheet.paymentIntentClientSecret.startsWith(QStringLiteral("pi_")));
    EXPECT_EQ(sheet.merchantDisplayName, QStringLiteral("Ostrel"));
    EXPECT_FALSE(sheet.customFlow);
    EXPECT_FALSE(sheet.allowsDelayedPaymentMethods);
    EXPECT_EQ(payments->keys, std::vector<QString>{QStringLiteral("pk_test_ostrel_demo")});
    // The review screen adds the order itself; the launcher does only for superseded runs.
    EXPECT_TRUE(container->read(esimWatchedOrdersProvider).isEmpty());
}

TEST_F(EsimCheckoutLauncherTest, AnAlreadyPaidCheckoutNeedsNoSheetAndAnUnusableOneFails)
{
    auto owned = container->listen(myEsimsProvider, [](const core::AsyncValue<QList<api::OstrelEsim>> &) {});
    ASSERT_FALSE(settle(container->future(myEsimsProvider)).error);
    // The baseline is taken after the first load has finished, so any later request must be a
    // reload caused by the purchase.
    const std::size_t listed = requestsTo("/api/me/esim").size();

    answerOrder(201, {{"data", {{"status", "paid"}, {"order_id", 77}, {"reference", "ES-77"}, {"client_secret", ""}}}});
    ASSERT_FALSE(settle(buy()).error);
    EXPECT_EQ(state(), EsimCheckoutLaunchState(EsimCheckoutLaunchRedirected{QStringLiteral("ES-77"), 77}));
    EXPECT_EQ(payments->presents, 0);
    EXPECT_TRUE(waitUntil([&] { return requestsTo("/api/me/esim").size() > listed; }));  // the owned list reloads

    // The client secret is blank as before, but this order still awaits payment, so there is
    // nothing to open a sheet with and the run fails.
    answerOrder(201, {{"data", {{"status", "awaiting_payment"}, {"order_id", 78}, {"client_secret", ""}}}});
    ASSERT_FALSE(settle(buy(QStringLiteral("k-2"))).error);
    EXPECT_EQ(state(), EsimCheckoutLaunchState(EsimCheckoutLaunchFailure{Reason::launchFailed}));
}

TEST_F(EsimCheckoutLauncherTest, WithoutAnyKeyPaymentsAreUnavailableUntilOneWasApplied)
{
    const json keyless = {{"data",
                           {{"status", "awaiting_payment"}, {"order_id", 80}, {"client_secret", "pi_x_secret"}, {"publishable_key", ""}}}};
    answerOrder(201, keyless);
    ASSERT_FALSE(settle(buy()).error);
    EXPECT_EQ(state(), EsimCheckoutLaunchState(EsimCheckoutLaunchFailure{Reason::gatewayUnavailable}));
    EXPECT_EQ(payments->presents, 0);

    // The scripted answer was used up by the first purchase, so this one reaches the back end's
    // normal reply.
    ASSERT_FALSE(settle(buy(QStringLiteral("k-2"))).error);  // the back end's own checkout applies a key
    answerOrder(201, keyless);
    ASSERT_FALSE(settle(buy(QStringLiteral("k-3"))).error);
    EXPECT_TRUE(std::holds_alternative<EsimCheckoutLaunchRedirected>(state()));
    // The first purchase opened no sheet and the next two opened one each: 0 + 1 + 1 = 2. The
    // third answer has no key either, so it relied on the one applied before.
    EXPECT_EQ(payments->presents, 2);
}

TEST_F(EsimCheckoutLauncherTest, AKeyThatCannotBeAppliedIsGatewayUnavailableAndAnUnreadableAnswerIsLaunchFailed)
{
    payments->refuseKeys = true;
    ASSERT_FALSE(settle(buy()).error);
    EXPECT_EQ(state(), EsimCheckoutLaunchState(EsimCheckoutLaunchFailure{Reason::gatewayUnavailable}));
    EXPECT_EQ(payments->presents, 0);

    payments->refuseKeys = false;
    struct Case {
        const char *name;
        std::string body;
    };
    // Both answers have a success status and valid JSON but hold text where a number belongs, so
    // the failure comes from reading the body.
    const Case cases[] = {
        {"an order id in words", json{{"data", {{"status", "paid"}, {"order_id", "seventy"}}}}.dump()},
        {"a quantity in words", json{{"data", {{"client_secret", "pi_x_secret"}, {"quantity", "two"}}}}.dump()},
    };
    for (const Case &c : cases) {
        answer("/api/esim/orders", 201, c.body);
        ASSERT_FALSE(settle(buy(QString::fromLatin1(c.name))).error);
        EXPECT_EQ(state(), EsimCheckoutLaunchState(EsimCheckoutLaunchFailure{Reason::launchFailed})) << c.name;
    }
    EXPECT_EQ(payments->presents, 0);
    EXPECT_TRUE(container->read(esimWatchedOrdersProvider).isEmpty());
}

TEST_F(EsimCheckoutLauncherTest, ClosingTheSheetIsIdleAndAFailingSheetIsLaunchFailed)
{
    payments->outcome = FakeCardPayments::Outcome::cancel;
    ASSERT_FALSE(settle(buy()).error);
    EXPECT_EQ(state(), EsimCheckoutLaunchState(EsimCheckoutLaunchIdle{}));
    EXPECT_TRUE(container->read(esimWatchedOrdersProvider).isEmpty());

    payments->outcome = FakeCardPayments::Outcome::fail;
    ASSERT_FALSE(settle(buy(QStringLiteral("k-2"))).error);
    EXPECT_EQ(state(), EsimCheckoutLaunchState(EsimCheckoutLaunchFailure{Reason::launchFailed}));
}

TEST_F(EsimCheckoutLauncherTest, TwoTapsCreateOneCheckout)
{
    ostrel::testing::Gate sheet;
    // Must be set before buying, because the fake reads it when the sheet opens.
    payments->hold = &sheet;
    QCoro::Task<void> first = buy();
    // Started while the first run is unfinished, so both overlap; the single order request below
    // shows that the second tap created nothing.
    QCoro::Task<void> second = buy();
    EXPECT_TRUE(waitUntil([&] { return payments->presents == 1; }));
    sheet.open();
    ASSERT_FALSE(settle(std::move(first)).error);
    ASSERT_FALSE(settle(std::move(second)).error);
    EXPECT_EQ(requestsTo("/api/esim/orders").size(), 1u);
    EXPECT_TRUE(std::holds_alternative<EsimCheckoutLaunchRedirected>(state()));
}

TEST_F(EsimCheckoutLauncherTest, AResetWhileTheSheetIsOpenLeavesIdleAndStillWatchesThePaidOrder)
{
    ostrel::testing::Gate sheet;
    payments->hold = &sheet;
    QCoro::Task<void> running = buy();
    ASSERT_TRUE(waitUntil([&] { return payments->presents == 1; }));
    launcher->reset();
    EXPECT_EQ(state(), EsimCheckoutLaunchState(EsimCheckoutLaunchIdle{}));
    sheet.open();
    ASSERT_FALSE(settle(std::move(running)).error);
    // The payment finishing after the reset must not bring back a redirect, yet the order was
    // paid, so it is handed to the watched orders instead.
    EXPECT_EQ(state(), EsimCheckoutLaunchState(EsimCheckoutLaunchIdle{}));
    EXPECT_EQ(container->read(esimWatchedOrdersProvider).size(), 1);

    // The same when the launcher goes away while its sheet is open.
    payments->hold = nullptr;
    ostrel::testing::Gate second;
    payments->hold = &second;
    QCoro::Task<void> orphan = buy(QStringLiteral("k-2"));
    ASSERT_TRUE(waitUntil([&] { return payments->presents == 2; }));
    keepLauncher = {};
    // Releases the fixture's own reference as well as the subscription above, while the running
    // purchase is still held at the gate.
    launcher.reset();
    QCoreApplication::processEvents();
    second.open();
    ASSERT_FALSE(settle(std::move(orphan)).error);
    // One order from the reset run plus one from this run.
    EXPECT_EQ(container->read(esimWatchedOrdersProvider).size(), 2);
}

TEST_F(EsimCheckoutLauncherTest, TheReviewSendsOneKeyUntilItsCouponChanges)
{
    container = esimContainer(bundle, {esimStripeInitializerProvider.overrideWithValue(
                                           std::make_shared<billing::OstrelStripeInitializer>(payments)),
                                       billing::inAppCardPaymentsProvider.overrideWithValue(true)});
    keepLauncher = container->listen(esimCheckoutLauncherProvider, [](const EsimCheckoutLaunchState &) {});
    EsimReviewModel review(*container, QStringLiteral("fr-5gb-30d"), 1);
    // Makes one failing payment and returns the idempotency key it sent. A missing header gives an
    // empty string, which the check on the first key would catch.
    const auto payAndFail = [&] {
        EXPECT_TRUE(waitUntil([&] { return review.canPay(); }));
        const std::size_t before = requestsTo("/api/esim/orders").size();
        review.pay();
        EXPECT_TRUE(waitUntil([&] { return !review.failureText().isEmpty() && !review.busy(); }));
        const json sent = requestsTo("/api/esim/orders");
        EXPECT_EQ(sent.size(), before + 1);
        return sent.back()["headers"].value("idempotency-key", std::string());
    };
    // A failing sheet leaves the review open to pay again, which is what allows keys to be
    // compared across attempts.
    payments->outcome = FakeCardPayments::Outcome::fail;
    const std::string first = payAndFail();
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(payAndFail(), first);  // the same purchase again after a failure

    review.setPromoInput(QStringLiteral("welcome10"));
    review.applyPromo();
    // The quote arrives asynchronously; paying before it carries the coupon would still test the
    // old purchase.
    ASSERT_TRUE(waitUntil([&] { return review.quote() && review.quote()->couponCode; }));
    const std::string withCoupon = payAndFail();
    EXPECT_NE(withCoupon, first);
    EXPECT_EQ(payAndFail(), withCoupon);

    review.removePromo();
    ASSERT_TRUE(waitUntil([&] { return review.quote() && !review.quote()->couponCode; }));
    const std::string removed = payAndFail();
    EXPECT_NE(removed, withCoupon);
    // Removing the coupon does not bring the first key back. Over five payments the keys run A, A,
    // B, B, C.
    EXPECT_NE(removed, first);
}

}  // namespace
}  // namespace ostrel::esim::test
