/*
 * Drives an order page model through its polling life with scripted answers, then once against the
 * test back end. In the fixture, advance() moves the clock and the timers together, the model's
 * polls reach the scripted fetcher, and the tests read back the asked ids, the model's flags and
 * the watched set. Answers and gates must be set before the poll that uses them, since the fetcher
 * reads them when it runs.
 */
#include "esim_test_support.h"
#include "fake_timers.h"

#include "features/esim/presentation/esim_order_model.h"

#include <deque>

namespace ostrel::esim::test {
namespace {

// Builds one card per status string. The order's own status is "ready" even when a card is
// "waiting", so a model that settled on that field alone would fail the tests that expect
// settled() to stay false.
api::OstrelEsimOrder orderOf(bool paid, std::vector<const char *> cards, qint64 quantity = 1)
{
    api::OstrelEsimOrder order;
    order.paid = paid;
    order.quantity = quantity;
    order.status = QStringLiteral("ready");
    for (const char *status : cards) {
        api::OstrelEsimOrderCard card;
        card.status = QString::fromLatin1(status);
        order.cards.append(card);
    }
    return order;
}

// The order page on fake timers and a fake clock, with a fetcher the test scripts: each
// poll takes the next answer (the last one repeats), or fails when it is none.
class EsimOrderModelTest : public ::testing::Test {
protected:
    std::unique_ptr<core::ProviderContainer> makeContainer()
    {
        EsimOrderFetcher fetcher = [this](qint64 id) -> QCoro::Task<api::OstrelEsimOrder> {
            // Recorded before the gate, so a poll that is still held already counts as asked.
            asked.push_back(id);
            ostrel::testing::Gate *gate = hold;
            if (gate)
                co_await gate->passed();
            // Needs a non-empty deque. The size check below keeps the last entry in place, which
            // is what makes it repeat.
            std::optional<api::OstrelEsimOrder> next = answers.front();
            if (answers.size() > 1)
                answers.pop_front();
            if (!next)
                throw api::OstrelTransportException(QStringLiteral("no answer"));
            co_return *next;
        };
        return std::make_unique<core::ProviderContainer>(std::vector<core::Override>{
            esimOrderFetcherProvider.overrideWithValue(fetcher),
            myEsimsProvider.overrideWith([this](core::Ref &) -> QCoro::Task<QList<api::OstrelEsim>> {
                ++ownedLoads;
                co_return QList<api::OstrelEsim>{};
            }),
        });
    }

    // Moves both clocks on in steps of one second, so each poll sees the time it runs at.
    void advance(std::chrono::seconds by)
    {
        for (qint64 i = 0; i < by.count(); ++i) {
            // The clock moves before the timers fire; the other way round, a poll due at 60 s
            // would read 59 s and choose the wrong delay.
            nowMs += 1000;
            timers.advance(std::chrono::milliseconds(1000));
        }
    }

