/*
 * Checks how the retry model turns the state of a load into what a page shows, and when it asks
 * for another load. A test wraps a failure in a RetryValue, hands it to setValue and moves the
 * fake timers forward by hand, then looks at the label, the view and the number of retries. The
 * retry callback only counts and starts no load. A test that wants a load to be running therefore
 * has to feed the loading value itself.
 */
#include "qt_print.h"
#include "ui/ostrel/widgets/async_retry.h"

#include "fake_timers.h"

#include "bounded_send.h"
#include "client_errors.h"
#include "exceptions.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace ostrel::ui;
using namespace std::chrono_literals;
using View = OstrelAsyncRetryModel::View;

namespace {

// Only the status is filled in, so what the model decides for these errors rests on the code
// alone.
std::exception_ptr status(int code)
{
    ostrel::api::Problem p;
    p.status = code;
    return std::make_exception_ptr(ostrel::api::OstrelApiException(p));
}

std::exception_ptr transport()
{
    return std::make_exception_ptr(ostrel::api::OstrelTransportException(QStringLiteral("network error contacting x")));
}

// An answer over its cap, as the request core passes it on and as a client that names its
// failures wraps it.
std::exception_ptr tooLarge() { return std::make_exception_ptr(ostrel::api::ResponseTooLargeException(200, 4096)); }
// The outer type is the one transport() uses, which is retried. The cause goes in as the second
// argument, and the model has to give this the same treatment as the bare error.
std::exception_ptr wrappedTooLarge()
{
    return std::make_exception_ptr(
        ostrel::api::OstrelTransportException(QStringLiteral("response too large contacting"), tooLarge()));
}

// An answer that came whole but cannot be read, as a client that reads it itself fails and as
// the request core wraps it.
std::exception_ptr unreadable() { return std::make_exception_ptr(ostrel::api::FormatError("the body is not valid utf-8")); }
std::exception_ptr wrappedUnreadable()
{
    return std::make_exception_ptr(ostrel::api::unreadableAnswer(QStringLiteral("unexpected response shape from x")));
}
// Same type as transport(), with no cause attached, so it falls under the same retry rule.
std::exception_ptr timedOut()
{
    return std::make_exception_ptr(ostrel::api::OstrelTransportException(QStringLiteral("timeout contacting x")));
}

// The fields are, in order: loading, has data, error. The helpers below differ only in these
// three.
RetryValue loadingFirst() { return {true, false, nullptr}; }
RetryValue data() { return {false, true, nullptr}; }
RetryValue failed(std::exception_ptr e) { return {false, false, std::move(e)}; }
// A load that runs after a failure still carries the old error, so loading has to be looked at
// before the error or the page would go on showing the failure.
RetryValue reloadingAfter(std::exception_ptr e) { return {true, false, std::move(e)}; }

struct RetryFixture : ::testing::Test {
    FakeTimers timers;
    int retries = 0;
    // Declared after timers and retries because make() uses both. Members are destroyed in reverse
    // order, so the model goes before the timers it was given.
    std::unique_ptr<OstrelAsyncRetryModel> view = make();

