/*
 * Checks how the app's feature switches are fetched, kept and refreshed. The fixture points the
 * config client at a test back end, plants one-time answers there and counts how often a listener
 * hears of a new state. A refresh replaces the switches only when the whole answer is usable;
 * otherwise the last ones stay and the listener hears nothing. The last test needs no back end: it
 * drives the watcher that decides when to refresh, with a plain counter as its refresh action.
 */
#include "api/api_client_providers.h"
#include "async_test_support.h"
#include "features/entitlement/application/app_feature_switches_provider.h"
#include "features/entitlement/presentation/app_feature_switch_watcher.h"
#include "test_backend.h"

#include <tunnel_aware_client.h>

#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace ostrel;
using namespace ostrel::entitlement;

namespace {

class FeatureSwitches : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(backend.start());
        container = std::make_unique<core::ProviderContainer>(std::vector<core::Override>{
            app::configClientProvider.overrideWithValue(std::make_shared<api::ConfigClient>(
                backend.baseUrl(), std::shared_ptr<api::HttpClient>(api::createOstrelHttpClient())))});
        subscription = container->listen(appFeatureSwitchesProvider, [this](const AppFeatureSwitchMap &) { ++heard; });
    }

    AppFeatureSwitchMap state() { return container->read(appFeatureSwitchesProvider); }
    // Waiting here would rethrow an error from the refresh, so the tests with failing answers also
    // show that refresh() keeps failures to itself.
    void refresh() { ostrel::testing::waitOrThrow(container->notifier(appFeatureSwitchesProvider)->refresh()); }
    // The answer serves one request, so each refresh needs its own. A failed assertion in here
    // leaves only this helper, not the test that called it.
    void answerOnce(const char *body)
    {
        ASSERT_GT(backend.addFault({{"path", "/api/availability"}, {"mode", "status"}, {"status", 200}, {"body", body},
                                    {"contentType", "application/json"}, {"times", 1}}),
                  0);
    }
    int availabilityRequests()
    {
        int count = 0;
        for (const auto &request : backend.requests())
            count += request.value("path", std::string()) == "/api/availability";
        return count;
    }

    // Members are destroyed in reverse order: the subscription goes before its container, and the
    // container before the back end its client talks to.
    ostrel::testing::TestBackend backend;
    std::unique_ptr<core::ProviderContainer> container;
    core::Subscription subscription;
    int heard = 0;
};

TEST_F(FeatureSwitches, BeforeAnyAnswerEverythingButEsimIsOn)
{
    EXPECT_EQ(state(), forThisDevice({}));
    EXPECT_FALSE(appFeatureEnabled(state(), QStringLiteral("esim")));
    EXPECT_TRUE(appFeatureEnabled(state(), QStringLiteral("vpn")));
}

TEST_F(FeatureSwitches, AnAnswerIsAdjustedForThisDeviceAndEverySuccessIsTold)
{
    // The server turns "esim" on, but the adjustment for this device keeps it off; "call" is taken
    // as sent.
    answerOnce(R"({"data":{"app_features":{"vpn":true,"esim":true,"call":false}}})");
    refresh();
    EXPECT_FALSE(appFeatureEnabled(state(), QStringLiteral("esim")));
    EXPECT_FALSE(appFeatureEnabled(state(), QStringLiteral("call")));
    EXPECT_EQ(heard, 1);

    // Without "app_features" the defaults come back, the earlier "call" off included.
    answerOnce(R"({"data":{}})");
    refresh();
    EXPECT_EQ(state(), forThisDevice({}));
    EXPECT_EQ(heard, 2);

    // The same content again is still a new state: the router re-runs its redirect.
    answerOnce(R"({"data":{}})");
    refresh();
    EXPECT_EQ(heard, 3);
}