    // Starts with one empty answer, so a test that scripts nothing gets failing polls, not a read
    // from an empty deque.
    std::deque<std::optional<api::OstrelEsimOrder>> answers{std::nullopt};
    std::vector<qint64> asked;
    ostrel::testing::Gate *hold = nullptr;
    int ownedLoads = 0;
    qint64 nowMs = 0;
    FakeTimers timers;
    // Declared after the timers and before the model, which is given both: the model is then built
    // last and destroyed first.
    std::unique_ptr<core::ProviderContainer> container = makeContainer();
    EsimOrderModel model{*container, timers, [this] { return nowMs; }};
};

TEST(EsimOrderPollDelay, ThreeSecondsInTheFirstMinuteThenTen)
{
    using namespace std::chrono_literals;
    EXPECT_EQ(esimOrderPollDelay(0s), 3s);
    // The switch falls exactly at one minute: 59,999 ms still gives 3 s, 60,000 ms gives 10 s.
    EXPECT_EQ(esimOrderPollDelay(59999ms), 3s);
    EXPECT_EQ(esimOrderPollDelay(60s), 10s);
}

TEST_F(EsimOrderModelTest, PollsAtOnceThenOnItsCadenceTurnsSlowAndStopsAtTenMinutes)
{
    answers = {orderOf(true, {"waiting"})};
    model.setOrderId(42);
    model.start();
    // No time has passed yet, so this poll comes from start() itself and not from a timer.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_FALSE(model.settled());
    EXPECT_EQ(model.statusLine(), QString());

    advance(60s);  // polls at 3, 6, ... 60 s: the one that ends at 60 s waits 10 s
    // 1 poll at the start plus 60 / 3 = 20 timed ones; the next minute adds 60 / 10 = 6, giving
    // 27.
    EXPECT_EQ(asked.size(), 21u);
    advance(60s);  // 70 ... 120 s
    EXPECT_EQ(asked.size(), 27u);
    EXPECT_FALSE(model.slow());  // 120 s is not more than 120 s
    advance(10s);
    EXPECT_TRUE(model.slow());
    EXPECT_EQ(model.statusLine(), QStringLiteral("This is taking longer than usual. You can leave — we'll keep going."));
    // 60 + 60 + 10 + 470 brings the clock to exactly 600 s, the limit itself.
    advance(470s);  // the poll at 600 s is the last one
    const std::size_t last = asked.size();
    EXPECT_EQ(nowMs, 600'000);
    EXPECT_EQ(timers.pending(), 0);
    advance(60s);
    EXPECT_EQ(asked.size(), last);
    EXPECT_EQ(asked.front(), 42);
}

TEST_F(EsimOrderModelTest, AWaitingCardKeepsTheProgressAndTheSettledOrderLeavesTheWatchedSet)
{
    // Order 43 is there to show that settling 42 removes that id and leaves the rest of the set.
    container->set(esimWatchedOrdersProvider, EsimOrderIds{42, 43});
    auto owned = container->listen(myEsimsProvider, [](const core::AsyncValue<QList<api::OstrelEsim>> &) {});
    // Taken after the subscription, so a load started by listening is not mistaken for the reload
    // that settling causes.
    const int loadsBefore = ownedLoads;
    answers = {orderOf(true, {"ready", "waiting"}, 2), orderOf(true, {"ready", "ready"}, 2)};
    model.setOrderId(42);
    model.start();
    EXPECT_TRUE(model.paid());
    EXPECT_FALSE(model.settled());
    EXPECT_EQ(model.title(), QStringLiteral("Setting up your eSIMs"));
    advance(3s);
    EXPECT_TRUE(model.settled());
    EXPECT_EQ(model.readyTitle(), QStringLiteral("Your order is ready."));
    EXPECT_EQ(container->read(esimWatchedOrdersProvider), EsimOrderIds{43});
    // The reload may finish later than the poll, so it is waited for and not checked at once.
    EXPECT_TRUE(waitUntil([&] { return ownedLoads > loadsBefore; }));
    EXPECT_EQ(timers.pending(), 0);
}

TEST_F(EsimOrderModelTest, AFailureShowsOnlyWhileNoOrderWasEverLoaded)
{
    answers = {std::nullopt, orderOf(false, {"waiting"}), std::nullopt};
    model.setOrderId(7);
    model.start();
    EXPECT_TRUE(model.failed());
    EXPECT_EQ(model.statusLine(), QStringLiteral("Couldn't load your order. Please try again."));
    // A failed poll still arms the next one, on the same 3 s cadence.
    advance(3s);
    EXPECT_FALSE(model.failed());
    advance(3s);  // fails again: the last order stays, without the failure line
    EXPECT_FALSE(model.failed());
    EXPECT_TRUE(model.order().has_value());
    EXPECT_EQ(asked.size(), 3u);
}

TEST_F(EsimOrderModelTest, LeavingDuringAPollIgnoresItsResultAndArmsNothing)
{
    ostrel::testing::Gate gate;
    hold = &gate;
    // This answer would settle the order and unwatch it, so acting on it after stop() would show
    // in both the model and the watched set.
    answers = {orderOf(true, {"ready"})};
    container->set(esimWatchedOrdersProvider, EsimOrderIds{9});
    model.setOrderId(9);
    model.start();
    model.stop();
    gate.open();
    // Gives a continuation queued by the gate its chance to run; without it the checks could pass
    // before the late answer arrived.
    QCoreApplication::processEvents();
    EXPECT_FALSE(model.order().has_value());
    EXPECT_EQ(timers.pending(), 0);
    EXPECT_EQ(container->read(esimWatchedOrdersProvider), EsimOrderIds{9});
}

// Against the back end: a poll that meets one 401 refreshes the token and keeps the order
// watched (a refresh is not a new sign-in).
class EsimOrderBackendTest : public EsimBackendTest {};

TEST_F(EsimOrderBackendTest, AOneTime401OnAPollKeepsTheOrderWatched)
{
    const auto bundle = signedInBundle("order401");
    auto container = esimContainer(bundle);
    auto keep = container->listen(esimWatchedOrdersProvider, [](const EsimOrderIds &) {});
    auto repository = container->read(esimRepositoryProvider);
    const auto checkout = settle(repository->createEsimOrder(QStringLiteral("fr-1gb-7d"), std::nullopt, QStringLiteral("k"), 1));
    ASSERT_FALSE(checkout.error) << errorText(checkout.error);
    const qint64 id = checkout.get().orderId.value_or(0);
    watchEsimOrder(*container, id);

    answer("/api/esim/orders/" + std::to_string(id), 401,
           json{{"type", "about:blank"}, {"title", "Unauthorized"}, {"code", "unauthorized"}}.dump());
    FakeTimers timers;
    EsimOrderModel model(*container, timers);
    model.setOrderId(id);
    model.start();
    // Waits for either outcome, so a failed poll ends the wait at once instead of running into the
    // timeout.
    ASSERT_TRUE(waitUntil([&] { return model.order().has_value() || model.failed(); }));
    EXPECT_TRUE(model.order().has_value());
    // The fake timers never advance here, so both requests belong to the one poll from start():
    // the 401 and its repeat.
    EXPECT_EQ(requestsTo("/api/esim/orders/" + std::to_string(id)).size(), 2u);
    EXPECT_TRUE(container->read(esimWatchedOrdersProvider).contains(id));
    EXPECT_TRUE(container->read(auth::magicLinkSessionProvider)->isSignedIn());
}

}  // namespace
}  // namespace ostrel::esim::test
