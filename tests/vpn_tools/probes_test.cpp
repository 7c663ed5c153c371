// The system probe against loopback servers and a scripted name lookup, its error text, the
// native probe channel; the tunnel ping's arithmetic, and the ping itself against a loopback
// server and against scripted answer times on the engine's fake clock.

#include "auth_test_support.h"

#include "core/platform/method_channel.h"
#include "features/vpn/application/tunnel_ping.h"
#include "features/vpn/application/vpn_engine_providers.h"
#include "features/vpn/application/vpn_probes.h"
#include "loopback_http.h"
#include "vpn_engine_doubles.h"

#include <QDeadlineTimer>
#include <QRegularExpression>

using namespace ostrel;
using namespace ostrel::vpn;
using ostrel::testing::FakeEngineClock;
using ostrel::testing::LoopbackHttp;
using ostrel::testing::waitOrThrow;
using ostrel::testing::waitUntil;

namespace {

// The milliseconds of a log line as "N", so lines compare whole.
QString withoutTimes(QString line)
{
    // For example "direct_ip=200/37ms" becomes "direct_ip=200/Nms". The pattern is static, so it
    // is compiled once.
    static const QRegularExpression times(QStringLiteral("\\d+ms"));
    return line.replace(times, QStringLiteral("Nms"));
}

// Ignores the host and the time limit it is given and answers at once, so no case depends on a
// real resolver.
HostLookup answering(QList<QHostAddress> addresses)
{
    return [addresses](QString, std::chrono::milliseconds) -> QCoro::Task<QList<QHostAddress>> { co_return addresses; };
}

}  // namespace

