/*
 * Takes asynchronous providers through loading, reloading, failure, disposal and the end of their
 * container without depending on time. A load that has to stay pending suspends on a gate it gets
 * from Runs, and the test opens the gates by index, so the test decides when and in which order
 * loads end. Results are then checked through read, through a listener, or by waiting on a future.
 * Runs is declared before the container in these tests, because suspended loads refer to it.
 */
#include "async_test_support.h"
#include "core/providers/providers.h"

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

using namespace ostrel::core;
using ostrel::testing::Gate;
using ostrel::testing::waitOrThrow;

namespace {

// One gate per run, so that a test can end the runs in any order.
struct Runs {
    // Held by pointer because the vector moves its elements when it grows, while a suspended load
    // still waits on its own Gate, whose address must not change.
    std::vector<std::unique_ptr<Gate>> gates;
    // Called from inside a load, so a gate's index is the order in which loads got this far,
    // starting at 0.
    Gate &next() { return *gates.emplace_back(std::make_unique<Gate>()); }
    // at() throws when no load has asked for that gate yet, so a load that never started shows up
    // as an exception instead of undefined behaviour.
    void open(std::size_t run) { gates.at(run)->open(); }
};

// What listeners heard, reduced to the three states and the value shown.
struct Heard {
    bool loading;
    std::optional<int> value;
    bool error;
    bool operator==(const Heard &) const = default;
};

Heard heardOf(const AsyncValue<int> &v)
{
    // value() is asked for only when there is one. The value is taken regardless of the other two
    // flags, which is how a failed reload can appear as {false, 42, true}.
    return Heard{v.isLoading(), v.hasValue() ? std::optional<int>(v.value()) : std::nullopt, v.hasError()};
}

}  // namespace

TEST(AsyncProvider, LoadsThenGivesDataOrError)
{
    Runs runs;
    const StateProvider failNext{"failNextProvider", [](Ref &) { return false; }};
    const AsyncProvider<int> answer{"answerProvider", [&](Ref &ref) -> QCoro::Task<int> {
                                        // Read before the wait, so the outcome of a run is settled
                                        // when it starts and not when its gate opens.
                                        const bool fail = ref.watch(failNext);
                                        co_await runs.next().passed();
                                        if (fail)
                                            throw std::runtime_error("no answer");
                                        co_return 42;
                                    }};
    ProviderContainer container;
    std::vector<Heard> heard;
    auto subscription = container.listen(answer, [&](const AsyncValue<int> &v) { heard.push_back(heardOf(v)); });
    EXPECT_TRUE(container.read(answer).isLoading());
    EXPECT_FALSE(container.read(answer).hasValue());

    auto value = container.future(answer);
    runs.open(0);
    EXPECT_EQ(waitOrThrow(std::move(value)), 42);
    EXPECT_EQ(container.read(answer).value(), 42);

    // A failed reload keeps the value it had.
    container.set(failNext, true);
    auto failure = container.future(answer);
    runs.open(1);
    EXPECT_THROW(waitOrThrow(std::move(failure)), std::runtime_error);
    EXPECT_TRUE(container.read(answer).hasError());
    // The data of the first load, the reload still showing 42, then the failure that keeps 42. The
    // first loading state is missing because listening reports changes, not the state found at the
    // start.
    EXPECT_EQ(heard, (std::vector<Heard>{{false, 42, false}, {true, 42, false}, {false, 42, true}}));
}

TEST(AsyncProvider, AReloadShowsThePreviousValueAndDropsSupersededRuns)
{
    Runs runs;
    const StateProvider query{"queryProvider", [](Ref &) { return 1; }};
    const AsyncProvider<int> result{"resultProvider", [&](Ref &ref) -> QCoro::Task<int> {
                                        const int q = ref.watch(query);
                                        co_await runs.next().passed();
                                        co_return q * 100;
                                    }};
    ProviderContainer container;
    auto subscription = container.listen(result, [](const AsyncValue<int> &) {});
    runs.open(0);
    // No event loop runs between open and this read; the result is expected at once.
    EXPECT_EQ(container.read(result).value(), 100);

    // Each set starts a run of its own while the listener is there: query 2 takes gate 1 and query
    // 3 takes gate 2.
    container.set(query, 2);
    container.set(query, 3);
    const auto reloading = container.read(result);
    EXPECT_TRUE(reloading.isReloading());
    EXPECT_EQ(reloading.value(), 100);

    // The newest run wins; the older one ends later and changes nothing.
    runs.open(2);
    EXPECT_EQ(heardOf(container.read(result)), (Heard{false, 300, false}));
    runs.open(1);
    // Run 1 ends with 2 * 100 = 200, which must not replace the newer 300.
    EXPECT_EQ(heardOf(container.read(result)), (Heard{false, 300, false}));
}

