// Usage reports against the test back end on a fake clock: interim and final reports of one
// session, the session a restart lost (continued or closed), the queue of final reports and
// the unreported bytes; then the reporter inside the provider container, where each report
// refreshes the usage figure. The reports are read from the back end's request log.

#include "auth_test_support.h"

#include "api/api_client_providers.h"
#include "features/vpn/application/vpn_engine_providers.h"
#include "features/vpn/application/vpn_usage_reporter.h"
#include "vpn_engine_doubles.h"

using namespace ostrel;
using namespace ostrel::vpn;
using auth::test::BackendTest;
using json = nlohmann::json;
using ostrel::testing::FakeEngineClock;
using ostrel::testing::ScriptedTunnelBridge;
using ostrel::testing::settleEvents;
using ostrel::testing::waitOrThrow;
using ostrel::testing::waitUntil;

namespace {

EngineSnapshot connected(qint64 up, qint64 down)
{
    EngineSnapshot snapshot = EngineSnapshot::fresh(EngineStage::connected, QStringLiteral("DE \u00b7 Frankfurt"));
    return snapshot.copyWith({.uploadBytes = up, .downloadBytes = down});
}

class UsageReporterTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (HasFatalFailure())
            return;
        token = backend->createSession(QStringLiteral("usage@example.com")).accessToken;
    }

    std::unique_ptr<VpnUsageReporter> makeReporter()
    {
        VpnUsageReporter::Dependencies deps;
        deps.client = std::make_shared<MobileVpnClient>(backend->origin(),
                                                        std::shared_ptr<api::HttpClient>(api::createOstrelHttpClient()));
        deps.accessToken = [this] { return token; };
        deps.newSessionId = [this] { return QStringLiteral("00000000-0000-4000-8000-00000000000%1").arg(++sessions); };
        deps.clock = clock;
        deps.chosenNodeId = [] { return std::optional<QString>(QStringLiteral("de-fra-01")); };
        deps.afterReport = [this]() -> QCoro::Task<> {
            ++refreshes;
            co_return;
        };
        deps.store = std::make_shared<PrefsUsageSessionStore>(prefs);
        return std::make_unique<VpnUsageReporter>(std::move(deps));
    }

    json reports()
    {
        json out = json::array();
        for (const json &entry : requestsTo("/api/me/vpn/usage")) {
            if (entry.value("method", "") == "POST")
                out.push_back(bodyOf(entry));
        }
        return out;
    }
    bool reportCountIs(std::size_t n)
    {
        return waitUntil([&] { return reports().size() >= n; }) && reports().size() == n;
    }

    std::shared_ptr<FakeEngineClock> clock = std::make_shared<FakeEngineClock>();
    QString token;
    int sessions = 0;
    int refreshes = 0;
};

}  // namespace

TEST_F(UsageReporterTest, ElevenMinutesGiveTwoInterimReportsAndAFinalOne)
{
    auto reporter = makeReporter();
    EXPECT_EQ(reporter->unreportedBytes(), 0);
    reporter->onSnapshot(connected(100, 200));
    EXPECT_EQ(reporter->unreportedBytes(), 300);
    clock->advance(300000);
    ASSERT_TRUE(reportCountIs(1));
    EXPECT_TRUE(waitUntil([&] { return reporter->unreportedBytes() == 0; }));
    reporter->onSnapshot(connected(1000, 2000));
    EXPECT_EQ(reporter->unreportedBytes(), 2700);
    clock->advance(300000);
    ASSERT_TRUE(reportCountIs(2));
    clock->advance(60000);
    reporter->onSnapshot(EngineSnapshot::fresh(EngineStage::failed, std::nullopt));  // failed ends it as idle does
    ASSERT_TRUE(reportCountIs(3));
    const json all = reports();
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(all[i].contains("ended_at")) << all[i].dump();
        EXPECT_FALSE(all[i].contains("duration_seconds"));
    }
    EXPECT_EQ(all[2]["duration_seconds"], 660);
    EXPECT_TRUE(all[2].contains("ended_at"));
    EXPECT_EQ(all[2]["bytes_up"], 1000);
    EXPECT_EQ(all[2]["node_id"], "de-fra-01");
    EXPECT_EQ(all[0]["session_id"], all[2]["session_id"]);
    EXPECT_TRUE(waitUntil([&] { return !reporter->sessionOpen(); }));
    EXPECT_EQ(reporter->unreportedBytes(), 0);
    EXPECT_FALSE(prefs->contains(PrefsUsageSessionStore::kActiveKey));
}

