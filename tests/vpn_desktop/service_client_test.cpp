/*
 * Drives the service client, and the core control built on it, against a fake service in memory. A
 * test scripts replies, runs a call to its end, then checks the result or the requests that the
 * fake recorded. What a handshake teaches the client stays with it, so the order of calls within a
 * test matters. The control tests add a fake clock, so waits and probe times are counted instead
 * of slept. The connect probe tests bypass the service and hand runConnectProbe scripted steps.
 */
#include "fake_service.h"
#include "mihomo_control.h"
#include "windows_service_client.h"

#include <util/json_read.h>

#include <qcoro/qcorotask.h>

#include <async_test_support.h>

#include <gtest/gtest.h>

using namespace ostrel::vpn;
using namespace ostrel::vpn::testing;
using ostrel::api::JsonReadError;

namespace {

struct ClientFixture : ::testing::Test {
    // Shared with the transport inside the client, so a test can swap handlers and read the
    // recorded requests between calls. It is declared first because the client's initializer uses
    // it.
    std::shared_ptr<FakeService> service = std::make_shared<FakeService>();
    std::shared_ptr<OstrelVpnServiceClient> client =
        OstrelVpnServiceClient::create(std::make_unique<FakeServiceTransport>(service));

    template <typename T>
    T run(QCoro::Task<T> task)
    {
        return ostrel::testing::waitOrThrow(std::move(task));
    }
    void run(QCoro::Task<> task) { ostrel::testing::waitOrThrow(std::move(task)); }

    // Takes a task without a result, so a test wraps a call that returns a value, such as
    // handshake(), in a small coroutine.
    VpnServiceException failure(QCoro::Task<> task)
    {
        try {
            run(std::move(task));
        } catch (const VpnServiceException &e) {
            return e;
        }
        ADD_FAILURE() << "no VpnServiceException";
        return VpnServiceException({}, {});
    }
};

}  // namespace

// Ids are text and count up from 1. A command without arguments has no params key at all, rather
// than an empty one. Comparing whole dumps also pins the order of the keys.
TEST_F(ClientFixture, RequestsCarryCountingIdsAndParamsOnlyWhenGiven)
{
    service->behaveNormally();
    run(client->disconnect());
    run(client->connect(QStringLiteral("{}"), QStringLiteral("win-1-1")));
    EXPECT_EQ(run(client->probe(1500)), 200);
    ASSERT_EQ(service->requests.size(), 3u);
    EXPECT_EQ(service->requests[0].dump(), R"({"id":"1","cmd":"disconnect"})");
    EXPECT_EQ(service->requests[1].dump(),
              R"({"id":"2","cmd":"connect","params":{"configYaml":"{}","sessionId":"win-1-1","protocolVersion":3}})");
    EXPECT_EQ(service->requests[2]["params"]["timeoutMs"], 1500);
    EXPECT_EQ(service->requests[2]["params"]["url"], connectivityCheckUrl().toStdString());
}

TEST_F(ClientFixture, FrameCeilingBeforeAndAfterTheHandshake)
{
    service->behaveNormally();
    // Lies between the two ceilings met in these tests, 65536 and 524288, so the same text is
    // refused before the handshake and accepted after it.
    const QString big(70000, u'x');
    const auto e = failure(client->connect(big, QStringLiteral("s")));
    EXPECT_EQ(e.code(), QStringLiteral("vpn.payload.too_large"));
    EXPECT_EQ(e.message(), QStringLiteral("frame too large"));
    // The refusal comes from the client itself: nothing was sent.
    EXPECT_TRUE(service->requests.empty());
    EXPECT_FALSE(client->supportsReload());

    // Besides returning the version, the handshake stores the frame ceiling and the capabilities
    // that later calls go by.
    EXPECT_EQ(run(client->handshake()), 3);
    EXPECT_TRUE(client->supportsReload());
    EXPECT_EQ(client->maxFrameBytes(), 524288);
    run(client->connect(big, QStringLiteral("s")));
    EXPECT_EQ(service->count("connect"), 1);
}