TEST(AsyncProvider, WorkThatDoesNotSuspendAndValueOverridesGiveDataAtOnce)
{
    const AsyncProvider<int> ready{"readyProvider", [](Ref &) -> QCoro::Task<int> { co_return 5; }};
    const AsyncProvider<int> remote{"remoteProvider", [](Ref &) -> QCoro::Task<int> {
                                        throw std::logic_error("the default must not run");
                                        // Never reached, but it makes the lambda a coroutine; with
                                        // the throw alone it would be an ordinary function.
                                        co_return 0;
                                    }};
    ProviderContainer container({remote.overrideWithValue(9)});
    EXPECT_EQ(heardOf(container.read(ready)), (Heard{false, 5, false}));
    EXPECT_EQ(heardOf(container.read(remote)), (Heard{false, 9, false}));
}

TEST(AsyncProvider, AWaitingReaderKeepsAnAutoDisposeProviderAliveAndALateResultIsHarmless)
{
    Runs runs;
    const AsyncProvider<int> page{"pageProvider", [&](Ref &) -> QCoro::Task<int> {
                                      co_await runs.next().passed();
                                      co_return 7;
                                  },
                                  {.autoDispose = true}};
    ProviderContainer container;
    // There is no listener here: the pending future is all that holds the provider, and once it
    // has delivered its value the provider goes.
    auto value = container.future(page);
    EXPECT_TRUE(container.exists(page));
    runs.open(0);
    EXPECT_EQ(waitOrThrow(std::move(value)), 7);
    EXPECT_FALSE(container.exists(page));

    // Disposed while its load runs: the load ends later without effect.
    { auto subscription = container.listen(page, [](const AsyncValue<int> &) {}); }
    EXPECT_FALSE(container.exists(page));
    // Gate 1 belongs to the run that the short subscription above started. It finishes without a
    // provider to report to and must not bring one back.
    runs.open(1);
    EXPECT_FALSE(container.exists(page));
}

TEST(AsyncProvider, AnAsyncBuildCanAwaitAnotherAndReloadsWhenItChanges)
{
    Runs runs;
    const StateProvider userId{"userIdProvider", [](Ref &) { return QStringLiteral("u1"); }};
    const AsyncFamily<int, QString> balance{"balanceProvider", [&](Ref &, const QString &user) -> QCoro::Task<int> {
                                                co_await runs.next().passed();
                                                co_return user == QStringLiteral("u1") ? 10 : 20;
                                            }};
    const AsyncProvider<QString> summary{"summaryProvider", [&](Ref ref) -> QCoro::Task<QString> {
                                             const auto user = ref.watch(userId);
                                             // Suspends until the balance for this user is loaded
                                             // and makes the summary depend on it. The gate is
                                             // taken inside balance, not here.
                                             const int amount = co_await ref.future(balance(user));
                                             co_return QStringLiteral("%1: %2").arg(user).arg(amount);
                                         }};
    ProviderContainer container;
    auto subscription = container.listen(summary, [](const AsyncValue<QString> &) {});
    runs.open(0);
    EXPECT_EQ(container.read(summary).value(), QStringLiteral("u1: 10"));

    // Another user means another member of the family, so a second balance load starts and takes
    // gate 1.
    container.set(userId, QStringLiteral("u2"));
    EXPECT_TRUE(container.read(summary).isReloading());
    runs.open(1);
    EXPECT_EQ(container.read(summary).value(), QStringLiteral("u2: 20"));
    // Still 10 without a third gate: the entry for u1 kept its value after the summary moved on to
    // u2.
    EXPECT_EQ(container.read(balance(QStringLiteral("u1"))).value(), 10);
}