// A session that another took over ends with a final report of the last figures read while
// the service still ran it, as a disconnect or a stop by another session does.
TEST_F(UsageReporterTest, ASessionTakenOverOrStoppedByAnotherEndsWithItsFinalReport)
{
    const OtherSessionTunnel others[] = {OtherSessionTunnel::tookOver, OtherSessionTunnel::stopped};
    std::size_t expected = 0;
    for (const OtherSessionTunnel other : others) {
        SCOPED_TRACE(int(other));
        auto reporter = makeReporter();
        reporter->onSnapshot(connected(2097152, 300));
        clock->advance(60000);
        reporter->onSnapshot(EngineSnapshot::ofOtherSession(other, QStringLiteral("DE \u00b7 Frankfurt"), QStringLiteral("Another session")));
        ASSERT_TRUE(reportCountIs(++expected));
        const json last = reports().back();
        EXPECT_EQ(last["bytes_up"], 2097152);
        EXPECT_EQ(last["bytes_down"], 300);
        EXPECT_TRUE(last.contains("ended_at")) << last.dump();
        EXPECT_TRUE(waitUntil([&] { return !reporter->sessionOpen(); }));
        EXPECT_EQ(reporter->unreportedBytes(), 0);
    }
}

TEST_F(UsageReporterTest, ALostSessionIsContinuedWhenTheTunnelIsStillUp)
{
    {
        auto before = makeReporter();
        before->onSnapshot(connected(500, 500));
        clock->advance(300000);
        ASSERT_TRUE(reportCountIs(1));
    }  // the app dies with the tunnel up
    auto reporter = makeReporter();
    waitOrThrow(reporter->resume());
    clock->advance(5000);
    reporter->onSnapshot(connected(600, 500));
    ASSERT_TRUE(reportCountIs(2));  // an interim report at once
    const json all = reports();
    EXPECT_EQ(all[1]["session_id"], all[0]["session_id"]);
    EXPECT_EQ(all[1]["started_at"], all[0]["started_at"]);
    EXPECT_FALSE(all[1].contains("ended_at"));
}

TEST_F(UsageReporterTest, ALostSessionIsClosedAfterFifteenSecondsOrQueued)
{
    {
        auto before = makeReporter();
        before->onSnapshot(connected(500, 500));
        clock->advance(300000);
        ASSERT_TRUE(reportCountIs(1));
    }
    const QString stored = *prefs->getString(PrefsUsageSessionStore::kActiveKey);
    auto reporter = makeReporter();
    waitOrThrow(reporter->resume());
    clock->advance(15000);
    ASSERT_TRUE(reportCountIs(2));
    const json closed = reports()[1];
    EXPECT_TRUE(closed.contains("ended_at"));  // the stored record's reported_at
    EXPECT_EQ(closed["duration_seconds"], 300);
    EXPECT_FALSE(prefs->contains(PrefsUsageSessionStore::kActiveKey));

    // The same, with the back end refusing: the record waits in the queue for the next start,
    // once per session id.
    prefs->setString(PrefsUsageSessionStore::kActiveKey, stored);
    fault("/api/me/vpn/usage", {{"method", "POST"}, {"mode", "status"}, {"status", 503}, {"times", 1}});
    auto again = makeReporter();
    waitOrThrow(again->resume());
    clock->advance(15000);
    ASSERT_TRUE(waitUntil([&] { return prefs->contains(PrefsUsageSessionStore::kPendingKey); }));
    const QString pending = *prefs->getString(PrefsUsageSessionStore::kPendingKey);
    EXPECT_EQ(json::parse(pending.toStdString()).size(), 1u);
    // A record that cannot be read is dropped at the next save.
    json list = json::parse(pending.toStdString());
    list.push_back({{"session_id", 7}});
    prefs->setString(PrefsUsageSessionStore::kPendingKey, QString::fromStdString(list.dump()));
    const std::size_t sent = reports().size();
    waitOrThrow(again->flushPending());
    EXPECT_EQ(reports().size(), sent + 1);
    EXPECT_FALSE(prefs->contains(PrefsUsageSessionStore::kPendingKey));
}

