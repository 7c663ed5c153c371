// The engine's connect by the account's service against the test back end, and place labels.

#include "features/vpn/application/v2ray_engine.h"
#include "features/vpn/data/mobile_vpn_client.h"
#include "features/vpn/domain/vpn_place.h"
#include "vpn_engine_doubles.h"

#include <async_test_support.h>
#include <test_backend.h>
#include <tunnel_aware_client.h>

#include <gtest/gtest.h>

using namespace ostrel::vpn;
using ostrel::testing::settleEvents;
using ostrel::testing::SharedBackendTest;
using ostrel::testing::waitOrThrow;

namespace {

// Gives each test its own back-end session and engine. HTTP really goes to the test back end,
// while the tunnel bridge and the clock are doubles, so a dial shows up as a recorded bridge call
// and no tunnel opens.
class ConnectByServiceTest : public SharedBackendTest {
protected:
    void SetUp() override
    {
        SharedBackendTest::SetUp();
        session = backend->createSession(QStringLiteral("connect-by-service@example.com"));
        engine = std::make_unique<V2rayEngine>(V2rayEngine::Dependencies{
            bridge, clock, std::make_shared<MobileVpnClient>(backend->origin(), http), {}});
        bridge->connections = ostrel::api::Json::object();
    }
    // Runs the event loop until the engine leaves connecting, within the back end's answer.
    void settleUntilNotConnecting()
    {
        // The back end answers in real time, so this deadline is real too and not on the fake
        // clock. When it runs out the loop just ends without a failure, so callers have to check
        // the stage themselves.
        QDeadlineTimer deadline(10000);
        while (engine->snapshot().stage == EngineStage::connecting && !deadline.hasExpired()) {
            // Handles what is pending for up to 20 ms and does not wait for more, so the loop
            // polls the stage.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        settleEvents();
    }

    std::shared_ptr<ostrel::api::HttpClient> http{ostrel::api::createOstrelHttpClient()};
    std::shared_ptr<ostrel::testing::FakeEngineClock> clock = std::make_shared<ostrel::testing::FakeEngineClock>();
    std::shared_ptr<ostrel::testing::ScriptedTunnelBridge> bridge = std::make_shared<ostrel::testing::ScriptedTunnelBridge>();
    std::unique_ptr<V2rayEngine> engine;
    ostrel::testing::BackendSession session;
    // The label is also the remark the engine shows once it is connected.
    const MobileService plus{0, QStringLiteral("Ostrel Plus"), QStringLiteral("Active"), std::nullopt};
};

}  // namespace

TEST_F(ConnectByServiceTest, DialsTheFirstLinkOfTheService)
{
    // The task is kept and not awaited yet, so that the stage can be watched first. Waiting on it
    // afterwards rethrows a failure that would otherwise go unseen.
    auto connecting = engine->connectByService(plus, session.accessToken);
    settleUntilNotConnecting();
    waitOrThrow(std::move(connecting));
    settleEvents();
    EXPECT_EQ(engine->snapshot().stage, EngineStage::connected);
    EXPECT_EQ(engine->snapshot().activeRemark, QStringLiteral("Ostrel Plus"));
    // Fatal on a mismatch, because the next line takes the first call from the list, which must
    // not be empty.
    ASSERT_EQ(bridge->count(QStringLiteral("connect ")), 1);
    EXPECT_TRUE(bridge->calls.first().startsWith(QStringLiteral("connect vless://")));
}

TEST_F(ConnectByServiceTest, FetchFailuresAndEmptyBodies)
{
    // With "times" 1 the fault is used up by this fetch, so the one added below meets the second
    // fetch. The title in the 404 body ends up in the error text behind "Sublink: ".
    backend->addFault({{"path", "/api/me/vpn/sub"}, {"mode", "status"}, {"status", 404},
                       {"body", R"({"code":"vpn.none","status":404,"title":"No such service"})"}, {"times", 1}});
    // A failed fetch does not throw out of the connect; it is read from the snapshot's error.
    waitOrThrow(engine->connectByService(plus, session.accessToken));
    EXPECT_EQ(engine->snapshot().error, QStringLiteral("Sublink: No such service"));

    // This fetch succeeds, but its body holds only blanks and a line break, so no link is left to
    // dial.
    backend->addFault({{"path", "/api/me/vpn/sub"}, {"mode", "status"}, {"status", 200},
                       {"body", R"({"service_id":0,"source_url":"s","sublink_body":"  \n ","fetched_at":"2026-01-01T00:00:00Z"})"},
                       {"times", 1}});
    waitOrThrow(engine->connectByService(plus, session.accessToken));
    EXPECT_EQ(engine->snapshot().error, QStringLiteral("No tunnels in subscription"));
    EXPECT_EQ(bridge->count(QStringLiteral("connect ")), 0);
}

// A disconnect while the link body is fetched stops the connect and the report of its failure.
TEST_F(ConnectByServiceTest, ADisconnectDuringTheFetchStopsBoth)
{
    // With 200 the delayed fetch would succeed, with 503 it would fail; the disconnect has to win
    // in both rounds.
    for (const int status : {200, 503}) {
        backend->clearFaults();
        backend->addFault({{"path", "/api/me/vpn/sub"}, {"mode", "delay_head"}, {"ms", 800}, {"times", 1}});
        if (status != 200)
            backend->addFault({{"path", "/api/me/vpn/sub"}, {"mode", "status"}, {"status", status}, {"times", 1}});
        auto connecting = engine->connectByService(plus, session.accessToken);
        settleEvents();
        // The disconnect below only tests something while the fetch is still open; the 800 ms
        // delay leaves time for that.
        ASSERT_EQ(engine->snapshot().stage, EngineStage::connecting);
        waitOrThrow(engine->disconnect(QStringLiteral("home_toggle")));
        // The overtaken connect must still finish, and without throwing, even when its fetch ends
        // in the 503.
        waitOrThrow(std::move(connecting));
        settleEvents();
        EXPECT_EQ(engine->snapshot().stage, EngineStage::idle) << status;
        EXPECT_EQ(bridge->count(QStringLiteral("connect ")), 0) << status;
    }
}

TEST(VpnPlace, ReadsPlacesFromLabels)
{
    // The first separator splits the code from the city, so the Berlin label keeps "Mitte" in its
    // city. A lower-case code is raised to capitals, and a rest that names a protocol or repeats
    // the code gives no city.
    const struct {
        const char *label;
        std::optional<QString> code;
        std::optional<QString> city;
    } rows[] = {
        {"US \u00b7 New York", QStringLiteral("US"), QStringLiteral("New York")},
        {"us \u00b7 New York", QStringLiteral("US"), QStringLiteral("New York")},
        {"DE \u00b7 Berlin \u00b7 Mitte", QStringLiteral("DE"), QStringLiteral("Berlin \u00b7 Mitte")},
        {"US \u00b7 vless", QStringLiteral("US"), std::nullopt},
        {"US \u00b7 us", QStringLiteral("US"), std::nullopt},
    };
    for (const auto &row : rows) {
        const auto place = VpnPlace::fromLabel(QString::fromUtf8(row.label));
        ASSERT_TRUE(place) << row.label;
        EXPECT_EQ(place->countryCode, row.code) << row.label;
        EXPECT_EQ(place->city, row.city) << row.label;
    }
    // No place is read from a three-letter code, a missing separator, a hyphen in its stead or an
    // empty label.
    for (const char *none : {"USA \u00b7 New York", "New York", "US-New York", ""})
        EXPECT_FALSE(VpnPlace::fromLabel(QString::fromUtf8(none))) << none;
    EXPECT_EQ(VpnPlace::fromLabel(QStringLiteral("US \u00b7 New York"))->title(), QStringLiteral("New York"));
    EXPECT_TRUE(VpnPlace::fromLabel(QStringLiteral("US \u00b7 vless"))->title().has_value());  // the country's name

    // "u1" is not a pair of letters, so the code is dropped: the flag becomes the globe and the
    // title rests on the city alone.
    const VpnPlace bad = VpnPlace::of(QStringLiteral("u1"), QStringLiteral("Paris"));
    EXPECT_FALSE(bad.countryCode);
    EXPECT_EQ(bad.flag(), QStringLiteral("\U0001F310"));
    EXPECT_EQ(bad.title(), QStringLiteral("Paris"));
    EXPECT_FALSE(VpnPlace::of(std::nullopt, QStringLiteral("Paris")).countryName());
    // Each letter maps to a regional indicator counted from U+1F1E6 for A: D is 3 further,
    // U+1F1E9, and E is 4 further, U+1F1EA.
    EXPECT_EQ(VpnPlace::of(QStringLiteral("de")).flag(), QStringLiteral("\U0001F1E9\U0001F1EA"));
    EXPECT_FALSE(vpnLooksLikePlace(QStringLiteral(" WireGuard ")));
}
