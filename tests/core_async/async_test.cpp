/*
 * Checks time limits, sleeping, shared runs and run stamps with coroutines that stop at a gate. A
 * test decides when work may go on by opening its gate, directly or from the event loop, and a
 * flag set behind the gate tells whether the work got that far. This lets the tests watch work
 * whose caller has already stopped waiting.
 */
#include "core/async/generation.h"
#include "core/async/single_flight.h"
#include "core/async/sleep.h"
#include "core/async/with_timeout.h"
#include "async_test_support.h"

#include <QTimer>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <stdexcept>

using namespace std::chrono_literals;
using namespace ostrel::core;
using ostrel::testing::Gate;
using ostrel::testing::waitOrThrow;

namespace {

// The flag is set after the gate and before the result, so it shows that the work ran on even when
// nobody receives the value. The gate and flag are references and must outlive the coroutine.
QCoro::Task<int> valueAfter(Gate &gate, int value, bool &finished)
{
    co_await gate.passed();
    finished = true;
    co_return value;
}

// Sets the flag before throwing, so a test can tell a dropped exception from work that never
// resumed.
QCoro::Task<int> failureAfter(Gate &gate, bool &finished)
{
    co_await gate.passed();
    finished = true;
    throw std::runtime_error("late failure");
}

// A zero timer fires from the event loop, so the gate opens after the caller has begun to wait,
// not during this call.
void openSoon(Gate &gate)
{
    QTimer::singleShot(0, [&gate] { gate.open(); });
}

}  // namespace

TEST(WithTimeout, GivesTheResultOfWorkThatEndsInTime)
{
    Gate gate;
    bool finished = false;
    openSoon(gate);
    EXPECT_EQ(waitOrThrow(withTimeout(valueAfter(gate, 7, finished), 10s)), std::optional<int>(7));

    // Work that is done before the wait starts needs no event loop.
    Gate open;
    open.open();
    // Even a limit of 0 ms yields 8, because finished work takes precedence over the time limit.
    EXPECT_EQ(waitOrThrow(withTimeout(valueAfter(open, 8, finished), 0ms)), std::optional<int>(8));
}

TEST(WithTimeout, EndsTheWaitWhileTheWorkGoesOnAndDropsItsLateOutcome)
{
    Gate gate;
    bool finished = false;
    EXPECT_EQ(waitOrThrow(withTimeout(valueAfter(gate, 7, finished), 10ms)), std::nullopt);
    // The time-out ended the wait, not the work, which still stands at the gate.
    EXPECT_FALSE(finished);
    gate.open();
    // No event loop runs between these two lines: opening the gate resumes the waiting work at
    // once.
    EXPECT_TRUE(finished);

    // A late exception goes nowhere.
    Gate failing;
    bool failed = false;
    EXPECT_EQ(waitOrThrow(withTimeout(failureAfter(failing, failed), 10ms)), std::nullopt);
    failing.open();
    EXPECT_TRUE(failed);
}

TEST(WithTimeout, RethrowsAnErrorWithinTheLimit)
{
    Gate gate;
    bool finished = false;
    openSoon(gate);
    // The work's own exception type comes through, distinct from an expired limit, which gives an
    // empty result.
    EXPECT_THROW(waitOrThrow(withTimeout(failureAfter(gate, finished), 10s)), std::runtime_error);
}

TEST(WithTimeout, VoidWorkAndTheThrowingForm)
{
    Gate slow;
    auto gated = [](Gate &gate) -> QCoro::Task<void> { co_await gate.passed(); };
    // Void work has no value to return, so the result is a flag: false for a time-out, true for
    // work that ended in time.
    EXPECT_FALSE(waitOrThrow(withTimeout(gated(slow), 10ms)));
    // Lets the work left behind finish while its gate still exists.
    slow.open();

    Gate quick;
    openSoon(quick);
    EXPECT_TRUE(waitOrThrow(withTimeout(gated(quick), 10s)));

    Gate never;
    bool finished = false;
    try {
        waitOrThrow(withTimeoutOrThrow(valueAfter(never, 1, finished), 10ms));
        FAIL() << "expected a time-out";
    } catch (const TimeoutError &error) {
        // The error carries the limit as a duration as well as in its text.
        EXPECT_EQ(error.limit(), 10ms);
        EXPECT_STREQ(error.what(), "timed out after 10 ms");
    }
    never.open();
}

TEST(SleepFor, SuspendsUntilTheTimerFires)
{
    bool woke = false;
    auto sleeper = [](bool &flag) -> QCoro::Task<void> {
        co_await sleepFor(5ms);
        flag = true;
    };
    auto task = sleeper(woke);
    // The coroutine has run up to its sleep, but the flag behind it cannot change until the event
    // loop delivers the timer.
    EXPECT_FALSE(woke);
    waitOrThrow(std::move(task));
    EXPECT_TRUE(woke);
}

TEST(SingleFlight, ConcurrentCallersShareOneRun)
{
    SingleFlight<int> flight;
    Gate gate;
    int starts = 0;
    bool finished = false;
    // Counts calls of the starter itself, apart from whether the work it returns ever finishes.
    auto start = [&] {
        ++starts;
        return valueAfter(gate, 42, finished);
    };
    // Both calls come before the gate opens, so the second meets a run still in flight and joins
    // it: two results of 42 from one start.
    auto first = flight.run(start);
    auto second = flight.run(start);
    EXPECT_TRUE(flight.inFlight());
    openSoon(gate);
    EXPECT_EQ(waitOrThrow(std::move(first)), 42);
    EXPECT_EQ(waitOrThrow(std::move(second)), 42);
    EXPECT_EQ(starts, 1);
    EXPECT_FALSE(flight.inFlight());

    // The next call after the run ended starts a new one.
    Gate next;
    // This gate is open beforehand, so the new run has nothing to wait for. A result of 43 shows
    // that the old 42 is not kept for later callers.
    next.open();
    EXPECT_EQ(waitOrThrow(flight.run([&] {
                  ++starts;
                  return valueAfter(next, 43, finished);
              })),
              43);
    EXPECT_EQ(starts, 2);
}

// The work fails once, yet both waiting callers must receive the exception; the first to take it
// must not use it up.
TEST(SingleFlight, EveryCallerGetsTheRunsException)
{
    SingleFlight<int> flight;
    Gate gate;
    bool finished = false;
    auto start = [&] { return failureAfter(gate, finished); };
    auto first = flight.run(start);
    auto second = flight.run(start);
    openSoon(gate);
    EXPECT_THROW(waitOrThrow(std::move(first)), std::runtime_error);
    EXPECT_THROW(waitOrThrow(std::move(second)), std::runtime_error);
}

TEST(SingleFlight, CallersGetTheOutcomeWhenTheOwnerIsGone)
{
    auto flight = std::make_unique<SingleFlight<void>>();
    Gate gate;
    auto task = flight->run([&]() -> QCoro::Task<void> { co_await gate.passed(); });
    // The owner goes while its run is still at the gate, so the caller's task must keep what it
    // needs alive by itself.
    flight.reset();
    openSoon(gate);
    waitOrThrow(std::move(task));
    SUCCEED();
}

// A bump returns the new stamp and makes the one before it stale, which lets a slow run notice
// that a newer one has begun.
TEST(Generation, AStampIsCurrentUntilTheNextBump)
{
    Generation runs;
    const auto first = runs.bump();
    EXPECT_TRUE(runs.isCurrent(first));
    EXPECT_EQ(runs.stamp(), first);
    const auto second = runs.bump();
    EXPECT_FALSE(runs.isCurrent(first));
    EXPECT_TRUE(runs.isCurrent(second));
}