TEST_F(UsageReporterTest, AFinalReportOutlivesItsReporterAndIsQueuedWhenItFails)
{
    std::shared_ptr<VpnUsageReporter> reporter = makeReporter();
    reporter->onSnapshot(connected(100, 200));
    fault("/api/me/vpn/usage", {{"method", "POST"}, {"mode", "status"}, {"status", 503}, {"times", 1}});
    reporter->onSnapshot(EngineSnapshot::fresh(EngineStage::idle, std::nullopt));
    reporter.reset();  // its owner lets it go while the final report is on its way
    ASSERT_TRUE(waitUntil([&] { return prefs->contains(PrefsUsageSessionStore::kPendingKey); }));
    const json pending = json::parse(prefs->getString(PrefsUsageSessionStore::kPendingKey)->toStdString());
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0]["bytes_down"], 200);
}

TEST_F(UsageReporterTest, SignedOutReportsNothingAndResumeReportsAtMostEveryThirtySeconds)
{
    auto reporter = makeReporter();
    reporter->onSnapshot(connected(10, 10));
    reporter->reportNow();
    ASSERT_TRUE(reportCountIs(1));
    clock->advance(10000);
    reporter->reportNow();  // 10 s later: nothing
    clock->advance(1000);
    EXPECT_EQ(reports().size(), 1u);
    clock->advance(20000);
    reporter->reportNow();
    ASSERT_TRUE(reportCountIs(2));

    token.clear();  // signed out: even the final report is dropped
    reporter->onSnapshot(EngineSnapshot::fresh(EngineStage::idle, std::nullopt));
    EXPECT_TRUE(waitUntil([&] { return !reporter->sessionOpen(); }));
    EXPECT_EQ(reports().size(), 2u);
    EXPECT_FALSE(prefs->contains(PrefsUsageSessionStore::kPendingKey));
}

namespace {

const QString kLink = QStringLiteral("vless://u@127.0.0.1:443#Frankfurt");

// The reporter as the app has it: built by the provider container over the real engine, a
// scripted bridge and the fake clock, with the usage figure refreshed after each report.
class UsageReporterProviderTest : public UsageReporterTest {
protected:
    void SetUp() override
    {
        UsageReporterTest::SetUp();
        if (HasFatalFailure())
            return;
        bundle = signedInBundle("usage-providers");
    }

    // A fresh run of the app: its container, the listeners the app keeps, and a signed-in session.
    void start()
    {
        keeps.clear();
        container.reset();
        auto http = std::shared_ptr<api::HttpClient>(api::createOstrelHttpClient());
        container = makeContainer({
            app::vpnClientProvider.overrideWithValue(std::make_shared<api::VpnClient>(backend->baseUrl(), http)),
            mobileVpnClientProvider.overrideWithValue(std::make_shared<MobileVpnClient>(backend->origin(), http)),
            vpnTunnelBridgeProvider.overrideWithValue(bridge),
            vpnEngineClockProvider.overrideWithValue(std::static_pointer_cast<EngineClock>(clock)),
            vpnLatencyProbeProvider.overrideWithValue(nullptr),
        });
        waitOrThrow(container->read(auth::magicLinkSessionProvider)->signIn(bundle));
        rebuilds = 0;
        keeps.push_back(container->listen(vpnUsageReporterProvider, [this](const std::shared_ptr<VpnUsageReporter> &) { ++rebuilds; }));
        keeps.push_back(container->listen(vpnUsageProvider, [](const core::AsyncValue<api::VpnUsage> &) {}));
        reporter = container->read(vpnUsageReporterProvider).get();
    }