TEST_F(FeatureSwitches, AFailedOrMalformedAnswerKeepsTheLastSwitchesSilently)
{
    answerOnce(R"({"data":{"app_features":{"call":false}}})");
    refresh();
    const AppFeatureSwitchMap last = state();
    ASSERT_FALSE(appFeatureEnabled(last, QStringLiteral("call")));

    // "vpn" is text instead of a boolean. The valid "call":true beside it is not taken either, so
    // "call" stays off as in the last good answer.
    answerOnce(R"({"data":{"app_features":{"vpn":"yes","call":true}}})");  // rejected whole
    refresh();
    EXPECT_EQ(state(), last);
    ASSERT_GT(backend.addFault({{"path", "/api/availability"}, {"mode", "status"}, {"status", 503}, {"times", 1}}), 0);
    refresh();
    EXPECT_EQ(state(), last);
    // The third kind of failure: no server answers at all.
    backend.stop();
    refresh();
    EXPECT_EQ(state(), last);
    // Still the one from the first good answer; none of the three failures reached the listener.
    EXPECT_EQ(heard, 1);
    // The flag must be cleared after a failure too, since a refresh asked for while it is set is
    // dropped.
    EXPECT_FALSE(container->notifier(appFeatureSwitchesProvider)->refreshInProgress());
}

TEST_F(FeatureSwitches, OverlappingRefreshesMakeOneRequest)
{
    // Holding the answer back for 300 ms keeps the first refresh under way while the second is
    // asked for.
    ASSERT_GT(backend.addFault({{"path", "/api/availability"}, {"mode", "delay_head"}, {"ms", 300}, {"times", 1}}), 0);
    backend.clearRequests();
    auto notifier = container->notifier(appFeatureSwitchesProvider);
    // The task is kept and not awaited yet; the flag is already set when the call returns.
    auto first = notifier->refresh();
    EXPECT_TRUE(notifier->refreshInProgress());
    ostrel::testing::waitOrThrow(notifier->refresh());  // dropped, not queued
    ostrel::testing::waitOrThrow(std::move(first));
    EXPECT_EQ(availabilityRequests(), 1);
    EXPECT_EQ(heard, 1);
}

TEST(AppFeatureSwitchWatcher, RefreshesAfterTheFirstFrameOnEachForegroundTickAndOnResume)
{
    platform::AppLifecycle lifecycle;
    int refreshes = 0;
    // The action only counts, and tick() is called by hand, so no timer interval has to pass.
    AppFeatureSwitchWatcher watcher([&] { ++refreshes; }, lifecycle);

    watcher.tick();  // the platform has not said where the app is yet
    EXPECT_EQ(refreshes, 1);
    lifecycle.report(platform::AppLifecycleState::Inactive);
    // Neither this tick nor the one in Paused refreshes, so the count stays at 1 until the app
    // resumes.
    watcher.tick();
    lifecycle.report(platform::AppLifecycleState::Hidden);
    lifecycle.report(platform::AppLifecycleState::Paused);
    watcher.tick();
    EXPECT_EQ(refreshes, 1);
    lifecycle.report(platform::AppLifecycleState::Resumed);  // back in the foreground: at once
    EXPECT_EQ(refreshes, 2);
    watcher.tick();
    EXPECT_EQ(refreshes, 3);

    QQuickWindow window;
    window.resize(40, 40);
    // From here until the window's next frame, a resume does not refresh by itself, so the count
    // stays at 3.
    watcher.refreshAfterNextFrame(&window);
    // The window's activation before its first frame leaves the refresh to that frame.
    lifecycle.report(platform::AppLifecycleState::Inactive);
    lifecycle.report(platform::AppLifecycleState::Resumed);
    EXPECT_EQ(refreshes, 3);
    window.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return refreshes == 4; }, 10000));
    // A second frame is forced to show that the wait for a frame was good for one refresh only.
    QSignalSpy frames(&window, &QQuickWindow::frameSwapped);
    window.update();
    ASSERT_TRUE(frames.wait(10000));
    // Delivers calls that the frame may have queued for this thread, so a late extra refresh would
    // be counted before the check.
    QCoreApplication::processEvents();
    EXPECT_EQ(refreshes, 4);  // once
    lifecycle.report(platform::AppLifecycleState::Inactive);
    lifecycle.report(platform::AppLifecycleState::Resumed);  // after it, at once again
    EXPECT_EQ(refreshes, 5);
}

}  // namespace
