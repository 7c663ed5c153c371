#include "qt_print.h"
#include "ui/ostrel/widgets/async_retry.h"

#include "fake_timers.h"

#include "bounded_send.h"
#include "exceptions.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace ostrel::ui;
using namespace std::chrono_literals;
using View = OstrelAsyncRetryModel::View;

namespace {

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
std::exception_ptr wrappedTooLarge()
{
    return std::make_exception_ptr(
        ostrel::api::OstrelTransportException(QStringLiteral("response too large contacting"), tooLarge()));
}

RetryValue loadingFirst() { return {true, false, nullptr}; }
RetryValue data() { return {false, true, nullptr}; }
RetryValue failed(std::exception_ptr e) { return {false, false, std::move(e)}; }
RetryValue reloadingAfter(std::exception_ptr e) { return {true, false, std::move(e)}; }

struct RetryFixture : ::testing::Test {
    FakeTimers timers;
    int retries = 0;
    std::unique_ptr<OstrelAsyncRetryModel> view = make();

    std::unique_ptr<OstrelAsyncRetryModel> make()
    {
        auto m = std::make_unique<OstrelAsyncRetryModel>();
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
    EXPECT_TRUE(isTransientError(std::make_exception_ptr(std::runtime_error("anything"))));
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
        view = make();
        view->setValue(failed(error));
        EXPECT_EQ(view->label(), QString::fromUtf8("Reconnecting…"));
        EXPECT_TRUE(view->hasRetryAction());
        timers.advance(2999ms);
        EXPECT_EQ(retries, 0);
        timers.advance(1ms);
        EXPECT_EQ(retries, 1);
        // The new load runs: Loading…, no action, no timer.
        view->setValue(reloadingAfter(error));
        EXPECT_EQ(view->label(), QString::fromUtf8("Loading…"));
        EXPECT_FALSE(view->hasRetryAction());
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
        view->retryNow();
        EXPECT_EQ(retries, 1);
    }
}

TEST_F(RetryFixture, RegionUnavailableOffersNoRetry)
{
    view->setValue(failed(status(451)));
    EXPECT_EQ(view->view(), View::RegionUnavailable);
    EXPECT_FALSE(view->hasRetryAction());
    EXPECT_EQ(view->regionText(), QStringLiteral("This isn't available in your region."));
    view->retryNow();
    timers.advance(60s);
    EXPECT_EQ(retries, 0);
}

TEST_F(RetryFixture, RemovedOrRecoveredBeforeTheDelayNeverRetries)
{
    view->setValue(failed(transport()));
    timers.advance(2s);
    view.reset();
    timers.advance(5s);
    EXPECT_EQ(retries, 0);

    view = make();
    view->setValue(failed(transport()));
    timers.advance(2s);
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
    timers.advance(29999ms);
    EXPECT_TRUE(view->retrying());
    timers.advance(1ms);
    EXPECT_FALSE(view->retrying());
    EXPECT_EQ(view->label(), QString::fromUtf8("Reconnecting…"));
    EXPECT_TRUE(view->hasRetryAction());
}

TEST_F(RetryFixture, ANewSettledValueEndsTheUsersRetry)
{
    view->setValue(failed(status(404)));
    view->retryNow();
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
    view->setValue({false, true, status(404)});  // the refresh failed; the old data is kept
    EXPECT_EQ(view->view(), View::Status);
    EXPECT_TRUE(view->hasRetryAction());
}

TEST_F(RetryFixture, FedFromAnAsyncValue)
{
    view->setValue(ostrel::core::AsyncValue<int>::loading());
    EXPECT_EQ(view->view(), View::Status);
    view->setValue(ostrel::core::AsyncValue<int>::data(3));
    EXPECT_EQ(view->view(), View::Data);
    view->setValue(ostrel::core::AsyncValue<int>::error(transport()));
    EXPECT_TRUE(view->hasRetryAction());
}

}  // namespace