TEST(AsyncProvider, ALoadMayWatchUntilItEndsAndNothingThatRunsLaterMay)
{
    Runs runs;
    int loads = 0;
    std::optional<Ref> kept;
    const StateProvider first{"firstProvider", [](Ref &) { return 1; }};
    const StateProvider second{"secondProvider", [](Ref &) { return 10; }};
    const AsyncProvider<int> other{"otherProvider", [](Ref &) -> QCoro::Task<int> { co_return 5; }};
    // The Ref is taken by value because the coroutine uses it again after the wait; its copy lives
    // in the coroutine frame.
    const AsyncProvider<int> total{"totalProvider", [&](Ref ref) -> QCoro::Task<int> {
                                       ++loads;
                                       kept = ref;
                                       const int a = ref.watch(first);
                                       co_await runs.next().passed();
                                       // Learnt only after a wait: still a dependency of this load.
                                       co_return a + ref.watch(second);
                                   }};
    ProviderContainer container;
    auto subscription = container.listen(total, [](const AsyncValue<int> &) {});
    runs.open(0);
    EXPECT_EQ(container.read(total).value(), 11);
    // The second provider was watched only after the wait, yet changing it starts load 2, which
    // gives 1 + 20 = 21.
    container.set(second, 20);
    runs.open(1);
    EXPECT_EQ(container.read(total).value(), 21);
    EXPECT_EQ(loads, 2);

    // Once the load has ended, watching and waiting with future stop the program; settled waits.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A death check runs its statement in a child process, so the container and the kept Ref are
    // still usable in the checks below.
    EXPECT_DEATH(kept->watch(first), "totalProvider watched firstProvider after its build had finished");
    EXPECT_DEATH(kept->future(other), "totalProvider watched otherProvider after its build had finished");
    EXPECT_EQ(waitOrThrow(kept->settled(other)), 5);
    // settled took no dependency, so dropping and reloading the other provider leaves the number
    // of loads at 2.
    container.invalidate(other);
    EXPECT_EQ(waitOrThrow(container.future(other)), 5);
    EXPECT_EQ(loads, 2);
    EXPECT_TRUE(kept->mounted());
}

namespace {

// Its value is the number of gates handed out so far, which tells the loads apart: 1 after the
// first, 2 after the retry.
class ProfileNotifier : public AsyncNotifier<int> {
public:
    explicit ProfileNotifier(Runs &runs) : m_runs(runs) {}
    void retry() { ref().invalidateSelf(); }

protected:
    QCoro::Task<int> load(Ref) override
    {
        co_await m_runs.next().passed();
        // Counted after the wait, when this load's own gate is already in the vector.
        co_return int(m_runs.gates.size());
    }

private:
    // Borrowed, so Runs has to outlive the notifier and its pending loads.
    Runs &m_runs;
};

}  // namespace

TEST(AsyncProvider, AnAsyncNotifierReloadsFromItsOwnMethods)
{
    Runs runs;
    // The factory is needed because the notifier's constructor takes an argument.
    const NotifierProvider<ProfileNotifier> profile{"profileProvider", [&] { return std::make_shared<ProfileNotifier>(runs); }};
    ProviderContainer container;
    auto subscription = container.listen(profile, [](const AsyncValue<int> &) {});
    runs.open(0);
    EXPECT_EQ(container.read(profile).value(), 1);
    container.notifier(profile)->retry();
    EXPECT_TRUE(container.read(profile).isReloading());
    runs.open(1);
    EXPECT_EQ(container.read(profile).value(), 2);
}

TEST(AsyncProvider, AWaitFailsCleanlyWhenTheContainerGoes)
{
    Runs runs;
    const AsyncProvider<int> slow{"slowProvider", [&](Ref &) -> QCoro::Task<int> {
                                      co_await runs.next().passed();
                                      co_return 1;
                                  }};
    auto container = std::make_unique<ProviderContainer>();
    auto value = container->future(slow);
    // Destroying the container while the load is suspended must fail the waiting future, or the
    // wait below would not get its ProviderDisposedError.
    container.reset();
    EXPECT_THROW(waitOrThrow(std::move(value)), ProviderDisposedError);
    // The gate outlives the container, and opening it now lets a load still waiting there end
    // without its provider.
    runs.open(0);
}