TEST(VpnSystemProbeTest, ReportsEachStepOfTheNetworkPath)
{
    LoopbackHttp server;
    // Five addresses, of which the log line shows the first two.
    const QList<QHostAddress> five{QHostAddress("10.0.0.1"), QHostAddress("10.0.0.2"), QHostAddress("10.0.0.3"),
                                   QHostAddress("10.0.0.4"), QHostAddress("10.0.0.5")};
    // Builds fresh endpoints for each case, since the lookup is moved in. The host name goes only
    // to the scripted lookup; both URLs lead to the loopback server.
    const auto endpoints = [&](HostLookup lookup) {
        VpnProbeEndpoints e;
        e.connectivityHost = QStringLiteral("check.test");
        e.connectivityUrl = server.url("/generate_204");
        e.traceUrl = server.url("/cdn-cgi/trace");
        e.timeout = std::chrono::milliseconds(1500);
        e.lookup = std::move(lookup);
        return e;
    };
    // The blanks around the ip line show that it is trimmed before it is read, and the address in
    // the h line must not be taken for the result.
    const LoopbackHttp::Reply traced{200, "fl=1\nh=1.1.1.1\n ip=203.0.113.5 \nts=1\n"};
    // A port where nobody listens, so the connection is refused at once and the case does not wait
    // for the time limit.
    const QString refused = QStringLiteral("http://127.0.0.1:%1/generate_204").arg(ostrel::testing::TestBackend::unusedPort());
    // Each case compares the whole log line. The status is OK only when the lookup, the direct
    // request and the address from the trace page all succeed; the connectivity check is reported
    // but does not count. A 503 on the trace page fails two steps, because direct_ip and ip both
    // rest on that page. The line "ips=1" shows that the key must match in full.
    const struct Case {
        const char *name;
        HostLookup lookup;
        LoopbackHttp::Reply connectivity;
        LoopbackHttp::Reply trace;
        bool refuseConnectivity;
        QString line;
    } cases[] = {
        {"all answer; two of five addresses", answering(five), {204, ""}, traced, false,
         "probe  source=system  status=OK  hev_packets=0/0  dns=Nms/10.0.0.1,10.0.0.2  direct_ip=200/Nms  google=204/Nms  "
         "ip=203.0.113.5"},
        {"no ip= line", answering(five), {204, ""}, {200, "fl=1\nips=1\n"}, false,
         "probe  source=system  status=FAIL  hev_packets=0/0  dns=Nms/10.0.0.1,10.0.0.2  direct_ip=200/Nms  google=204/Nms  "
         "ip=FAIL error=no ip= line"},
        {"empty address", answering(five), {204, ""}, {200, "ip=\n"}, false,
         "probe  source=system  status=FAIL  hev_packets=0/0  dns=Nms/10.0.0.1,10.0.0.2  direct_ip=200/Nms  google=204/Nms  "
         "ip=FAIL error=no ip= line"},
        {"trace answers 503", answering(five), {204, ""}, {503, "busy"}, false,
         "probe  source=system  status=FAIL  hev_packets=0/0  dns=Nms/10.0.0.1,10.0.0.2  direct_ip=HTTP503/Nms  google=204/Nms  "
         "ip=HTTP503/Nms"},
        {"connectivity check does not count", answering(five), {204, ""}, traced, true,
         "probe  source=system  status=OK  hev_packets=0/0  dns=Nms/10.0.0.1,10.0.0.2  direct_ip=200/Nms  google=FAIL error=*  "
         "ip=203.0.113.5"},
        {"connectivity answers 404", answering(five), {404, ""}, traced, false,
         "probe  source=system  status=OK  hev_packets=0/0  dns=Nms/10.0.0.1,10.0.0.2  direct_ip=200/Nms  google=HTTP404/Nms  "
         "ip=203.0.113.5"},
        {"no address", answering({}), {204, ""}, traced, false,
         "probe  source=system  status=FAIL  hev_packets=0/0  dns=FAIL error=empty  direct_ip=200/Nms  google=204/Nms  "
         "ip=203.0.113.5"},
        {"lookup fails",
         [](QString, std::chrono::milliseconds) -> QCoro::Task<QList<QHostAddress>> {
             // The line break and blanks in the message come out as one space, which keeps the
             // report on a single line.
             throw std::runtime_error("resolver\n  down");
             // Never reached, but it makes the lambda a coroutine. Without it the exception would
             // leave the call itself and not travel in the task.
             co_return QList<QHostAddress>{};
         },
         {204, ""}, traced, false,
         "probe  source=system  status=FAIL  hev_packets=0/0  dns=FAIL error=runtime_error: resolver down  direct_ip=200/Nms  "
         "google=204/Nms  ip=203.0.113.5"},
    };
    for (const Case &c : cases) {
        server.replies = {{"/generate_204", c.connectivity}, {"/cdn-cgi/trace", c.trace}};
        VpnProbeEndpoints e = endpoints(c.lookup);
        if (c.refuseConnectivity)
            e.connectivityUrl = QUrl(refused);
        const VpnSystemProbeReport report = waitOrThrow(runVpnSystemProbe(e));
        QString line = withoutTimes(report.logLine());
        // The text of a refused connection comes from the network layer, so the test checks only
        // that there is one and masks it up to the next field.
        if (c.refuseConnectivity) {
            EXPECT_FALSE(report.connectivity.ok);
            EXPECT_TRUE(report.connectivity.error.has_value());
            line.replace(QRegularExpression(QStringLiteral("google=FAIL error=.*  ip=")), QStringLiteral("google=FAIL error=*  ip="));
        }
        EXPECT_EQ(line, c.line) << c.name;
    }

    // A trace page that never answers fails its steps at the limit; the probe still completes.
    server.replies = {{"/generate_204", {204, ""}}, {"/cdn-cgi/trace", {200, "", true}}};
    // Uses a shorter limit so the test does not wait long. Connectivity still succeeds, since its
    // path answers: one stalled step does not fail the others.
    VpnProbeEndpoints stalled = endpoints(answering(five));
    stalled.timeout = std::chrono::milliseconds(300);
    const VpnSystemProbeReport report = waitOrThrow(runVpnSystemProbe(stalled));
    EXPECT_EQ(report.directIp.value, "FAIL");
    EXPECT_TRUE(report.directIp.error.value_or("").startsWith("TimeoutError: ")) << report.directIp.error.value_or("").toStdString();
    EXPECT_EQ(report.egressIp.value, "FAIL");
    EXPECT_TRUE(report.connectivity.ok);
}