    std::unique_ptr<OstrelAsyncRetryModel> make()
    {
        auto m = std::make_unique<OstrelAsyncRetryModel>();
        // Set before any value is fed, so that the delays run on the fake clock and advance()
        // controls them.
        m->setTimerSource(timers);
        m->setOnRetry([this] { ++retries; });
        return m;
    }
};

TEST(AsyncRetry, TransientRule)
{
    EXPECT_TRUE(isTransientError(transport()));
    EXPECT_TRUE(isTransientError(status(500)));
    EXPECT_TRUE(isTransientError(status(503)));
    // An exception of a type the model does not know counts as transient.
    EXPECT_TRUE(isTransientError(std::make_exception_ptr(std::runtime_error("anything"))));
    // 499 is the upper edge: server answers are retried from 500 on.
    for (int code : {401, 404, 451, 499})
        EXPECT_FALSE(isTransientError(status(code))) << code;
}

TEST_F(RetryFixture, FirstLoadShowsLoadingWithoutRetry)
{
    view->setValue(loadingFirst());
    EXPECT_EQ(view->view(), View::Status);
    EXPECT_EQ(view->label(), QString::fromUtf8("Loading…"));
    EXPECT_FALSE(view->hasRetryAction());
}

TEST_F(RetryFixture, TransientFailureRetriesEveryThreeSecondsAfterEachSettledFailure)
{
    for (auto error : {transport(), status(503)}) {
        retries = 0;
        // A fresh model for each error, so no timer or state of the previous round carries over
        // into the count.
        view = make();
        view->setValue(failed(error));
        EXPECT_EQ(view->label(), QString::fromUtf8("Reconnecting…"));
        EXPECT_TRUE(view->hasRetryAction());
        // 2999 ms and then 1 ms pin the delay to exactly 3 seconds: nothing just before it, one
        // retry on it.
        timers.advance(2999ms);
        EXPECT_EQ(retries, 0);
        timers.advance(1ms);
        EXPECT_EQ(retries, 1);
        // The new load runs: Loading…, no action, no timer.
        view->setValue(reloadingAfter(error));
        EXPECT_EQ(view->label(), QString::fromUtf8("Loading…"));
        EXPECT_FALSE(view->hasRetryAction());
        // Longer than three delays, so a timer left running during the load would show up as an
        // extra retry.
        timers.advance(10s);
        EXPECT_EQ(retries, 1);
        // Failing again starts the next round.
        view->setValue(failed(error));
        timers.advance(3s);
        EXPECT_EQ(retries, 2);
        // A failure that stays settled without a new load is retried once.
        timers.advance(30s);
        EXPECT_EQ(retries, 2);
    }
}

TEST_F(RetryFixture, AnswersBelow500WaitForTheUser)
{
    for (int code : {404, 401}) {
        retries = 0;
        view = make();
        view->setValue(failed(status(code)));
        // Room for twenty 3-second delays, so zero retries means that none was scheduled.
        timers.advance(60s);
        EXPECT_EQ(retries, 0) << code;
        EXPECT_EQ(view->view(), View::Status);
        EXPECT_TRUE(view->hasRetryAction());
    }
}

TEST_F(RetryFixture, AnAnswerTooLargeToReadWaitsForTheUser)
{
    EXPECT_FALSE(isTransientError(tooLarge()));
    EXPECT_FALSE(isTransientError(wrappedTooLarge()));
    for (const auto &error : {tooLarge(), wrappedTooLarge()}) {
        retries = 0;
        view = make();
        view->setValue(failed(error));
        timers.advance(60s);
        EXPECT_EQ(retries, 0) << "fetched again without a tap";
        EXPECT_EQ(view->view(), View::Status);
        EXPECT_TRUE(view->hasRetryAction());
        // Only the automatic retry is held back; the user's own still reaches the callback.
        view->retryNow();
        EXPECT_EQ(retries, 1);
    }
}

// What a settled failure says, whether a spinner shows and whether the page fetches again by
// itself within a minute: only a lost connection or a server fault is retried, and only then
// does the view spin and say "Reconnecting…".
TEST_F(RetryFixture, EachFailureSaysWhatHappened)
{
    const struct {
        const char *name;
        std::exception_ptr error;
        QString label;
        bool spinner;
        int retriesInAMinute;
    } cases[] = {
        {"too large", tooLarge(), "The answer was too large to show. Try again later.", false, 0},
        {"too large, wrapped", wrappedTooLarge(), "The answer was too large to show. Try again later.", false, 0},
        {"unreadable", unreadable(), "The server sent an answer the app couldn't read. Try again later.", false, 0},
        {"unreadable, wrapped", wrappedUnreadable(), "The server sent an answer the app couldn't read. Try again later.",
         false, 0},
        {"404", status(404), "We couldn't find that. It may have been removed.", false, 0},
        {"timeout", timedOut(), QString::fromUtf8("Reconnecting…"), true, 1},
        {"503", status(503), QString::fromUtf8("Reconnecting…"), true, 1},
    };
    for (const auto &c : cases) {
        retries = 0;
        view = make();
        view->setValue(failed(c.error));
        EXPECT_EQ(view->view(), View::Status) << c.name;
        EXPECT_EQ(view->label(), c.label) << c.name;
        EXPECT_EQ(view->showsSpinner(), c.spinner) << c.name;
        EXPECT_TRUE(view->hasRetryAction()) << c.name;
        // No new load is fed after the retry, so a transient failure counts 1 here and not 20.
        timers.advance(60s);
        EXPECT_EQ(retries, c.retriesInAMinute) << c.name;
        // The spinner belongs to the wait for a retry. After a minute that one retry is spent, so
        // the transient cases must have stopped spinning too.
        EXPECT_FALSE(view->showsSpinner()) << c.name << ": spins with no retry due";
    }
}

TEST_F(RetryFixture, RegionUnavailableOffersNoRetry)
{
    view->setValue(failed(status(451)));
    EXPECT_EQ(view->view(), View::RegionUnavailable);
    EXPECT_FALSE(view->hasRetryAction());
    EXPECT_EQ(view->regionText(), QStringLiteral("This isn't available in your region."));
    // Called although no action is offered: for 451 the model itself ignores the request, so the
    // count stays 0.
    view->retryNow();
    timers.advance(60s);
    EXPECT_EQ(retries, 0);
}

TEST_F(RetryFixture, RemovedOrRecoveredBeforeTheDelayNeverRetries)
{
    view->setValue(failed(transport()));
    timers.advance(2s);
    // Destroys the model 1 second before its retry is due. The pending timer must go with it, or
    // it would fire into a deleted object.
    view.reset();
    timers.advance(5s);
    EXPECT_EQ(retries, 0);

    view = make();
    view->setValue(failed(transport()));
    timers.advance(2s);
    // Data arriving 2 seconds into the delay cancels the retry; the next 5 seconds run well past
    // the moment it was due.
    view->setValue(data());
    timers.advance(5s);
    EXPECT_EQ(retries, 0);
    EXPECT_EQ(view->view(), View::Data);
}

TEST_F(RetryFixture, RetryNowThatStartsNoLoadShowsLoadingForThirtySeconds)
{
    view->setValue(failed(status(404)));
    view->retryNow();
    EXPECT_EQ(retries, 1);
    EXPECT_EQ(view->label(), QString::fromUtf8("Loading…"));
    EXPECT_FALSE(view->hasRetryAction());
    // The callback starts no load here, so no new value ever ends the retry. The 30-second limit
    // does (29999 ms + 1 ms), and without it the page would stay on Loading… with no action.
    timers.advance(29999ms);
    EXPECT_TRUE(view->retrying());
    timers.advance(1ms);
    EXPECT_FALSE(view->retrying());
    // The 404 was kept during the retry, so its text comes back without a new value.
    EXPECT_EQ(view->label(), QStringLiteral("We couldn't find that. It may have been removed."));
    EXPECT_TRUE(view->hasRetryAction());
}

TEST_F(RetryFixture, ANewSettledValueEndsTheUsersRetry)
{
    view->setValue(failed(status(404)));
    view->retryNow();
    // A value that is still loading does not end the user's retry; only the settled one below
    // does.
    view->setValue(reloadingAfter(status(404)));
    EXPECT_TRUE(view->retrying());
    view->setValue(failed(status(409)));
    EXPECT_FALSE(view->retrying());
    EXPECT_TRUE(view->hasRetryAction());
}

TEST_F(RetryFixture, RefreshKeepsDataAndAFailedRefreshShowsTheError)
{
    view->setValue(data());
    view->setValue({true, true, nullptr});  // refreshing with the data kept
    EXPECT_EQ(view->view(), View::Data);
    // The error outranks the data that is still held, so the view leaves Data.
    view->setValue({false, true, status(404)});  // the refresh failed; the old data is kept
    EXPECT_EQ(view->view(), View::Status);
    EXPECT_TRUE(view->hasRetryAction());
}

TEST_F(RetryFixture, FedFromAnAsyncValue)
{
    // setValue takes an AsyncValue as well, and its three states give the same views as the
    // hand-built values above.
    view->setValue(ostrel::core::AsyncValue<int>::loading());
    EXPECT_EQ(view->view(), View::Status);
    view->setValue(ostrel::core::AsyncValue<int>::data(3));
    EXPECT_EQ(view->view(), View::Data);
    view->setValue(ostrel::core::AsyncValue<int>::error(transport()));
    EXPECT_TRUE(view->hasRetryAction());
}

}  // namespace
