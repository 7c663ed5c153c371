/*
 * Drives the desktop VPN session through connect, reload, speed limits, attach, disconnect and
 * dispose against a scripted helper service and a fake clock. The fixture gives the session a
 * transport onto that service; a test changes the service's replies or hooks a request, runs the
 * session's task to its end, and then checks the commands the service recorded, the states the
 * stream emitted and the log lines. Recorded requests and log lines add up over a whole test,
 * while starting another session clears only the states. Much of it settles one question: after a
 * failure, may a core still be running, and so must a disconnect still be asked for?
 */
#include "fake_service.h"
#include "ostrel_vpn_desktop.h"
#include "speed_limits.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <async_test_support.h>

#include <gtest/gtest.h>

using namespace ostrel::vpn;
using namespace ostrel::vpn::testing;

namespace {

// Holds one service and one clock for all the sessions a test starts, so command counts run on
// from one session to the next.
struct SessionTest : ::testing::Test {
    QTemporaryDir dir;
    QString configPath;
    std::shared_ptr<FakeService> service = std::make_shared<FakeService>();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    QStringList log;
    // The changes in the order they were emitted; the state a session starts in is not among them.
    std::vector<DesktopVpnState> states;
    bool streamClosed = false;
    // Handed out by a callback, so the session gets the value it has at the moment it asks.
    Json storedLimits = desktopSpeedLimitsPayload(Json::object());
    // Declared last and so released first, while the log, the states and the limits its callbacks
    // use still exist.
    std::shared_ptr<OstrelVpnDesktop> session;

    void SetUp() override
    {
        // The content written below is 20 bytes long, which the connect's log line repeats as
        // "bytes=20".
        configPath = dir.filePath(QStringLiteral("config.yaml"));
        QFile file(configPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"mixed-port": 7890})");
        // Closing writes out the buffered text, so that the session finds the whole file when it
        // reads it.
        file.close();
        startSession();
    }

    // A new session on a normally behaving service.
    void startSession()
    {
        states.clear();
        // The attach test sets its "status" answer before it starts a session, so that answer has
        // to outlast this call.
        service->behaveNormally();
        session = OstrelVpnDesktop::create([this](const QString &line) { log.append(line); },
                                           [this] { return storedLimits; },
                                           std::make_unique<FakeServiceTransport>(service), clock);
        // Connected once the session exists, so a state emitted during its creation would not be
        // recorded.
        QObject::connect(session->state(), &DesktopVpnStateStream::stateChanged,
                         [this](DesktopVpnState s) { states.push_back(s); });
        QObject::connect(session->state(), &DesktopVpnStateStream::closed, [this] { streamClosed = true; });
    }

    void drain()
    {
        // Handling one event can post another, so a single pass may leave a queued state change
        // behind. Five passes are a fixed bound and do not wait for later events.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    void run(QCoro::Task<> task)
    {
        // When the task throws, the drain below is skipped; a caller that catches the failure
        // drains by itself before it looks at the states.
        ostrel::testing::waitOrThrow(std::move(task));
        drain();
    }

    // The connect's failure as text, "" when it passed.
    template <typename E = std::exception>
    std::string connectFailure()
    {
        // Catches only the type the test asks for. A failure of another type passes through and
        // fails the test, so the type is checked along with the text.
        try {
            run(session->connect(configPath));
        } catch (const E &e) {
            // Lets the state change that goes with the failure arrive, since run threw before its
            // own drain.
            drain();
            return e.what();
        }
        return {};
    }

    // For lines whose end does not matter to the test; where the whole line counts, the tests use
    // log.contains.
    bool logged(const QString &prefix) const
    {
        for (const QString &line : log) {
            if (line.startsWith(prefix))
                return true;
        }
        return false;
    }
};

// Starts by closing the bracket that the expected texts open before the error code, so it only
// makes sense appended to them.
const QString kUnavailableTail = QStringLiteral(
    "): Ostrel needs its VPN helper service to create the network adapter. If prompted, approve the one-time install "
    "(UAC); if it is blocked, reinstall/repair Ostrel or run it as administrator.");

}  // namespace