TEST(VpnSystemProbeTest, CompactsErrorsAndTheNativeChannelFails)
{
    QString text;
    // Thirty pieces of 11 characters make 330. Folding the blanks leaves 239, still over the
    // limit, so the cut is tested on folded text.
    for (int i = 0; i < 30; ++i)
        text += QStringLiteral("line %1\n\t  ").arg(i, 2, 10, QChar(u'0'));
    ASSERT_GE(text.size(), 300);
    const QString compact = compactVpnProbeError(std::make_exception_ptr(std::runtime_error(text.toStdString())));
    const QString body = compact.mid(QStringLiteral("runtime_error: ").size());
    EXPECT_TRUE(compact.startsWith("runtime_error: line 00 line 01 "));
    // The limit of 120 covers the message with its three dots, so 117 characters of text remain;
    // the type name in front is not counted.
    EXPECT_EQ(body.size(), 120);
    EXPECT_TRUE(body.endsWith("..."));
    EXPECT_FALSE(body.contains(u'\n'));
    EXPECT_EQ(compactVpnProbeError(std::make_exception_ptr(std::runtime_error(" short \n"))), "runtime_error: short");

    // No native handler on this platform: the call fails; a handler's answer is passed on.
    EXPECT_THROW(waitOrThrow(XRayProbe::version()), platform::MethodChannelError);
    auto &registry = platform::MethodChannelRegistry::global();
    const QString channel = QString::fromLatin1(platform::channels::kXrayProbe);
    registry.setHandler(channel, [](QString, QVariant) -> QCoro::Task<QVariant> { co_return QVariant(QStringLiteral("1.8.4")); });
    EXPECT_EQ(waitOrThrow(XRayProbe::version()), "1.8.4");
    // An empty answer from the handler reads as empty text, unlike a missing handler, which
    // throws.
    registry.setHandler(channel, [](QString, QVariant) -> QCoro::Task<QVariant> { co_return QVariant(); });
    EXPECT_EQ(waitOrThrow(XRayProbe::version()), "");
    // The registry is global to the process, so the handler is taken out again and later tests
    // find the channel as it was.
    registry.setHandler(channel, nullptr);

    core::ProviderContainer container;
    EXPECT_EQ(container.read(vpnReconnectCountProvider), 0);
}

TEST(TunnelPingMath, RekeyOfAnyUptimeAndNoPlatformFacts)
{
    const struct {
        qint64 seconds;
        // Time left in a period of 120 seconds: 119 leaves 1, and 240 starts a new period with the
        // full 2:00. A negative uptime must wrap as well: in C++ -1 % 120 is -1, which taken as it
        // is would give 2:01 and not 0:01.
        const char *text;
    } rekeys[] = {{0, "2:00"}, {119, "0:01"}, {240, "2:00"}, {-1, "0:01"}, {-121, "0:01"}};
    for (const auto &c : rekeys)
        EXPECT_EQ(wireguardRekeyIn(c.seconds), c.text) << c.seconds;
    EXPECT_EQ(vpnPlatformFacts("DNS over HTTPS", {"1.1.1.1"}, true), VpnPlatformFacts());
    EXPECT_EQ(tunnelPingUrl().scheme(), "http");  // no TLS, and an address: no lookup
    EXPECT_FALSE(QHostAddress(tunnelPingUrl().host()).isNull());
}

