/*
 * Checks the background watcher that polls watched orders and announces the settled ones with a
 * banner. Watching an id starts the beat; each tick may call the scripted fetcher, whose answer
 * changes the watched set, the back-off counts, the owned list or the banner. Time moves in whole
 * seconds through advance(), and fetches are logged with their start time, so the tests compare
 * exact schedules. Gates hold a fetch open while the test changes the world around it.
 */
#include "esim_test_support.h"
#include "fake_timers.h"

#include "features/esim/presentation/esim_order_watcher.h"

#include <QSignalSpy>

#include <deque>
#include <map>

namespace ostrel::esim::test {
namespace {

using std::chrono::seconds;

// What one fetch of an order answers: settled or not, or a failure with an HTTP status
// (0: a transport error).
struct Answer {
    bool settled = false;
    // -1 means no failure, 0 a transport error, and a positive value the HTTP status to throw.
    int failure = -1;
};
const Answer kWaiting{false, -1};
const Answer kSettled{true, -1};
Answer failing(int status) { return {false, status}; }

TEST(EsimOrderBackoff, WaitsTwoFourEightThenTwelveTicks)
{
    EsimOrderBackoff backoff;
    // The wait doubles from 2 and is capped at 12, where 16 would follow; a fifth failure stays at
    // 12.
    const int expected[] = {2, 4, 8, 12, 12};
    for (int skips : expected) {
        backoff.failed(7);
        EXPECT_EQ(backoff.skips(7), skips);
        // Each due() call uses up one tick, and the call that returns true is one of them, so
        // counting starts at 1. With 2 skips, due() answers false, then true: 2 ticks.
        int ticks = 1;
        while (!backoff.due(7))
            ++ticks;
        EXPECT_EQ(ticks, skips);
    }
    EXPECT_EQ(backoff.failures(7), 5);
    backoff.failed(8);
    // Drops the counts of orders that are not in the given set, so 7 falls back to 0 while 8 keeps
    // its 1.
    backoff.retain(EsimOrderIds{8});
    EXPECT_EQ(backoff.failures(7), 0);
    EXPECT_EQ(backoff.failures(8), 1);
    backoff.clear(8);
    EXPECT_EQ(backoff.skips(8), 0);
    // An order without failures is due at once.
    EXPECT_TRUE(backoff.due(8));
}

// The watcher on fake timers, with a fetcher the test scripts per order (the last answer
// repeats) and the top location it sets.
class EsimOrderWatcherTest : public ::testing::Test {
protected:
    std::unique_ptr<core::ProviderContainer> makeContainer()
    {
        EsimOrderFetcher fetcher = [this](qint64 id) -> QCoro::Task<api::OstrelEsimOrder> {
            fetches.push_back({seconds(elapsed), id});
            // Read once as the fetch starts: setting hold to null later affects new fetches, not
            // one already waiting.
            ostrel::testing::Gate *gate = hold;
            if (gate)
                co_await gate->passed();
            // Counted after the gate and before the throws, so failed fetches count too. Tests
            // wait on it to know that a held fetch has been let go.
            ++answered;
            // An id without a script gets an empty entry here and answers as waiting.
            std::deque<Answer> &script = scripts[id];
            // Copied, because pop_front() below would destroy the element a reference pointed to.
            const Answer next = script.empty() ? kWaiting : script.front();
            if (script.size() > 1)
                script.pop_front();
            // The default of -1 passes both failure checks and reaches the normal order below.
            if (next.failure == 0)
                throw api::OstrelTransportException(QStringLiteral("no answer"));
            if (next.failure > 0) {
                api::Problem problem;
                problem.status = next.failure;
                throw api::OstrelApiException(problem);
            }
            api::OstrelEsimOrder order;
            order.paid = true;
            api::OstrelEsimOrderCard card;
            card.status = next.settled ? QStringLiteral("ready") : QStringLiteral("waiting");
            order.cards.append(card);
            co_return order;
        };
        return std::make_unique<core::ProviderContainer>(std::vector<core::Override>{
            auth::magicLinkStampProvider.overrideWithValue(auth::SessionStamp{}),
            esimOrderFetcherProvider.overrideWithValue(fetcher),
            myEsimsProvider.overrideWith([this](core::Ref &) -> QCoro::Task<QList<api::OstrelEsim>> {
                ++ownedLoads;
                co_return QList<api::OstrelEsim>{};
            }),
        });
    }