TEST_F(ClientFixture, HandshakeClampsTheCeilingAndRefusesOtherVersions)
{
    // The reported size is held between 65536 and 524288: 1000000 comes down to the upper bound
    // and 1000 goes up to the lower one. 100000.9 loses its fraction, and a missing size falls
    // back to 65536.
    const std::pair<Json, int> ceilings[] = {{1000000, 524288}, {1000, 65536}, {100000.9, 100000}, {Json(), 65536}};
    for (const auto &[reported, used] : ceilings) {
        // Lists "ready" alone, so supportsReload() has to stay false whatever the ceiling turns
        // out to be.
        Json data = versionData(Json::array({"ready"}));
        // A null in the table stands for a field that is left out, not for one sent as null.
        if (reported.is_null())
            data.erase("maxFrameBytes");
        else
            data["maxFrameBytes"] = reported;
        service->answer("version", data);
        run(client->handshake());
        EXPECT_EQ(client->maxFrameBytes(), used) << reported.dump();
        EXPECT_FALSE(client->supportsReload());
    }

    // The message names the side that is behind. Version 4 against the app's 3 means that the app
    // is old; a missing version, as in the next reply, counts as -1 and means that the helper is
    // old.
    Json newer = versionData();
    newer["protocolVersion"] = 4;
    service->answer("version", newer);
    // The closure is a temporary that lives to the end of this statement. failure() finishes the
    // task before that, so the captured references stay valid while the coroutine runs.
    auto e = failure([&]() -> QCoro::Task<> { co_await client->handshake(); }());
    EXPECT_EQ(e.code(), QStringLiteral("vpn.protocol.mismatch"));
    EXPECT_EQ(e.message(), QStringLiteral("The Ostrel app is out of date — update Ostrel (helper v4, app v3)"));
    EXPECT_EQ(client->maxFrameBytes(), 65536);  // kept from before

    service->answer("version", Json::object({{"capabilities", Json::array()}}));
    e = failure([&]() -> QCoro::Task<> { co_await client->handshake(); }());
    EXPECT_EQ(e.message(),
              QStringLiteral("The Ostrel VPN helper is out of date — reinstall Ostrel (helper v-1, app v3)"));

    // A field of the wrong type is a decoding error, not a version mismatch: "3" as text is
    // neither converted nor treated as missing.
    service->answer("version", Json::object({{"protocolVersion", "3"}}));
    EXPECT_THROW(run(client->handshake()), JsonReadError);
    service->answer("version", Json::object({{"protocolVersion", 3}, {"capabilities", "reload"}}));
    EXPECT_THROW(run(client->handshake()), JsonReadError);
}