TEST_F(SessionTest, ConnectsThroughAllSteps)
{
    run(session->connect(configPath));
    EXPECT_EQ(states, (std::vector<DesktopVpnState>{DesktopVpnState::connecting, DesktopVpnState::connected}));
    EXPECT_EQ(session->currentState(), DesktopVpnState::connected);
    EXPECT_TRUE(session->control());
    // Requests are recorded in this order, so index 1 below is the connect and index 4 the speed
    // limits.
    EXPECT_EQ(service->commands(),
              (std::vector<std::string>{"version", "connect", "ready", "probe", "speedlimits"}));
    const Json &params = service->requests[1]["params"];
    EXPECT_EQ(params["configYaml"], R"({"mixed-port": 7890})");
    EXPECT_EQ(params["protocolVersion"], 3);
    // The id ends in a count of this session's connects: "-1" here and "-2" after the second
    // connect below. The part between it and "win-" is left unchecked.
    const QString id = QString::fromStdString(params["sessionId"].get<std::string>());
    EXPECT_TRUE(id.startsWith(QStringLiteral("win-")) && id.endsWith(QStringLiteral("-1"))) << id.toStdString();
    EXPECT_EQ(service->requests[4]["params"]["payload"], storedLimits);

    // The count shows that nothing else is logged on a plain connect. The times are 0 because the
    // fake clock does not move on this path.
    EXPECT_EQ(log.size(), 7);
    EXPECT_EQ(log[0], QStringLiteral("helper handshake t=0ms"));
    EXPECT_EQ(log[1], QStringLiteral("helper connect bytes=20 t=0ms"));
    EXPECT_EQ(log[2], QStringLiteral("helper started mihomo t=0ms"));
    EXPECT_EQ(log[3], QStringLiteral("mihomo ready t=0ms"));
    EXPECT_EQ(log[4], QStringLiteral("connect probe ok attempt=1 ms=0 status=200"));
    EXPECT_EQ(log[5], QStringLiteral("speed limits applied apps=0 closed=0"));
    EXPECT_EQ(log[6], QStringLiteral("connected t=0ms"));

    run(session->disconnect());
    run(session->connect(configPath));
    // Counted from the end, since the first connect and the disconnect are recorded too. The last
    // five are version, connect, ready, probe and speedlimits, so the fourth from the end is the
    // connect.
    const Json &second = service->requests[service->requests.size() - 4]["params"];
    EXPECT_TRUE(QString::fromStdString(second["sessionId"].get<std::string>()).endsWith(QStringLiteral("-2")));
    EXPECT_EQ(desktopVpnStateText(session->currentState()), QStringLiteral("DesktopVpnState.connected"));
}

TEST_F(SessionTest, HandshakeRefusalMeansTheServiceIsUnavailable)
{
    Json newer = versionData();
    // One above the 3 this app speaks, so the text blames the app and not the helper for being out
    // of date.
    newer["protocolVersion"] = 4;
    service->answer("version", newer);
    EXPECT_EQ(connectFailure<StateError>(),
              ("VPN service unavailable (vpn.protocol.mismatch: The Ostrel app is out of date — update Ostrel "
               "(helper v4, app v3)"
               + kUnavailableTail)
                  .toStdString());
    EXPECT_EQ(states, (std::vector<DesktopVpnState>{DesktopVpnState::connecting, DesktopVpnState::disconnected}));
    // The handshake failed before a connect was sent, so there is no core to stop.
    EXPECT_EQ(service->count("disconnect"), 0);
    EXPECT_TRUE(logged(QStringLiteral("helper error vpn.protocol.mismatch: The Ostrel app is out of date")));
}