TEST(TunnelPingProbe, SamplesALoopbackServerWhileWatchedAndStopsAfter)
{
    LoopbackHttp server;
    server.replies = {{"/cdn-cgi/trace", {200, "ip=127.0.0.1\n"}}};
    // Only the period runs on the fake clock. The requests go over real sockets, so the test has
    // to wait for answers in real time too.
    auto clock = std::make_shared<FakeEngineClock>();
    core::ProviderContainer container({
        vpnEngineClockProvider.overrideWithValue(std::static_pointer_cast<EngineClock>(clock)),
        tunnelPingProbeProvider.overrideWith([&](core::Ref &) { return tunnelPingProbeTo(server.url("/cdn-cgi/trace")); }),
    });
    const auto sample = [&] { return container.read(tunnelPingProvider); };
    // Moves on a period at a time until `done`; a period that finds a sample still running
    // skips it.
    const auto periodsUntil = [&](const std::function<bool()> &done) {
        // At most 50 periods, so a condition that never comes true ends in a failed check and not
        // in an endless loop.
        for (int i = 0; i < 50 && !done(); ++i) {
            // Ten seconds is one period. The pause after it gives the answer up to 100 ms of real
            // time to arrive before the next one is due.
            clock->advance(10000);
            QDeadlineTimer pause(100);
            waitUntil([&] { return done() || pause.hasExpired(); });
        }
    };
    {
        // Lives only in this block; its end is what stops the sampling checked further down.
        core::Subscription watching = container.listen(tunnelPingProvider, [](const std::optional<TunnelPingSample> &) {});
        waitUntil([&] { return sample().has_value(); });  // at once, before any period
        EXPECT_EQ(server.requests, 1);
        // Jitter is the difference between answered times, so a single sample has none.
        EXPECT_EQ(sample()->jitterMs, std::nullopt);

        // A failed answer changes nothing; the next answered one brings the jitter.
        server.replies["/cdn-cgi/trace"] = {500, "no"};
        periodsUntil([&] { return server.requests == 2; });
        // The server counts a request before its answer has reached the client. Letting events
        // settle first makes sure the 500 was handled when the sample is checked.
        ostrel::testing::settleEvents();
        EXPECT_EQ(sample()->jitterMs, std::nullopt);
        server.replies["/cdn-cgi/trace"] = {204, ""};
        periodsUntil([&] { return sample()->jitterMs.has_value(); });
        // At least three and not exactly three: a further period may have passed before the answer
        // was seen.
        EXPECT_GE(server.requests, 3);
    }
    // Nobody watches: the timer is gone and nothing more is sent.
    ostrel::testing::settleEvents();
    EXPECT_EQ(clock->activeTimers(), 0);
    const int sent = server.requests;
    // Three periods' worth of time, in which a timer left behind would have sent something.
    clock->advance(30000);
    EXPECT_EQ(server.requests, sent);
}

TEST(TunnelPingProbe, KeepsTheLastTenAnsweredTimes)
{
    auto clock = std::make_shared<FakeEngineClock>();
    // Thirteen answers, one of them lost. The list and the counter are captured by reference, so
    // they are declared before the container and outlive it.
    QList<std::optional<int>> times{400, 400, std::nullopt, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100};
    int asked = 0;
    core::ProviderContainer container({
        vpnEngineClockProvider.overrideWithValue(std::static_pointer_cast<EngineClock>(clock)),
        tunnelPingProbeProvider.overrideWithValue(TunnelPingProbe([&]() -> QCoro::Task<std::optional<int>> {
            // Takes one answer per call, so the script must not be asked more often than it has
            // entries: once at the start and once for each of the twelve periods.
            ++asked;
            co_return times.takeFirst();
        })),
    });
    core::Subscription watching = container.listen(tunnelPingProvider, [](const std::optional<TunnelPingSample> &) {});
    std::vector<std::optional<TunnelPingSample>> seen;
    // The first sample is taken as soon as somebody listens, before the clock has moved.
    waitUntil([&] { return asked == 1; });
    ostrel::testing::settleEvents();
    seen.push_back(container.read(tunnelPingProvider));
    for (int i = 2; i <= 13; ++i) {
        // The scripted probe answers without waiting, so the new state is there when advance()
        // returns. After step i it is seen[i - 1].
        clock->advance(10000);
        seen.push_back(container.read(tunnelPingProvider));
    }
    // Exactly one question per period, which the indexes below rely on.
    ASSERT_EQ(asked, 13);
    EXPECT_EQ(seen[0], (TunnelPingSample{400, std::nullopt}));
    EXPECT_EQ(seen[2], (TunnelPingSample{400, 0}));     // a lost sample keeps the last one
    EXPECT_EQ(seen[3], (TunnelPingSample{100, 150}));   // (0 + 300) / 2
    // The lost sample takes no place among the ten. If it did, the 400 would already be out and
    // the jitter would be 0, not 33.
    EXPECT_EQ(seen[11], (TunnelPingSample{100, 33}));   // 400, then nine of 100, within the last ten: 300 / 9
    EXPECT_EQ(seen[12], (TunnelPingSample{100, 0}));    // the two 400s have left the list
}