    void advance(seconds by)
    {
        for (qint64 i = 0; i < by.count(); ++i) {
            // Raised before the timers fire, so a fetch is logged at the second in which its tick
            // falls.
            ++elapsed;
            timers.advance(std::chrono::milliseconds(1000));
        }
    }

    QList<qint64> fetchTimes(qint64 id) const
    {
        QList<qint64> out;
        for (const auto &[at, which] : fetches)
            if (which == id)
                out.append(at.count());
        return out;
    }

    EsimOrderIds watched() const { return container->read(esimWatchedOrdersProvider); }

    std::map<qint64, std::deque<Answer>> scripts;
    std::vector<std::pair<seconds, qint64>> fetches;
    ostrel::testing::Gate *hold = nullptr;
    int ownedLoads = 0;
    int answered = 0;
    qint64 elapsed = 0;
    // A location that is no order page, so by default nothing keeps the watcher from fetching or
    // showing a banner.
    QString top = QStringLiteral("/vpn");
    QStringList went;
    FakeTimers timers;
    platform::AppLifecycle lifecycle;
    std::unique_ptr<core::ProviderContainer> container = makeContainer();
    // Holds a subscription to the owned list, so that a reload can be seen in ownedLoads. Being
    // declared after the container, it is released before it.
    core::Subscription keepOwned = container->listen(myEsimsProvider, [](const auto &) {});
    // Behind a pointer so that a test can destroy it in the middle of a check. It comes last
    // because it uses the container, the lifecycle and the timers above.
    std::unique_ptr<EsimOrderWatcherModel> watcher = std::make_unique<EsimOrderWatcherModel>(
        *container,
        EsimNavigation{.go = [this](const QString &location) { went.append(location); },
                       .topLocation = [this] { return top; }},
        lifecycle, timers);
};

TEST_F(EsimOrderWatcherTest, ChecksFiveSecondsAfterAnOrderIsWatchedThenEveryFiveAndStopsWhenNoneIsLeft)
{
    EXPECT_EQ(timers.pending(), 0);
    // Shifts the schedule: order 7 is watched at 30 s, so its first check falls at 35 s, not on a
    // beat running since zero.
    advance(seconds(30));
    EXPECT_TRUE(fetches.empty());  // idle: no timer, no fetch

    watchEsimOrder(*container, 7);
    EXPECT_TRUE(watcher->active());
    advance(seconds(4));
    EXPECT_TRUE(fetches.empty());
    // Added at 34 s and still checked at 35 s along with 7; a timer restarted here would first
    // fire at 39 s.
    watchEsimOrder(*container, 8);  // the set stays non-empty: the timer keeps its beat
    advance(seconds(16));
    EXPECT_EQ(fetchTimes(7), (QList<qint64>{35, 40, 45, 50}));
    EXPECT_EQ(fetchTimes(8), (QList<qint64>{35, 40, 45, 50}));

    unwatchEsimOrder(*container, 7);
    unwatchEsimOrder(*container, 8);
    EXPECT_FALSE(watcher->active());
    EXPECT_EQ(timers.pending(), 0);
    advance(seconds(20));
    EXPECT_EQ(fetches.size(), 8u);
}

TEST_F(EsimOrderWatcherTest, ChecksOnlyInTheForeground)
{
    watchEsimOrder(*container, 7);
    lifecycle.report(platform::AppLifecycleState::Hidden);
    advance(seconds(20));
    lifecycle.report(platform::AppLifecycleState::Paused);
    // 25 s have now passed in the background without a fetch. Resuming makes up for none of them:
    // a single check follows at 30 s.
    advance(seconds(5));
    EXPECT_TRUE(fetches.empty());
    lifecycle.report(platform::AppLifecycleState::Resumed);
    advance(seconds(5));
    EXPECT_EQ(fetchTimes(7), (QList<qint64>{30}));
    lifecycle.report(platform::AppLifecycleState::Inactive);  // visible, without the focus
    advance(seconds(5));
    EXPECT_EQ(fetchTimes(7), (QList<qint64>{30, 35}));
}

TEST_F(EsimOrderWatcherTest, BacksOffPerOrderAfterFailuresAndASuccessStartsAgain)
{
    // Transport errors, 5xx answers and a 401 all back off alike. The waiting answer counts as a
    // success although the order has not settled.
    scripts[7] = {failing(0), failing(500), failing(401), failing(0), failing(503), failing(0), kWaiting, failing(0)};
    watchEsimOrder(*container, 7);
    advance(seconds(260));
    // Failures at 5, 15, 35, 75 s give attempts 10, 20, 40, then every 60 s later; a success
    // at 255 s clears the counts, so the failure at 260 s waits 10 s again.
    EXPECT_EQ(fetchTimes(7), (QList<qint64>{5, 15, 35, 75, 135, 195, 255, 260}));
    EXPECT_EQ(watcher->backoff().failures(7), 1);
    // One failure means two ticks: 265 s is skipped and 270 s fetches.
    advance(seconds(10));
    EXPECT_EQ(fetchTimes(7).last(), 270);
    EXPECT_TRUE(watched().contains(7));  // failures never forget the order
}

TEST_F(EsimOrderWatcherTest, ForgetsAnOrderTheServerNoLongerShows)
{
    for (int status : {404, 403}) {
        // The status doubles as the order id, so each round has its own script and log.
        const qint64 id = status;
        scripts[id] = {failing(status)};
        watchEsimOrder(*container, id);
        advance(seconds(5));
        EXPECT_FALSE(watched().contains(id)) << status;
        EXPECT_FALSE(watcher->bannerShown());
        EXPECT_EQ(timers.pending(), 0) << "the timer stops with the set empty";
    }
}

TEST_F(EsimOrderWatcherTest, ASettledOrderReloadsTheOwnedListAndShowsItsBannerForEightSeconds)
{
    // Waiting at 5 s and settled at 10 s, so the banner starts at 10 s and ends at 18 s.
    scripts[7] = {kWaiting, kSettled};
    watchEsimOrder(*container, 7);
    const int loadsBefore = ownedLoads;
    QSignalSpy banner(watcher.get(), &EsimOrderWatcherModel::bannerChanged);
    advance(seconds(10));
    EXPECT_TRUE(watched().isEmpty());
    EXPECT_EQ(timers.pending(), 1);  // the banner's 8 s; no more ticks
    // Fake time stands still during this wait, so the banner keeps its full 8 s for the checks
    // below.
    ASSERT_TRUE(ostrel::testing::waitUntil([&] { return ownedLoads > loadsBefore; }, 2000));
    EXPECT_TRUE(watcher->bannerShown());
    EXPECT_EQ(watcher->bannerKey(), QStringLiteral("esim-ready-banner-7"));
    EXPECT_EQ(watcher->bannerTitle(), QStringLiteral("Your eSIMs are ready"));
    EXPECT_EQ(watcher->bannerBody(), QStringLiteral("Tap to install"));
    advance(seconds(7));
    EXPECT_TRUE(watcher->bannerShown());
    advance(seconds(1));
    EXPECT_FALSE(watcher->bannerShown());
    // One signal for showing and one for hiding.
    EXPECT_EQ(banner.count(), 2);
    EXPECT_TRUE(went.isEmpty());
}

TEST_F(EsimOrderWatcherTest, ATapOpensTheOrderPageInPlace)
{
    scripts[7] = {kSettled};
    watchEsimOrder(*container, 7);
    advance(seconds(5));
    ASSERT_TRUE(watcher->bannerShown());
    watcher->tapBanner();
    EXPECT_FALSE(watcher->bannerShown());
    EXPECT_EQ(went, QStringList{QStringLiteral("/esim/orders/7")});
    // The tap also cancels the banner's 8 s timer; the tick timer has already stopped with the set
    // empty.
    EXPECT_EQ(timers.pending(), 0);
}

TEST_F(EsimOrderWatcherTest, TwoOrdersSettlingInOneCheckLeaveTheLaterOnesBanner)
{
    scripts[9] = {kSettled};
    scripts[3] = {kSettled};
    watchEsimOrder(*container, 9);
    watchEsimOrder(*container, 3);  // added after 9, though smaller
    advance(seconds(5));
    // The later one goes by the order of watching, not by id: 9 was added first, so 3 is handled
    // last.
    EXPECT_EQ(watcher->bannerOrder(), 3);
    // A newer banner restarts the 8 s.
    scripts[5] = {kSettled};
    advance(seconds(4));
    // Watched at 9 s, settled at 14 s, so this banner lasts until 22 s.
    watchEsimOrder(*container, 5);
    advance(seconds(5));
    EXPECT_EQ(watcher->bannerOrder(), 5);
    advance(seconds(7));
    EXPECT_TRUE(watcher->bannerShown());
    advance(seconds(1));
    EXPECT_FALSE(watcher->bannerShown());
}

TEST_F(EsimOrderWatcherTest, LeavesTheOrderWhosePageIsOpenToThatPage)
{
    scripts[7] = {kSettled};
    top = QStringLiteral("/esim/orders/7");
    watchEsimOrder(*container, 7);
    // Four ticks pass without a fetch, yet the order stays watched, which is why the next tick
    // after leaving the page can fetch it.
    advance(seconds(20));
    EXPECT_TRUE(fetches.empty());
    EXPECT_FALSE(watcher->bannerShown());

    // The page goes while a fetch runs and comes back before the answer: no banner.
    ostrel::testing::Gate gate;
    hold = &gate;
    top = QStringLiteral("/esim");
    advance(seconds(5));
    ASSERT_EQ(fetches.size(), 1u);
    top = QStringLiteral("/esim/orders/7");
    gate.open();
    // The location is looked at again once the answer is in. The order still leaves the set, but
    // the open page already shows the result.
    ASSERT_TRUE(ostrel::testing::waitUntil([&] { return watched().isEmpty(); }, 2000));
    EXPECT_FALSE(watcher->bannerShown());
}

TEST_F(EsimOrderWatcherTest, OneCheckAtATimeAndAnOrderSettledMeanwhileIsLeftAlone)
{
    ostrel::testing::Gate gate;
    hold = &gate;
    scripts[7] = {kSettled};
    watchEsimOrder(*container, 7);
    advance(seconds(5));
    advance(seconds(15));  // three ticks while the first fetch hangs
    EXPECT_EQ(fetches.size(), 1u);
    unwatchEsimOrder(*container, 7);  // the order page settled it
    // The set now holds a different order than the one being fetched, so the late answer for 7
    // must neither raise a banner nor disturb 8.
    watchEsimOrder(*container, 8);
    gate.open();
    ASSERT_TRUE(ostrel::testing::waitUntil([&] { return answered == 1; }, 2000));
    // The fetch counts itself before it returns its order, so the watcher may still have that
    // answer to handle.
    QCoreApplication::processEvents();
    EXPECT_FALSE(watcher->bannerShown());
    EXPECT_EQ(watched(), EsimOrderIds{8});
    hold = nullptr;
    advance(seconds(5));
    // A fetch for 8 proves that the check that hung has ended and no longer blocks new ones.
    EXPECT_EQ(fetchTimes(8).size(), 1);
}

TEST_F(EsimOrderWatcherTest, GoingAwayMidCheckEndsItQuietly)
{
    ostrel::testing::Gate gate;
    hold = &gate;
    scripts[7] = {kSettled};
    watchEsimOrder(*container, 7);
    advance(seconds(5));
    // Destroys the watcher while its fetch is suspended at the gate; its timer has to go with it.
    watcher.reset();
    EXPECT_EQ(timers.pending(), 0);
    gate.open();
    // The fetch itself still runs to its end; what must not happen is that its settled answer
    // unwatches the order.
    ASSERT_TRUE(ostrel::testing::waitUntil([&] { return answered == 1; }, 2000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(watched().contains(7));  // nothing acted on the late answer
}

}  // namespace
}  // namespace ostrel::esim::test