TEST_F(SessionTest, ConnectRefusedByTheServiceIsNotFollowedByDisconnect)
{
    // A refusal is an answer: the service says that it did not start the tunnel, so nothing has to
    // be undone. A lost reply, as in the next test, leaves that open.
    service->refuse("connect", "vpn.wintun.missing", "wintun driver missing");
    EXPECT_EQ(connectFailure<StateError>(),
              ("VPN service unavailable (vpn.wintun.missing: wintun driver missing" + kUnavailableTail).toStdString());
    EXPECT_EQ(service->count("disconnect"), 0);
    EXPECT_EQ(states.back(), DesktopVpnState::disconnected);
}

TEST_F(SessionTest, LostConnectReplyTellsTheServiceToDisconnect)
{
    // Throwing here stands for an exchange without a reply. The core may be running or not, so the
    // session has to ask for a stop.
    service->handlers["connect"] = [](const Json &) -> PipeBytes {
        throw VpnServiceException(QStringLiteral("vpn.ipc.timeout"), QStringLiteral("VPN helper did not answer within 10 s"));
    };
    EXPECT_NE(connectFailure<StateError>().find("vpn.ipc.timeout"), std::string::npos);
    EXPECT_EQ(service->commands(), (std::vector<std::string>{"version", "connect", "disconnect"}));
    EXPECT_EQ(states, (std::vector<DesktopVpnState>{DesktopVpnState::connecting, DesktopVpnState::disconnected}));
    // Nothing is left to stop.
    run(session->dispose());
    EXPECT_EQ(service->count("disconnect"), 1);
}

TEST_F(SessionTest, LostConnectReplyWhoseDisconnectFailsIsNotShownAsDisconnected)
{
    // Neither the connect nor the disconnect after it gets an answer, so a core may still run and
    // the session cannot claim to be disconnected.
    service->handlers["connect"] = [](const Json &) -> PipeBytes {
        throw VpnServiceException(QStringLiteral("vpn.internal"), QStringLiteral("pipe worker exited"));
    };
    service->handlers["disconnect"] = [](const Json &) -> PipeBytes {
        throw VpnServiceException(QStringLiteral("vpn.internal"), QStringLiteral("pipe worker gone"));
    };
    EXPECT_NE(connectFailure<StateError>().find("pipe worker exited"), std::string::npos);
    // The state stays at connecting. The connect has failed, yet no stop was confirmed.
    EXPECT_EQ(states, std::vector<DesktopVpnState>{DesktopVpnState::connecting});
    EXPECT_TRUE(logged(QStringLiteral("helper disconnect failed: vpn.internal: pipe worker gone")));

    // The next disconnect asks again; once the service confirms, the session is disconnected.
    service->answer("disconnect");
    run(session->disconnect());
    EXPECT_EQ(service->count("disconnect"), 2);
    EXPECT_EQ(states.back(), DesktopVpnState::disconnected);
}

// The service acts on the tunnel a command names, so that another session's tunnel is
// never reloaded, limited, counted or stopped by this one's commands.
TEST_F(SessionTest, CommandsOnTheTunnelNameTheSession)
{
    run(session->connect(configPath));
    // Taken from the connect request, as that is the id under which the service knows the tunnel.
    const Json sessionId = service->requests[1]["params"]["sessionId"];
    run(session->reload(configPath));
    run(session->setSpeedLimits(storedLimits));
    // Goes through the control object, which exists only while the session is connected, so it has
    // to come before the disconnect.
    ostrel::testing::waitOrThrow(session->control()->connections());
    run(session->disconnect());
    for (const Json &request : service->requests) {
        const std::string cmd = request["cmd"].get<std::string>();
        if (cmd == "reload" || cmd == "speedlimits" || cmd == "connections" || cmd == "disconnect") {
            // The defaults turn a command without params or id into a null that fails the
            // comparison under its own name, where a plain lookup would throw.
            EXPECT_EQ(request.value("params", Json::object()).value("sessionId", Json()), sessionId) << cmd;
        }
    }
    // One was sent by the connect itself and one by the call above.
    EXPECT_EQ(service->count("speedlimits"), 2);
    EXPECT_EQ(service->count("connections"), 1);

    // Another session runs now: this session's tunnel has stopped already.
    run(session->connect(configPath));
    // This refusal counts as a finished stop, unlike the others: the service says that this
    // session's tunnel is not running. So the disconnect neither throws nor leaves the state at
    // connected.
    service->refuse("disconnect", "vpn.session.mismatch", "the tunnel of this session is not running");
    run(session->disconnect());
    EXPECT_EQ(session->currentState(), DesktopVpnState::disconnected);
    service->answer("disconnect");
    // Counts run over the whole test, so the check compares with the count just before the call.
    const int asked = service->count("disconnect");
    run(session->disconnect());
    EXPECT_EQ(service->count("disconnect"), asked);
}

