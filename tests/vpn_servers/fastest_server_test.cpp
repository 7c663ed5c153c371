// The fastest-server pick: the choice, the TCP probe against loopback, labels, the flag's
// default, the fallback rule; the account's servers from the test back end; the shared
// latency measurement that steps aside while the tunnel is live.

#include "auth_test_support.h"

#include "features/vpn/application/active_vpn_selection_providers.h"
#include "features/vpn/application/fastest_server.h"
#include "features/vpn/application/vpn_account_providers.h"
#include "features/vpn/application/vpn_engine_providers.h"
#include "vpn_engine_doubles.h"

#include "core/async/with_timeout.h"

#include <exceptions.h>

#include <QTcpServer>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

using namespace ostrel;
using namespace ostrel::vpn;
using auth::test::BackendTest;
using ostrel::testing::FakeEngineClock;
using ostrel::testing::ScriptedTunnelBridge;
using ostrel::testing::settleEvents;
using ostrel::testing::waitOrThrow;
using std::chrono::microseconds;
using namespace std::chrono_literals;

namespace {

AutoPickCandidate candidate(const QString &id, const QString &host, int port = 443)
{
    return {id, VpnNode{id, QStringLiteral("vless"), host, port, QStringLiteral("vless://u@%1:%2").arg(host).arg(port),
                        VpnProtocolKind::vless}};
}

// A loopback port whose queue of connections is full and never taken: a connect to it neither
// succeeds nor fails, it only waits.
class SilentPort {
public:
    // On a failed bind, listen or getsockname the port stays 0, which a test must check before
    // using it.
    SilentPort()
    {
        // The address below leaves its port at 0, so the system picks a free one and getsockname
        // reads it back.
        m_listening = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (::bind(m_listening, reinterpret_cast<sockaddr *>(&address), length) != 0 || ::listen(m_listening, 0) != 0 ||
            ::getsockname(m_listening, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        // The queue holds one connection; a second one fills nothing more but makes sure.
        for (int i = 0; i < 2; ++i) {
            // Non-blocking, because a plain connect to the full queue would hang the constructor
            // itself. The result of the connect is not looked at, since an attempt still in
            // progress is what is expected here.
            const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(filler, reinterpret_cast<sockaddr *>(&address), length);
            m_fillers.push_back(filler);
        }
        // Gives the fillers time to take their place in the queue before the first real probe
        // arrives.
        QThread::msleep(50);
    }
    ~SilentPort()
    {
        for (const int filler : m_fillers)
            ::close(filler);
        ::close(m_listening);
    }
    int port() const { return m_port; }

private:
    int m_listening = -1;
    int m_port = 0;
    std::vector<int> m_fillers;
};

// Answers by host; a host not in the table does not answer.
struct ScriptedTimer {
    // Both pointers are shared with the timers handed out, so a test can change the table or reset
    // the counter between two measurements.
    std::shared_ptr<QMap<QString, qint64>> micros = std::make_shared<QMap<QString, qint64>>();
    std::shared_ptr<int> calls = std::make_shared<int>(0);
    TcpConnectTimer timer() const
    {
        return [micros = micros, calls = calls](QString host, int, std::chrono::milliseconds)
                   -> QCoro::Task<std::optional<microseconds>> {
            // Counted before the lookup, so hosts that stay silent count as probed too.
            ++*calls;
            if (!micros->contains(host))
                co_return std::nullopt;
            co_return microseconds(micros->value(host));
        };
    }
};

// Runs the task to its end and returns what it threw, or null if it succeeded; the value of a
// successful task is dropped.
template <typename T>
std::exception_ptr failureOf(QCoro::Task<T> task)
{
    try {
        waitOrThrow(std::move(task));
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

}  // namespace

TEST(FastestServer, ChoiceTiesAndSilence)
{
    // 80900 and 80200 microseconds both shorten to 80 ms, so only a comparison in microseconds can
    // prefer the second. Host "c" is left out of the table and stays silent.
    ScriptedTimer script;
    *script.micros = {{QStringLiteral("a"), 80900}, {QStringLiteral("b"), 80200}};
    const QList<AutoPickCandidate> three{candidate(QStringLiteral("first"), QStringLiteral("a")),
                                         candidate(QStringLiteral("second"), QStringLiteral("b")),
                                         candidate(QStringLiteral("third"), QStringLiteral("c"))};
    const AutoPickResult result = waitOrThrow(chooseFastest(three, script.timer()));
    EXPECT_EQ(result.winner.id, QStringLiteral("second"));  // equal whole milliseconds are no tie
    EXPECT_EQ(result.bestMs, 80);
    EXPECT_EQ(result.answered, 2);
    EXPECT_EQ(result.tried, 3);
    // The times keep the order of the candidates, not of speed, and a silent one stays in the list
    // with an empty time.
    EXPECT_EQ(result.times, (CandidateTimes{{QStringLiteral("first"), 80}, {QStringLiteral("second"), 80},
                                            {QStringLiteral("third"), std::nullopt}}));
    EXPECT_EQ(result.logLine(), QStringLiteral("[vpn] auto pick server=second ms=80 tried=3 answered=2"));

    (*script.micros)[QStringLiteral("a")] = 80200;  // exactly equal: the earlier wins
    EXPECT_EQ(waitOrThrow(chooseFastest(three, script.timer())).winner.id, QStringLiteral("first"));

    // With no answer at all the first candidate still wins, without a best time, and the log line
    // says "none". Only an empty candidate list is an error.
    script.micros->clear();
    const AutoPickResult silent = waitOrThrow(chooseFastest(three, script.timer()));
    EXPECT_EQ(silent.winner.id, QStringLiteral("first"));
    EXPECT_EQ(silent.logLine(), QStringLiteral("[vpn] auto pick server=first ms=none tried=3 answered=0"));

    EXPECT_THROW(waitOrThrow(chooseFastest({}, script.timer())), AutoPickNoServer);
}

TEST(FastestServer, TcpProbeAgainstLoopback)
{
    QTcpServer listening;
    ASSERT_TRUE(listening.listen(QHostAddress::LocalHost));
    const auto answered = waitOrThrow(defaultTcpConnectTimer(QStringLiteral("127.0.0.1"), listening.serverPort(), 1500ms));
    ASSERT_TRUE(answered);
    // The limit of 1500 ms in microseconds: an answer has to come in under it.
    EXPECT_LT(answered->count(), 1500000);

    // Listening and closing again yields a port number that was free a moment ago and now has no
    // listener, so the connect is refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const int port = closed.serverPort();
    closed.close();
    EXPECT_FALSE(waitOrThrow(defaultTcpConnectTimer(QStringLiteral("127.0.0.1"), port, 1500ms)));
    // Names under .invalid are reserved and never resolve, so this covers a failed lookup. Like a
    // refusal and port 0, it must end as an empty result and not as an exception.
    EXPECT_FALSE(waitOrThrow(defaultTcpConnectTimer(QStringLiteral("no-such-host.invalid"), 443, 1500ms)));
    EXPECT_FALSE(waitOrThrow(defaultTcpConnectTimer(QStringLiteral("127.0.0.1"), 0, 1500ms)));
}

// Hundreds of probes started in slices wait for a few shared deadlines: each still ends with its
// own answer, the silent ones at their limit.
TEST(FastestServer, ManyCandidatesSharingOneDeadline)
{
    QTcpServer answering;
    // A hundred connects arrive here in bursts. Both limits are raised well above that so that a
    // full queue does not make an answering port look silent; the backlog has to be set before
    // listen.
    answering.setListenBacklogSize(1000);
    answering.setMaxPendingConnections(1000);
    ASSERT_TRUE(answering.listen(QHostAddress::LocalHost));
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const int refusing = closed.serverPort();
    closed.close();
    SilentPort silent;
    ASSERT_NE(silent.port(), 0);
    // Checks with a short limit that the port really gives no answer before a hundred candidates
    // rely on it.
    ASSERT_FALSE(waitOrThrow(defaultTcpConnectTimer(QStringLiteral("127.0.0.1"), silent.port(), 100ms)));

    // The index modulo 3 picks the port, so 300 candidates split into 100 that answer, 100 that
    // are refused and 100 that wait until their limit.
    const int ports[] = {answering.serverPort(), refusing, silent.port()};
    QList<AutoPickCandidate> many;
    for (int i = 0; i < 300; ++i)
        many.append(candidate(QStringLiteral("n%1").arg(i), QStringLiteral("127.0.0.1"), ports[i % 3]));
    // No timer is passed, so this goes through the default one and real sockets.
    const AutoPickResult result = waitOrThrow(chooseFastest(many));
    EXPECT_EQ(result.tried, 300);
    EXPECT_EQ(result.answered, 100);
    ASSERT_EQ(result.times.size(), 300);
    // Mismatches are summed up so that a failure gives one number instead of hundreds of messages.
    // Entry i must carry the id of candidate i and have a time only if i is divisible by 3: 3 has
    // one, 4 and 5 have none.
    int wrong = 0;
    for (int i = 0; i < 300; ++i)
        wrong += result.times[i].first != many[i].id || result.times[i].second.has_value() != (i % 3 == 0);
    EXPECT_EQ(wrong, 0);
    // Which of the hundred answering candidates wins depends on timing, so only the port is
    // checked.
    EXPECT_EQ(result.winner.node.port, answering.serverPort());
    EXPECT_TRUE(result.bestMs);
}

TEST(FastestServer, LabelsFlagDefaultAndFallback)
{
    const auto node = [](std::optional<QString> code, std::optional<QString> region, std::optional<QString> city) {
        api::MeVpnNode n;
        n.countryCode = code;
        n.region = region;
        n.city = city;
        return n;
    };
    // An empty region counts as missing, so the city takes its place after the country code.
    EXPECT_EQ(ostrelNodeLabel(node(QStringLiteral("DE"), QString(), QStringLiteral("Berlin"))), QStringLiteral("DE \u00b7 Berlin"));
    EXPECT_EQ(ostrelNodeLabel(node(QStringLiteral("DE"), QString(), std::nullopt)), QStringLiteral("DE"));
    // Parts are trimmed before use: " eu-west " loses its spaces, and a city of one space counts
    // as missing and leaves no separator behind.
    EXPECT_EQ(ostrelNodeLabel(node(std::nullopt, QStringLiteral(" eu-west "), QStringLiteral(" "))), QStringLiteral("eu-west"));
    EXPECT_EQ(ostrelNodeLabel(node(std::nullopt, std::nullopt, std::nullopt)), QString());

    // Stands in the stored list of pasted servers in every case below, next to an entry that is
    // not valid JSON and must not upset the result.
    const QString pasted = QStringLiteral(R"({"id":"1","rawUri":"vless://u@p.test:443"})");
    // Each row gives the stored selection, the stored flag and the flag expected after migration.
    // A stored true stays true even with a developer server, but a stored false does not hold by
    // itself: with a service or a blank link selected the result is true. Without a stored flag, a
    // link selection keeps the pick on only if its label reads like a place, it is not WireGuard
    // and it is not among the pasted links.
    const struct {
        const char *name;
        std::optional<QString> selection;
        std::optional<bool> flag;
        bool expected;
    } cases[] = {
        {"no selection", std::nullopt, std::nullopt, true},
        {"stored on", QStringLiteral(R"({"kind":"dev","rawUri":"vless://u@d.test:443"})"), true, true},
        {"not an object", QStringLiteral("[1]"), std::nullopt, true},
        {"developer server", QStringLiteral(R"({"kind":"dev","rawUri":"vless://u@d.test:443"})"), false, false},
        {"a service", QStringLiteral(R"({"kind":"service"})"), false, true},
        {"blank link", QStringLiteral(R"({"kind":"sublink","rawUri":"  "})"), false, true},
        {"WireGuard", QStringLiteral(R"({"kind":"sublink","rawUri":"WireGuard://k@w.test:51820","label":"US · New York"})"),
         std::nullopt, false},
        {"pasted", QStringLiteral(R"({"kind":"sublink","rawUri":" vless://u@p.test:443 ","label":"US · New York"})"),
         std::nullopt, false},
        {"a place", QStringLiteral(R"({"kind":"sublink","rawUri":"vless://u@s.test:443","label":"US · New York"})"),
         std::nullopt, true},
        {"no place", QStringLiteral(R"({"kind":"sublink","rawUri":"vless://u@s.test:443","label":"My server"})"),
         std::nullopt, false},
    };
    // The "pasted" row has spaces around its link and still has to match the stored one, so links
    // are compared trimmed. The name is printed to show which row failed.
    for (const auto &c : cases)
        EXPECT_EQ(autoPickAfterMigration({pasted, QStringLiteral("{bad")}, c.selection, c.flag), c.expected) << c.name;

    // Only a subscription link that is not blank can serve as the last node. A developer link is
    // turned down even though the same link passes as a sublink.
    EXPECT_FALSE(lastDialableNode(ActiveVpnSelection{ActiveVpnSelectionKind::sublink, QStringLiteral(" "), {}, {}}));
    EXPECT_FALSE(lastDialableNode(ActiveVpnSelection{ActiveVpnSelectionKind::dev, QStringLiteral("vless://u@d:1"), {}, {}}));
    EXPECT_TRUE(lastDialableNode(ActiveVpnSelection{ActiveVpnSelectionKind::sublink, QStringLiteral("vless://u@d:1"), {}, {}}));
    EXPECT_FALSE(lastDialableNode(std::nullopt));

    // A timeout or a 503 says nothing about the account's servers, so the last node may be used. A
    // 404, an empty choice or a malformed link is a definite answer, and falling back would hide
    // it.
    EXPECT_TRUE(shouldFallBackToLastNode(std::make_exception_ptr(core::TimeoutError(10s))));
    EXPECT_TRUE(shouldFallBackToLastNode(std::make_exception_ptr(api::OstrelApiException(api::Problem{.status = 503}))));
    EXPECT_FALSE(shouldFallBackToLastNode(std::make_exception_ptr(api::OstrelApiException(api::Problem{.status = 404}))));
    EXPECT_FALSE(shouldFallBackToLastNode(std::make_exception_ptr(AutoPickNoServer())));
    EXPECT_FALSE(shouldFallBackToLastNode(std::make_exception_ptr(FormatError(QStringLiteral("x")))));
}

TEST(FastestServer, LatencyStateFastestId)
{
    NodeLatencyState state;
    // "a" and "c" tie at 120 ms, and the earlier entry wins, as in the pick itself. An entry
    // without a time never counts, so a list of only silent servers has no fastest id.
    state.times = {{QStringLiteral("a"), 120}, {QStringLiteral("b"), std::nullopt}, {QStringLiteral("c"), 120}};
    EXPECT_EQ(state.fastestId(), QStringLiteral("a"));
    state.times = {{QStringLiteral("a"), std::nullopt}};
    EXPECT_FALSE(state.fastestId());
}

namespace {

// Ends SetUp signed in, with the account requests going to the test back end and the connect times
// coming from the script. Nothing is measured until a test asks for it, so the call counter starts
// from 0.
class FastestServerBackendTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (HasFatalFailure())
            return;
        *script.micros = {{QStringLiteral("de-fra-01.vpn.example.net"), 40000},
                          {QStringLiteral("nl-ams-02.vpn.example.net"), 20000},
                          {QStringLiteral("jp-tyo-01.vpn.example.net"), 90000}};
        auto http = std::shared_ptr<api::HttpClient>(api::createOstrelHttpClient());
        container = makeContainer({
            app::vpnClientProvider.overrideWithValue(std::make_shared<api::VpnClient>(backend->baseUrl(), http)),
            mobileVpnClientProvider.overrideWithValue(std::make_shared<MobileVpnClient>(backend->origin(), http)),
            tcpConnectTimerProvider.overrideWithValue(script.timer()),
            vpnTunnelBridgeProvider.overrideWithValue(bridge),
            vpnEngineClockProvider.overrideWithValue(clock),
            vpnLatencyProbeProvider.overrideWithValue(nullptr),
        });
        waitOrThrow(container->read(auth::magicLinkSessionProvider)->signIn(signedInBundle("fastest")));
    }

    std::shared_ptr<VpnNodeLatencyNotifier> latency() { return container->notifier(vpnNodeLatencyProvider); }
    // Connects through the scripted tunnel, so no server has to exist at that address. The events
    // are drained before the check because the live state may arrive through the event loop. The
    // assertion ends only this helper, not the test that calls it.
    void goLive()
    {
        waitOrThrow(container->read(v2rayEngineProvider)->connectByUri(QStringLiteral("vless://u@127.0.0.1:443#x"), std::nullopt));
        settleEvents();
        ASSERT_TRUE(container->read(v2rayEngineProvider)->isLive());
    }
    // Pumps the event loop, as the measurement needs it to go on. It gives up after 500 rounds, of
    // at most about 12 ms each, without failing, so a measurement that hangs shows up in the
    // caller's next expectation.
    void waitIdle()
    {
        for (int i = 0; i < 500 && container->read(vpnNodeLatencyProvider).running; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(2);
        }
    }

    ScriptedTimer script;
    std::shared_ptr<ScriptedTunnelBridge> bridge = std::make_shared<ScriptedTunnelBridge>();
    std::shared_ptr<FakeEngineClock> clock = std::make_shared<FakeEngineClock>();
    std::unique_ptr<core::ProviderContainer> container;
};

}  // namespace

// The pick as a screen runs it: through a provider of its own.
const core::AsyncProvider<AutoPickResult> testPickProvider{
    "testPickProvider", [](core::Ref &ref) { return pickFastestOstrelNode(ref); }, {.autoDispose = true}};

TEST_F(FastestServerBackendTest, PickSkipsWhatCannotBeDialledAndFailsOnlyWithoutCandidates)
{
    // The demo servers: a trojan link the reader refuses and a Hysteria 2 one the desktop does
    // not dial are skipped; the rest are probed.
    const AutoPickResult result = waitOrThrow(container->future(testPickProvider));
    // Two candidates remain, at 40 and 20 ms, so Amsterdam wins.
    EXPECT_EQ(result.tried, 2);
    EXPECT_EQ(result.winner.id, QStringLiteral("nl-ams-02"));
    // The picked node's remark is the label made from country code and city.
    EXPECT_EQ(result.winner.node.remark, QStringLiteral("NL \u00b7 Amsterdam"));
    EXPECT_EQ(result.bestMs, 20);
    EXPECT_TRUE(container->read(vpnLogProvider)->asText().contains(QStringLiteral("[vpn] auto pick server=nl-ams-02 ms=20 tried=2")));

    // One profile failing with 500 costs only that candidate.
    fault("/api/vpn/profile", {{"mode", "status"}, {"status", 500}, {"times", 1}});
    // Both are dropped: the pick holds its finished result and the profiles are held separately,
    // so without this the injected fault might never be met. The fault hits one request, which
    // leaves one of the two candidates.
    container->invalidate(testPickProvider);
    container->invalidate(vpnProfileProvider);
    EXPECT_EQ(waitOrThrow(container->future(testPickProvider)).tried, 1);

    // Every profile 404: no server at all.
    fault("/api/vpn/profile", {{"mode", "status"}, {"status", 404}});
    container->invalidate(testPickProvider);
    container->invalidate(vpnProfileProvider);
    // With no profile left the pick reports that there is no server, an error that does not allow
    // falling back to the last node.
    EXPECT_THROW(waitOrThrow(container->future(testPickProvider)), AutoPickNoServer);
}

// Unlike profiles answered with 404, dropped connections leave it unknown whether servers exist.
// The pick must therefore pass on the transport error and not turn it into AutoPickNoServer, which
// would rule out the fallback.
TEST_F(FastestServerBackendTest, EveryProfileLostGivesTheTransportErrorThatAllowsTheFallback)
{
    fault("/api/vpn/profile", {{"mode", "drop"}});
    std::exception_ptr error;
    try {
        waitOrThrow(container->future(testPickProvider));
    } catch (...) {
        error = std::current_exception();
    }
    // Null here means the pick succeeded in spite of the dropped connections; stop before passing
    // it on.
    ASSERT_TRUE(error);
    EXPECT_TRUE(shouldFallBackToLastNode(error));
}

TEST_F(FastestServerBackendTest, OneSharedMeasurementThatStepsAsideWhileLive)
{
    auto notifier = latency();
    // Two screens at once: one measurement.
    notifier->refreshIfStale(60s);
    // The second call comes before the event loop has run again, while the first measurement is
    // still under way, and has to join it.
    notifier->refreshIfStale(60s);
    EXPECT_TRUE(container->read(vpnNodeLatencyProvider).running);
    waitIdle();
    NodeLatencyState state = container->read(vpnNodeLatencyProvider);
    // One probe for each of the two servers that can be dialled; two separate measurements would
    // have made 4.
    EXPECT_EQ(*script.calls, 2);
    EXPECT_EQ(state.fastestId(), QStringLiteral("nl-ams-02"));
    EXPECT_TRUE(state.measuredAt);
    // The flag is on by default: the winner became the selected server.
    EXPECT_EQ(container->read(activeVpnNodeIdProvider), QStringLiteral("nl-ams-02"));

    // Fresh: nothing; after the age has passed from the attempt: again.
    notifier->refreshIfStale(60s);
    EXPECT_FALSE(container->read(vpnNodeLatencyProvider).running);
    // One second more than the age of 60 s, so the next call measures again.
    clock->advance(61000);
    (*script.micros)[QStringLiteral("de-fra-01.vpn.example.net")] = 1000;
    // Switched off before the new measurement, in which Frankfurt drops to 1 ms. The fastest id
    // follows the new times, while the selected server stays as it was.
    container->notifier(vpnAutoPickProvider)->set(false);
    notifier->refreshIfStale(60s);
    waitIdle();
    EXPECT_EQ(container->read(vpnNodeLatencyProvider).fastestId(), QStringLiteral("de-fra-01"));
    EXPECT_EQ(container->read(activeVpnNodeIdProvider), QStringLiteral("nl-ams-02"));  // flag off: selection kept
    // The switch is also written to the preferences, not only held in the container.
    EXPECT_EQ(prefs->getBool(QStringLiteral("ostrel.vpn.auto_pick")), false);

    // Live tunnel: the background steps aside, a connect's measurement does not.
    goLive();
    // The last times are made stale again, so that only the live tunnel can be the reason for not
    // measuring.
    clock->advance(61000);
    *script.calls = 0;
    notifier->refreshIfStale(60s);
    // Stepping aside gives an empty result, not an error, and the counter at 0 shows that it
    // happens before the first probe.
    EXPECT_FALSE(waitOrThrow(notifier->measure(false)));
    EXPECT_EQ(*script.calls, 0);
    // With true the measurement runs despite the live tunnel, since a connect needs a server to
    // dial.
    const std::optional<AutoPickResult> forConnect = waitOrThrow(notifier->measure(true));
    ASSERT_TRUE(forConnect);
    EXPECT_EQ(forConnect->winner.id, QStringLiteral("de-fra-01"));
}

TEST_F(FastestServerBackendTest, AFailedAttemptWaitsOutTheAge)
{
    auto notifier = latency();
    // The fault applies to one request only, so the later retry can succeed.
    fault("/api/me/vpn/config", {{"mode", "status"}, {"status", 500}, {"times", 1}});
    EXPECT_TRUE(failureOf(notifier->measure(false)));
    const NodeLatencyState failed = container->read(vpnNodeLatencyProvider);
    EXPECT_FALSE(failed.running);
    // The attempt is stamped even though it failed. The age counts from it, otherwise each screen
    // asking for fresh times would repeat a failing request at once.
    EXPECT_TRUE(failed.attemptedAt);
    EXPECT_TRUE(failed.times.isEmpty());
    notifier->refreshIfStale(60s);
    EXPECT_FALSE(container->read(vpnNodeLatencyProvider).running);
    // Exactly the age is enough: at 60000 ms the 60 s have passed.
    clock->advance(60000);
    // Has the server list fetched again, so that the retry does not meet the earlier failure.
    container->invalidate(meVpnServersProvider);
    notifier->refreshIfStale(60s);
    waitIdle();
    EXPECT_EQ(container->read(vpnNodeLatencyProvider).times.size(), 2);
}

// Guards against a reload of the list resetting the latency state in mid-run, which would lose the
// running mark and the measured times.
TEST_F(FastestServerBackendTest, AReloadOfTheServerListDuringAMeasurementKeepsItsTimes)
{
    // The background run of the locations screen and the home screen's connect alike.
    for (const bool forConnect : {false, true}) {
        auto notifier = latency();
        // Started but not yet awaited, so the invalidation below falls in the middle of the run.
        auto measuring = notifier->measure(forConnect);
        // The list is fetched again while a screen reads the latency state.
        container->invalidate(meVpnServersProvider);
        EXPECT_TRUE(container->read(vpnNodeLatencyProvider).running) << forConnect;
        const std::optional<AutoPickResult> result = waitOrThrow(std::move(measuring));
        ASSERT_TRUE(result) << forConnect;
        EXPECT_EQ(result->winner.id, QStringLiteral("nl-ams-02")) << forConnect;
        const NodeLatencyState state = container->read(vpnNodeLatencyProvider);
        EXPECT_FALSE(state.running) << forConnect;
        // One entry for each candidate tried, silent ones included, so a smaller number would mean
        // that times were lost.
        EXPECT_EQ(state.times.size(), result->tried) << forConnect;
        clock->advance(61000);
    }
}

TEST_F(FastestServerBackendTest, AKindThisDesktopCannotDialIsNeverPicked)
{
    // The Hysteria 2 server answers quickest, but the desktop tunnel cannot dial it.
    (*script.micros)[QStringLiteral("jp-tyo-01.vpn.example.net")] = 1000;
    const AutoPickResult result = waitOrThrow(container->future(testPickProvider));
    EXPECT_EQ(result.winner.id, QStringLiteral("nl-ams-02"));
    EXPECT_EQ(result.tried, 2);
    // It must be missing from the times as well: it is dropped before probing, not merely passed
    // over when the winner is chosen.
    for (const auto &[id, ms] : result.times)
        EXPECT_NE(id, QStringLiteral("jp-tyo-01"));

    // The auto-pick of a measurement alike.
    const std::optional<AutoPickResult> measured = waitOrThrow(latency()->measure(false));
    ASSERT_TRUE(measured);
    // The auto-pick flag is still at its default, on, so the winner of the measurement becomes the
    // selected server.
    EXPECT_EQ(container->read(activeVpnNodeIdProvider), QStringLiteral("nl-ams-02"));
}