    std::size_t count(const std::string &method)
    {
        std::size_t n = 0;
        for (const json &entry : requestsTo("/api/me/vpn/usage"))
            n += entry.value("method", "") == method ? 1 : 0;
        return n;
    }
    // Waits for the reports and usage reads to reach the counts, then for any that would follow.
    void expectTraffic(std::size_t reports, std::size_t reads)
    {
        waitUntil([&] { return count("POST") >= reports && count("GET") >= reads && !usageLoading(); });
        settleEvents(200);
        EXPECT_EQ(count("POST"), reports);
        EXPECT_EQ(count("GET"), reads);
        EXPECT_EQ(rebuilds, 0);
        EXPECT_EQ(container->read(vpnUsageReporterProvider).get(), reporter);
    }
    void connect()
    {
        waitOrThrow(engine()->connectByUri(kLink, QStringLiteral("DE \u00b7 Frankfurt")));
        ASSERT_TRUE(waitUntil([&] { return engine()->snapshot().stage == EngineStage::connected; }));
    }
    bool usageLoading() { return container->read(vpnUsageProvider).isLoading(); }
    std::shared_ptr<V2rayEngine> engine() { return container->read(v2rayEngineProvider); }

    std::shared_ptr<ScriptedTunnelBridge> bridge = std::make_shared<ScriptedTunnelBridge>();
    api::MobileAuthBundle bundle;
    std::unique_ptr<core::ProviderContainer> container;
    std::vector<core::Subscription> keeps;
    VpnUsageReporter *reporter = nullptr;
    int rebuilds = 0;
};

}  // namespace

TEST_F(UsageReporterProviderTest, APeriodOfConnectionGivesOneReportAndOneUsageReadWithoutRebuildingTheReporter)
{
    start();
    waitUntil([&] { return !usageLoading(); });
    const std::size_t reads = count("GET");
    connect();
    clock->advance(300000);
    expectTraffic(1, reads + 1);
    waitOrThrow(engine()->disconnect(QStringLiteral("home_toggle")));
    expectTraffic(2, reads + 2);
    EXPECT_FALSE(container->read(vpnUsageReporterProvider)->sessionOpen());
}

TEST_F(UsageReporterProviderTest, AStoredSessionOnATunnelTakenOverAtStartIsReportedOncePerPeriod)
{
    start();
    connect();
    clock->advance(300000);
    ASSERT_TRUE(waitUntil([&] { return count("POST") == 1 && !usageLoading(); }));
    ASSERT_TRUE(prefs->contains(PrefsUsageSessionStore::kActiveKey));

    // The app ends with the tunnel up; the next run takes the tunnel and the stored session over.
    bridge->runningAtStart = RunningTunnel::Owner::thisApp;
    start();
    waitUntil([&] { return !usageLoading(); });
    const std::size_t reads = count("GET");
    keeps.push_back(container->listen(vpnRunningTunnelAtStartProvider, [](const std::monostate &) {}));
    ASSERT_TRUE(waitUntil([&] { return engine()->snapshot().stage == EngineStage::connected; }));
    expectTraffic(2, reads + 1);  // the continued session's report at once
    clock->advance(300000);
    expectTraffic(3, reads + 2);
    waitOrThrow(engine()->disconnect(QStringLiteral("home_toggle")));
    expectTraffic(4, reads + 3);
    const json all = reports();
    EXPECT_EQ(all[3]["session_id"], all[0]["session_id"]);
    EXPECT_TRUE(all[3].contains("ended_at"));
}