TEST_F(SessionTest, FailedDisconnectIsReportedNotShownAsDone)
{
    run(session->connect(configPath));
    service->refuse("disconnect", "vpn.internal", "internal error");
    try {
        run(session->disconnect());
        ADD_FAILURE() << "disconnect reported done";
    } catch (const VpnServiceException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("internal error"));
    }
    // The core may still run, so the state stays connected, although the control object is already
    // gone.
    EXPECT_EQ(states.back(), DesktopVpnState::connected);
    EXPECT_FALSE(session->control());

    // dispose still closes the stream and the client, then reports the failure.
    EXPECT_THROW(run(session->dispose()), VpnServiceException);
    drain();
    EXPECT_TRUE(streamClosed);
    EXPECT_EQ(service->count("disconnect"), 2);
    run(session->dispose());  // the second does nothing
    EXPECT_EQ(service->count("disconnect"), 2);
}

// How a failed `disconnect` ends, by who answered it.
TEST_F(SessionTest, DisconnectEndsByWhoAnswered)
{
    // Each row replaces the service's reply to "disconnect". Only an answer that rules out a
    // running core may end in disconnected; the rest must throw and keep the state at connected.
    const struct {
        const char *what;
        std::function<PipeBytes(const Json &)> answer;
        bool done;  // ends in `disconnected`, no error
    } cases[] = {
        // The service refused: its core may still run.
        {"refused", [](const Json &) { return errorReply("vpn.internal", "internal error"); }, false},
        // The exchange did not finish: the service may have stopped the core or not.
        {"timed out",
         [](const Json &) -> PipeBytes {
             throw VpnServiceException(QStringLiteral("vpn.ipc.timeout"),
                                       QStringLiteral("VPN helper did not answer within 10 s"));
         },
         false},
        {"broken",
         [](const Json &) -> PipeBytes {
             throw VpnServiceException(QStringLiteral("vpn.internal"), QStringLiteral("pipe read failed (109)"));
         },
         false},
        // No pipe at all: no service, so no core that this session started.
        {"no service",
         [](const Json &) -> PipeBytes {
             // Carries the same code as the broken pipe above, so the session cannot tell the two
             // apart by the code; what counts is that no service was reached.
             throw VpnServiceException::noServiceReached(QStringLiteral("vpn.internal"),
                                                         QStringLiteral("pipe open failed (2)"));
         },
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh session for each row, so that an unconfirmed stop does not carry over to the
        // next one.
        startSession();
        run(session->connect(configPath));
        service->handlers["disconnect"] = c.answer;
        bool threw = false;
        try {
            run(session->disconnect());
        } catch (const VpnServiceException &) {
            threw = true;
        }
        drain();
        EXPECT_EQ(threw, !c.done);
        EXPECT_EQ(session->currentState(), c.done ? DesktopVpnState::disconnected : DesktopVpnState::connected);
        // The stream and the getter must agree, or a listener would show another state than the
        // session holds.
        EXPECT_EQ(states.back(), session->currentState());
        // Only an unconfirmed stop asks again at the next disconnect.
        service->answer("disconnect");
        // For "refused" the count is 1 here and 2 after the next disconnect; for "no service" it
        // does not move.
        const int asked = service->count("disconnect");
        run(session->disconnect());
        EXPECT_EQ(service->count("disconnect"), asked + (c.done ? 0 : 1));
        EXPECT_EQ(session->currentState(), DesktopVpnState::disconnected);
    }
}

TEST_F(SessionTest, LostConnectReplyWithNoServiceLeftEndsDisconnected)
{
    // The reply is lost as in the tests above, but the disconnect that follows finds no service at
    // all. That rules out a core of this session, so it ends in disconnected and not in
    // connecting.
    service->handlers["connect"] = [](const Json &) -> PipeBytes {
        throw VpnServiceException(QStringLiteral("vpn.internal"), QStringLiteral("pipe worker exited"));
    };
    service->handlers["disconnect"] = [](const Json &) -> PipeBytes {
        throw VpnServiceException::noServiceReached(QStringLiteral("vpn.internal"),
                                                    QStringLiteral("pipe open failed (2)"));
    };
    EXPECT_NE(connectFailure<StateError>().find("pipe worker exited"), std::string::npos);
    EXPECT_EQ(states, (std::vector<DesktopVpnState>{DesktopVpnState::connecting, DesktopVpnState::disconnected}));
    run(session->disconnect());  // nothing left to ask
    EXPECT_EQ(service->count("disconnect"), 1);
}

TEST_F(SessionTest, CoreThatNeverGetsReady)
{
    // Every poll gets the same "not ready", so only the time limit can end the wait.
    service->answer("ready", Json::object({{"ready", false}}));
    service->answer("health", Json::parse(R"({"mihomoRunning": true, "wintunPresent": false,
        "lastErrorCode": "vpn.mihomo.spawn_failed", "mihomoLog": ["dial 203.0.113.5:443 password=x"]})"));
    // Read from the clock the session itself uses, so the ten seconds of waiting are measured on
    // the fake clock.
    const qint64 started = clock->nowMs();
    EXPECT_EQ(connectFailure<StateError>(), "mihomo did not become ready (control plane unreachable)");
    EXPECT_GE(clock->nowMs() - started, 10000);
    // The connect was accepted and a core started, so giving up has to stop it again.
    EXPECT_EQ(service->count("disconnect"), 1);
    EXPECT_EQ(states, (std::vector<DesktopVpnState>{DesktopVpnState::connecting, DesktopVpnState::disconnected}));
    EXPECT_TRUE(logged(QStringLiteral("mihomo not ready after 10s t=10000ms")));
    EXPECT_TRUE(log.contains(
        QStringLiteral("helper health mihomoRunning=true wintun=false lastError=vpn.mihomo.spawn_failed")));
    // Lines of the core's own log are copied with the address and the password replaced by
    // markers, while the port 443 stays. Without that, the log would hold the server and its
    // secret.
    EXPECT_TRUE(log.contains(QStringLiteral("mihomo: dial <ip>:443 password=<redacted>")));
}

TEST_F(SessionTest, DisconnectDuringTheReadinessWait)
{
    service->answer("ready", Json::object({{"ready", false}}));
    int readies = 0;
    // Runs once the request is recorded and before its reply, so back() is the command being
    // answered.
    service->beforeReply = [&] {
        // The hook also runs for the disconnect it starts; the check on the command keeps that one
        // from starting another. Acting on the third poll puts the disconnect in the middle of the
        // wait.
        if (service->requests.back()["cmd"] == "ready" && ++readies == 3)
            session->disconnect();  // runs on by itself
    };
    EXPECT_EQ(connectFailure<StateError>(), "mihomo did not become ready (control plane unreachable)");
    // The user's disconnect and the clean-up of the failed connect share a single request to the
    // service.
    EXPECT_EQ(service->count("disconnect"), 1);
    EXPECT_EQ(session->currentState(), DesktopVpnState::disconnected);
}

TEST_F(SessionTest, DisconnectDuringTheProbeStopsTheConnectQuietly)
{
    service->beforeReply = [&] {
        if (service->requests.back()["cmd"] == "probe")
            session->disconnect();
    };
    // Unlike a disconnect during the readiness wait, one during the probe ends the connect without
    // an error.
    EXPECT_EQ(connectFailure(), "");
    EXPECT_EQ(states.back(), DesktopVpnState::disconnected);
    // The limits are the step after the probe, so none sent means that the connect really stopped
    // there.
    EXPECT_EQ(service->count("speedlimits"), 0);
}

TEST_F(SessionTest, FailedProbeDisconnectsAndReportsTheDetail)
{
    service->answer("probe", Json::object({{"status", 503}}));
    EXPECT_EQ(connectFailure<VpnProbeFailed>(),
              "connect_probe_failed: the internet isn't reachable through this server (ms=0 reason=dial)");
    // A failed probe is not final: the session reloads the configuration and probes once more.
    // Only after the second failure does it disconnect, and it asks for the health last.
    EXPECT_EQ(service->commands(), (std::vector<std::string>{"version", "connect", "ready", "probe", "reload", "probe",
                                                             "disconnect", "health"}));
    EXPECT_EQ(states.back(), DesktopVpnState::disconnected);
    EXPECT_TRUE(logged(QStringLiteral("helper health mihomoRunning=true")));
}

TEST_F(SessionTest, RefusedSpeedLimitsStillConnect)
{
    // A refusal of the limits is logged but does not fail the connect, while the same refusal
    // throws from a direct call further down.
    service->refuse("speedlimits", "vpn.config.invalid", "mihomo refused the speed limits");
    service->beforeReply = [&] {
        if (service->requests.back()["cmd"] == "ready")
            session->setSpeedLimits(Json::object());  // still connecting: nothing is sent
    };
    EXPECT_EQ(connectFailure(), "");
    EXPECT_EQ(session->currentState(), DesktopVpnState::connected);
    // The whole line is compared, so only the code is logged and not the service's message.
    EXPECT_TRUE(log.contains(QStringLiteral("speed limits failed: vpn.config.invalid")));
    // Only the connect's own request; the call made from the hook added none.
    EXPECT_EQ(service->count("speedlimits"), 1);

    service->beforeReply = nullptr;
    EXPECT_THROW(run(session->setSpeedLimits(Json::object())), SpeedLimitsFailed);
    // The counts in this result text are the ones the log line has to repeat.
    service->answer("speedlimits", Json::object({{"result", "OK apps=1 closed=3"}}));
    run(session->setSpeedLimits(Json::object()));
    EXPECT_EQ(log.last(), QStringLiteral("speed limits applied apps=1 closed=3"));
}

TEST_F(SessionTest, ReloadUsesTheCapabilityOrReconnects)
{
    run(session->reload(configPath));  // not connected: nothing
    EXPECT_TRUE(service->requests.empty());

    run(session->connect(configPath));
    // The normal handshake lists "reload" among the abilities, so the running tunnel gets a plain
    // reload.
    run(session->reload(configPath));
    EXPECT_EQ(service->commands().back(), "reload");

    // Leaves "reload" out of the abilities. The session learns them in the handshake, so it has to
    // disconnect and connect again before the change counts.
    service->answer("version", versionData(Json::array({"ready", "probe"})));
    run(session->disconnect());
    run(session->connect(configPath));
    // Clears the states and the requests, so that the checks below see only what the reload does.
    states.clear();
    service->requests.clear();
    run(session->reload(configPath));
    // Without the ability, a reload is a full disconnect followed by a new connect, and listeners
    // see each step.
    EXPECT_EQ(states, (std::vector<DesktopVpnState>{DesktopVpnState::disconnected, DesktopVpnState::connecting,
                                                     DesktopVpnState::connected}));
    EXPECT_EQ(service->commands().front(), "disconnect");
    EXPECT_EQ(service->count("reload"), 0);
}

TEST_F(SessionTest, AReloadWhileConnectingSendsNothing)
{
    // The reload is asked for from inside the connect, at its readiness step, where no finished
    // tunnel exists yet.
    service->beforeReply = [&] {
        if (service->requests.back()["cmd"] == "ready")
            session->reload(configPath);  // still connecting
    };
    EXPECT_EQ(connectFailure(), "");
    EXPECT_EQ(session->currentState(), DesktopVpnState::connected);
    EXPECT_EQ(service->count("reload"), 0);
    // Besides sending no reload, the session must not fall back to a reconnect, which would show
    // as a second connect or a disconnect.
    EXPECT_EQ(service->count("connect"), 1);
    EXPECT_EQ(service->count("disconnect"), 0);
}

TEST_F(SessionTest, UnreadableConfigurationFailsTheConnect)
{
    // This file is never written. The helper functions read configPath at each call, so the change
    // reaches the connect below.
    configPath = dir.filePath(QStringLiteral("missing.yaml"));
    EXPECT_NE(connectFailure<std::runtime_error>().find("cannot read the tunnel configuration"), std::string::npos);
    // The file is read before the handshake, so not even "version" is sent.
    EXPECT_TRUE(service->requests.empty());
}

TEST_F(SessionTest, AtStartACoreOfThisAppsSessionIsTakenOverAndAnotherOnlyStopped)
{
    // The service runs the core of this app's last session: connected, its control reachable.
    service->answer("status", Json::parse(R"({"state": "connected", "sessionId": "win-1-1"})"));
    // The id passed in is the one this app remembers. It equals the id the service reports, so the
    // tunnel is taken over without a connect.
    const DesktopSessionStatus own = ostrel::testing::waitOrThrow(session->attach(QStringLiteral("win-1-1")));
    EXPECT_TRUE(own.connected());
    EXPECT_EQ(session->currentState(), DesktopVpnState::connected);
    // The session goes on under the old id, since the service matches later commands by it.
    EXPECT_EQ(session->sessionId(), QStringLiteral("win-1-1"));
    EXPECT_TRUE(session->control());
    EXPECT_TRUE(ostrel::testing::waitOrThrow(session->serviceStatus()).connected());
    run(session->disconnect());
    EXPECT_EQ(service->count("disconnect"), 1);

    // Another session's core: not this session's tunnel, but its disconnect stops it.
    service->answer("status", Json::parse(R"({"state": "connected", "sessionId": "someone-else"})"));
    // A new session stands for the app starting again. The service and its counts stay, so the
    // disconnect below is the second.
    startSession();
    const DesktopSessionStatus other = ostrel::testing::waitOrThrow(session->attach(QStringLiteral("win-1-1")));
    EXPECT_FALSE(other.ownSession);
    // The foreign core is running, but it must not be shown as this session's tunnel, so there is
    // no control object and no id either.
    EXPECT_EQ(session->currentState(), DesktopVpnState::disconnected);
    EXPECT_FALSE(session->control());
    EXPECT_TRUE(session->sessionId().isEmpty());
    run(session->disconnect());
    EXPECT_EQ(service->count("disconnect"), 2);
    // Only the tunnel the user was shown: one that started since is not stopped.
    EXPECT_EQ(service->requests.back()["params"]["sessionId"], "someone-else");

    // No core: nothing to stop.
    service->answer("status", Json::parse(R"({"state": "idle"})"));
    startSession();
    ostrel::testing::waitOrThrow(session->attach(QStringLiteral("win-1-1")));
    // Attach found an idle service and noted no tunnel to stop, so this disconnect sends nothing
    // and the count stays at 2.
    run(session->disconnect());
    EXPECT_EQ(service->count("disconnect"), 2);
}