TEST_F(ClientFixture, ReadsReplyEnvelopes)
{
    struct Case {
        const char *name;
        PipeBytes reply;
        const char *code;     // VpnServiceException expected, or
        const char *message;  // nullptr code: the data expected in message
    };
    const std::string longPayload(10, ' ');
    // The length prefix still counts the byte removed here, so the frame declares one byte more
    // than it holds.
    PipeBytes truncated = rawFrame(R"({"ok":true})");
    truncated.pop_back();
    PipeBytes zero = {0, 0, 0, 0, '{', '}'};
    // The prefix is four bytes, lowest first: 1 + 8 * 65536 = 524289, one above the highest
    // ceiling.
    PipeBytes huge = {0x01, 0x00, 0x08, 0x00};  // 524289
    PipeBytes trailing = rawFrame(R"({"ok":true,"data":{"a":1}})");
    trailing.insert(trailing.end(), {'x', 'y'});
    const Case cases[] = {
        {"only ok", rawFrame(R"({"ok":true})"), nullptr, "{}"},
        {"null data", rawFrame(R"({"ok":true,"data":null})"), nullptr, "{}"},
        {"bytes after the frame", trailing, nullptr, R"({"a":1})"},
        {"ok as text", rawFrame(R"({"ok":"true","data":{}})"), "vpn.internal", "unknown error"},
        {"ok false without error", rawFrame(R"({"ok":false})"), "vpn.internal", "unknown error"},
        {"service error", rawFrame(R"({"ok":false,"error":{"code":"vpn.unauthorized","message":"client not allowed"}})"),
         "vpn.unauthorized", "client not allowed"},
        {"short frame", PipeBytes{1, 0}, "vpn.internal", "short frame"},
        {"length zero", zero, "vpn.payload.too_large", "bad frame length"},
        {"length above the maximum", huge, "vpn.payload.too_large", "bad frame length"},
        {"fewer bytes than declared", truncated, "vpn.payload.too_large", "bad frame length"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        service->handlers["status"] = [reply = c.reply](const Json &) { return reply; };
        try {
            const Json data = run(client->call(QStringLiteral("status")));
            // Getting here in a case that has a code means that the expected exception did not
            // come.
            EXPECT_EQ(c.code, nullptr);
            EXPECT_EQ(data.dump(), c.message);
        } catch (const VpnServiceException &e) {
            ASSERT_NE(c.code, nullptr) << e.what();
            EXPECT_EQ(e.code(), QString::fromLatin1(c.code));
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
            // True only where a readable envelope did not say ok: a missing error object still
            // counts as the service's refusal. A frame that cannot be read is the client's own
            // finding, even when it carries the same vpn.internal code.
            EXPECT_EQ(e.fromService(), std::string(c.name) == "service error" || std::string(c.name) == "ok as text"
                                           || std::string(c.name) == "ok false without error");
        }
    }
}

// The framing is in order here and the payload is not, which gives JsonReadError instead of the
// VpnServiceException used for bad frames. The last text has the byte 0xC3 followed by 0x28, which
// is not valid UTF-8.
TEST_F(ClientFixture, MalformedRepliesAreDecodingErrors)
{
    const std::string bad[] = {"not json", "[1,2]", "{\"ok\":true,\"data\":[]}", "{\"ok\":false,\"error\":\"x\"}",
                               "{\"ok\":false,\"error\":{\"code\":5}}", "{\"ok\":true,\"s\":\"\xC3\x28\"}"};
    for (const std::string &payload : bad) {
        service->handlers["status"] = [payload](const Json &) { return rawFrame(payload); };
        EXPECT_THROW(run(client->call(QStringLiteral("status"))), JsonReadError) << payload;
    }
    // The client stays usable, and the next call takes the next id.
    service->answer("status");
    run(client->call(QStringLiteral("status")));
    // The six malformed replies used up ids 1 to 6; a reply that cannot be read does not give its
    // id back.
    EXPECT_EQ(service->requests.back()["id"], "7");
}

// Commands differ in how strict they are. A probe reply without a status reads as 0, and ready()
// takes anything but a true boolean seen here as false, while health() accepts missing fields but
// throws on wrongly typed ones.
TEST_F(ClientFixture, CommandResults)
{
    service->answer("probe", Json::object({{"status", 204.0}}));
    EXPECT_EQ(run(client->probe(1000)), 204);
    service->answer("probe");
    EXPECT_EQ(run(client->probe(1000)), 0);
    service->answer("ready", Json::object({{"ready", "true"}}));
    EXPECT_FALSE(run(client->ready()));
    service->answer("ready", Json::object({{"ready", true}}));
    EXPECT_TRUE(run(client->ready()));
    service->answer("speedlimits");
    EXPECT_EQ(run(client->speedLimits(Json::object())), QString());
    service->answer("speedlimits", Json::object({{"result", "OK apps=1 closed=0"}}));
    EXPECT_EQ(run(client->speedLimits(Json::object())), QStringLiteral("OK apps=1 closed=0"));
    EXPECT_EQ(service->requests.back()["params"].dump(), R"({"payload":{}})");

    service->answer("health", Json::parse(R"({"mihomoRunning": true, "wintunPresent": false, "uptimeSec": 5,
        "lastErrorCode": "vpn.mihomo.spawn_failed", "mihomoLog": ["a", "b"]})"));
    const ServiceHealth health = run(client->health());
    EXPECT_TRUE(health.mihomoRunning);
    EXPECT_FALSE(health.wintunPresent);
    EXPECT_EQ(health.lastErrorCode, QStringLiteral("vpn.mihomo.spawn_failed"));
    EXPECT_EQ(health.coreLogLines, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    service->answer("health", Json::object());
    EXPECT_TRUE(run(client->health()).coreLogLines.isEmpty());
    service->answer("health", Json::object({{"mihomoRunning", "true"}}));
    EXPECT_THROW(run(client->health()), JsonReadError);
    service->answer("health", Json::object({{"uptimeSec", "5"}}));
    EXPECT_THROW(run(client->health()), JsonReadError);
}

// --- core control ------------------------------------------------------------------------

namespace {

// The control and the test hold the same clock, so a test can move time on inside a handler and
// read back the waits that the control asked for.
struct ControlFixture : ClientFixture {
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<ServiceMihomoControl> control = std::make_shared<ServiceMihomoControl>(client, clock);
};

}  // namespace

// A refused request counts as "not ready yet" and does not end the wait. Forty tries, each
// followed by a 250 ms sleep, make up the ten seconds.
TEST_F(ControlFixture, WaitUntilReadyGivesUpAfterTenSeconds)
{
    service->refuse("ready", "vpn.internal", "not connected");
    EXPECT_FALSE(run(control->waitUntilReady()));
    EXPECT_EQ(service->count("ready"), 40);
    EXPECT_EQ(clock->sleeps(), std::vector<qint64>(40, 250));

    int asked = 0;
    // Becomes true on the third request exactly, so the count checked below shows that the wait
    // ends with the first positive answer.
    service->handlers["ready"] = [&](const Json &) { return okReply(Json::object({{"ready", ++asked == 3}})); };
    EXPECT_TRUE(run(control->waitUntilReady()));
    EXPECT_EQ(asked, 3);
}

// Success means 200, the status that the probe expects. 204 is a success in HTTP but gives an ERR
// with the reason "other".
TEST_F(ControlFixture, ProbeVerdicts)
{
    EXPECT_EQ(probeResultFor(200, 12), QStringLiteral("OK ms=12 status=200"));
    EXPECT_EQ(probeResultFor(404, 1), QStringLiteral("ERR ms=1 reason=no_proxy"));
    EXPECT_EQ(probeResultFor(408, 1), QStringLiteral("ERR ms=1 reason=timeout"));
    EXPECT_EQ(probeResultFor(503, 1), QStringLiteral("ERR ms=1 reason=dial"));
    EXPECT_EQ(probeResultFor(204, 1), QStringLiteral("ERR ms=1 reason=other"));

    service->handlers["probe"] = [&](const Json &) {
        // Moving the shared clock inside the handler is what the probe measures as its duration,
        // so 120 here comes back as ms=120.
        clock->advance(120);
        return okReply(Json::object({{"status", 200}}));
    };
    EXPECT_EQ(run(control->probeDelay(3000, QString())), QStringLiteral("OK ms=120 status=200"));
    service->handlers["probe"] = [&](const Json &) {
        clock->advance(40);
        // A refusal becomes an ERR verdict instead of an exception, and still carries the time
        // that passed.
        return errorReply("vpn.internal", "not connected");
    };
    EXPECT_EQ(run(control->probeDelay(3000, QString())), QStringLiteral("ERR ms=40 reason=other"));
}

TEST_F(ControlFixture, SpeedLimitRepliesMustBeginWithOk)
{
    service->answer("speedlimits", Json::object({{"result", "OK apps=1 closed=2"}}));
    EXPECT_EQ(run(control->setSpeedLimits(Json::object())), QStringLiteral("OK apps=1 closed=2"));
    // Gives the code of the failure, or "none" if the call succeeds, so that an unexpected success
    // shows up in the comparison.
    const auto code = [&]() {
        try {
            run(control->setSpeedLimits(Json::object()));
        } catch (const SpeedLimitsFailed &e) {
            return e.code();
        }
        return QStringLiteral("none");
    };
    // The check is case-sensitive. The service accepted this request, so the control supplies
    // vpn.internal itself; in the refusal below, the service's own code is passed through.
    service->answer("speedlimits", Json::object({{"result", "ok apps=1 closed=2"}}));
    EXPECT_EQ(code(), QStringLiteral("vpn.internal"));
    service->refuse("speedlimits", "vpn.config.invalid", "mihomo refused the speed limits");
    EXPECT_EQ(code(), QStringLiteral("vpn.config.invalid"));
    EXPECT_STREQ(SpeedLimitsFailed(QStringLiteral("vpn.internal")).what(),
                 "The running VPN could not apply the speed limits (vpn.internal)");
}

namespace {

// What one scripted run did: the timeout given to each attempt, the log lines in order, and how
// often the redo step ran.
struct ProbeRun {
    std::vector<int> timeouts;
    QStringList log;
    int redos = 0;
    ConnectProbeResult result;
};

// Each verdict is given after the clock moved on by its delay.
ProbeRun runProbe(FakeClock &clock, std::shared_ptr<FakeClock> shared, std::vector<std::pair<qint64, QString>> verdicts,
                  bool redoFails = false)
{
    // The steps refer to this frame's locals, which works because waitOrThrow returns only when
    // the run has ended.
    ProbeRun out;
    std::size_t next = 0;
    ConnectProbeSteps steps{
        [&](const QString &line) { out.log.append(line); },
        [&](int timeout) -> QCoro::Task<QString> {
            out.timeouts.push_back(timeout);
            // at() throws if the run probes more often than there are verdicts, instead of reading
            // past the end.
            const auto [delay, verdict] = verdicts.at(next++);
            // The callers pass the same clock twice, as a reference and as a shared pointer, so
            // this delay counts against the time budget of the run.
            clock.advance(delay);
            co_return verdict;
        },
        [&]() -> QCoro::Task<> {
            ++out.redos;
            if (redoFails)
                throw VpnServiceException(QStringLiteral("vpn.internal"), QStringLiteral("x"));
            // Makes the lambda a coroutine. With the throw alone it would be a plain function, and
            // the exception would leave the call itself instead of the awaited task.
            co_return;
        },
        [] { return true; },
    };
    out.result = ostrel::testing::waitOrThrow(runConnectProbe(std::move(steps), std::move(shared)));
    return out;
}

}  // namespace

TEST_F(ControlFixture, ConnectProbePassesAtOnce)
{
    const auto run1 = runProbe(*clock, clock, {{200, QStringLiteral("OK ms=200 status=200")}});
    EXPECT_EQ(run1.result.outcome, ConnectProbeOutcome::passed);
    // The detail is the verdict without its leading OK.
    EXPECT_EQ(run1.result.detail, QStringLiteral("ms=200 status=200"));
    EXPECT_EQ(run1.timeouts, std::vector<int>{3000});
    EXPECT_EQ(run1.redos, 0);
    EXPECT_EQ(run1.log, QStringList{QStringLiteral("connect probe ok attempt=1 ms=200 status=200")});
}

TEST_F(ControlFixture, ConnectProbeRetriesAfterTheRedo)
{
    const auto run2 = runProbe(*clock, clock,
                               {{200, QStringLiteral("ERR ms=200 reason=dial")}, {50, QStringLiteral("OK ms=50 status=200")}});
    EXPECT_EQ(run2.result.outcome, ConnectProbeOutcome::passed);
    // The second attempt gets what the first left of 5000 ms: 5000 - 200 = 4800. The redo moves no
    // time on the fake clock.
    EXPECT_EQ(run2.timeouts, (std::vector<int>{3000, 4800}));
    EXPECT_EQ(run2.log, (QStringList{QStringLiteral("connect probe failed attempt=1 ms=200 reason=dial"),
                                     QStringLiteral("connect probe redo OK"),
                                     QStringLiteral("connect probe ok attempt=2 ms=50 status=200")}));
}

// The first attempt leaves only 500 ms, but the second still gets 1000, and the total logged is
// 4500 + 1000 = 5500. The redo throws here: it is logged by the type of the exception, and the
// second attempt goes ahead.
TEST_F(ControlFixture, ConnectProbeGivesUpWithinItsBudget)
{
    const auto run3 = runProbe(*clock, clock,
                               {{4500, QStringLiteral("ERR ms=4500 reason=timeout")}, {1000, QStringLiteral("ERR")}},
                               true);
    EXPECT_EQ(run3.result.outcome, ConnectProbeOutcome::failed);
    EXPECT_EQ(run3.result.detail, QStringLiteral("ERR"));
    EXPECT_EQ(run3.timeouts, (std::vector<int>{3000, 1000}));
    EXPECT_EQ(run3.log, (QStringList{QStringLiteral("connect probe failed attempt=1 ms=4500 reason=timeout"),
                                     QStringLiteral("connect probe redo ERR VpnServiceException"),
                                     QStringLiteral("connect probe failed attempt=2 ERR"),
                                     QStringLiteral("connect probe gave up user=true total_ms=5500")}));
    EXPECT_EQ(connectProbeOutcomeText(run3.result.outcome), QStringLiteral("ConnectProbeOutcome.failed"));
    EXPECT_STREQ(VpnProbeFailed(run3.result.detail).what(),
                 "connect_probe_failed: the internet isn't reachable through this server (ERR)");
}

TEST_F(ControlFixture, ConnectProbeStopsWhenOvertaken)
{
    bool current = true;
    int probes = 0;
    ConnectProbeSteps steps{
        [](const QString &) {},
        [&](int) -> QCoro::Task<QString> {
            ++probes;
            // Falls during the first probe, so the run has to ask again once the probe returns.
            // The ERR verdict then no longer counts: there is no second probe, and the outcome is
            // superseded, not failed.
            current = false;  // a disconnect arrived meanwhile
            co_return QStringLiteral("ERR ms=1 reason=dial");
        },
        []() -> QCoro::Task<> { co_return; },
        [&] { return current; },
    };
    const auto result = ostrel::testing::waitOrThrow(runConnectProbe(std::move(steps), clock));
    EXPECT_EQ(result.outcome, ConnectProbeOutcome::superseded);
    EXPECT_EQ(probes, 1);
}
