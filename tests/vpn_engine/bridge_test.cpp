// The desktop bridge: outbounds by protocol kind, the WireGuard conf reader, name resolution,
// route decisions, and the staged configuration of a session over an in-process service.

#include "core/platform/in_memory_secure_store.h"
#include "fake_service.h"
#include "features/vpn/application/desktop_vpn_bridge.h"
#include "features/vpn/application/v2ray_engine.h"
#include "vpn_engine_doubles.h"

#include <async_test_support.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ostrel::vpn;
using ostrel::testing::FakeEngineClock;
using ostrel::testing::settleEvents;
using ostrel::testing::waitOrThrow;

namespace {

// Runs a share link through the same two steps a connect needs, parsing and then conversion. A
// FormatError from either step reaches the caller.
Json outboundOf(const QString &link)
{
    const ParsedVpnUri parsed = parseVpnUri(link);
    return DesktopVpnBridge::singboxOutboundFromProfile(parsed.kind, parsed.profile);
}

// A vmess link carries its settings as base64 of a JSON object, so the tests can write that object
// in the clear.
QString vmessLink(const char *json)
{
    return QStringLiteral("vmess://") + QString::fromLatin1(QByteArray(json).toBase64());
}

}  // namespace

// Whole objects are compared as dumped text, so the order of the members is checked along with
// their values.
TEST(SingboxOutbound, MembersByKind)
{
    // An empty "tls" leaves the tls member out. The link names neither a path nor a host for the
    // websocket, so these become "/" and the server's own address.
    const Json plainVmess = outboundOf(vmessLink(R"({"add":"h","port":443,"id":"u","net":"ws","tls":""})"));
    EXPECT_EQ(plainVmess.dump(), R"({"tag":"proxy","server":"h","server_port":443,"type":"vmess","uuid":"u","security":"auto",)"
                                 R"("transport":{"type":"ws","path":"/","headers":{"Host":"h"}}})");
    // For grpc the link's "path" becomes the service name, and with no server name given TLS uses
    // the address "h".
    const Json grpc = outboundOf(vmessLink(R"({"add":"h","port":443,"id":"u","net":"grpc","tls":"tls","path":"svc"})"));
    EXPECT_EQ(grpc["transport"].dump(), R"({"type":"grpc","service_name":"svc"})");
    EXPECT_EQ(grpc["tls"].dump(), R"({"enabled":true,"server_name":"h","utls":{"fingerprint":"chrome"}})");

    const Json reality = outboundOf(QStringLiteral("vless://u@h?security=reality&pbk=K&sid=S&flow=xtls-rprx-vision"));
    EXPECT_EQ(reality["flow"], "xtls-rprx-vision");
    EXPECT_EQ(reality["tls"]["reality"].dump(), R"({"enabled":true,"public_key":"K","short_id":"S"})");
    // A plain vless link still gets a tls member, but without a reality block; at() would throw if
    // tls itself were missing.
    EXPECT_FALSE(outboundOf(QStringLiteral("vless://u@h")).at("tls").contains("reality"));

    // The encoded space after the comma must not end up in the second address, and "mtu=x", not
    // being a number, falls back to 1280. The keepalive of 25 is a default as well, since the link
    // has none.
    const Json wg = outboundOf(QStringLiteral("wg://priv@1.2.3.4:51000?publickey=pub&address=10.0.0.2/32,%20fd00::2/128&mtu=x"));
    EXPECT_EQ(wg.dump(), R"({"tag":"proxy","server":"1.2.3.4","server_port":51000,"type":"wireguard",)"
                         R"("local_address":["10.0.0.2/32","fd00::2/128"],"private_key":"priv","peer_public_key":"pub",)"
                         R"("mtu":1280,"persistent_keepalive_interval":25})");

    // The part before "@" is base64 of "method:password" and has to be split into the two members.
    const Json ss = outboundOf(QStringLiteral("ss://") + QString::fromLatin1(QByteArray("aes-128-gcm:pw").toBase64()) + QStringLiteral("@h:8388"));
    EXPECT_EQ(ss["method"], "aes-128-gcm");
    EXPECT_EQ(ss["password"], "pw");
    // A try block instead of EXPECT_THROW because the message text is checked too; without an
    // exception, ADD_FAILURE makes the test fail.
    try {
        outboundOf(QStringLiteral("hy2://p@h"));
        ADD_FAILURE() << "Hysteria 2 was accepted";
    } catch (const FormatError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("desktop mihomo: unsupported kind VpnProtocolKind.hysteria2"));
    }
}

TEST(SingboxOutbound, TheKindsThisDesktopDials)
{
    EXPECT_TRUE(DesktopVpnBridge::dialsKind(VpnProtocolKind::vless));
    EXPECT_TRUE(DesktopVpnBridge::dialsKind(VpnProtocolKind::wireguard));
    EXPECT_FALSE(DesktopVpnBridge::dialsKind(VpnProtocolKind::hysteria2));
    EXPECT_FALSE(DesktopVpnBridge::dialsKind(VpnProtocolKind::ikev2));
    // The word form ignores case and surrounding spaces and knows "hy2" as a short form of
    // hysteria2. It turns down just the kinds that can't be dialled, so an empty or other word
    // passes here; a link of such a kind can still be refused at connect, as "trojan" is further
    // down.
    const std::pair<const char *, bool> words[] = {{"vless", true}, {"vmess", true}, {"ss", true}, {"wireguard", true},
                                                   {" Hysteria2", false}, {"hy2", false}, {"IKEv2", false},
                                                   {"trojan", true}, {"", true}};
    for (const auto &[word, dialled] : words)
        EXPECT_EQ(DesktopVpnBridge::dialsProtocolWord(QString::fromUtf8(word)), dialled) << word;
}

TEST(SingboxOutbound, WireGuardConfReader)
{
    // Covers the reader's rules in one text: Windows line ends, a section header, a comment and a
    // line with an empty key, none of which leave an entry. Spaces around "=" are dropped, the
    // last of two equal keys wins (1420 over 1400), and a value is split off at the first "=", so
    // "Key" holds "a=b".
    const auto conf = parseWireGuardConf(QStringLiteral("[Interface]\r\n# c\n=x\nMTU = 1400\nKey=a=b\nMTU=1420\n"));
    EXPECT_EQ(conf.value(QStringLiteral("MTU")), QStringLiteral("1420"));
    EXPECT_EQ(conf.value(QStringLiteral("Key")), QStringLiteral("a=b"));
    EXPECT_EQ(conf.size(), 2);
}

TEST(DesktopBridge, ResolvesNamesWithinItsLimit)
{
    QStringList lines;
    const auto writer = [&lines](const QString &line) { lines.append(line); };
    // An address needs no lookup, so the map is empty and the log line reports zero time.
    EXPECT_TRUE(waitOrThrow(DesktopVpnBridge::resolveServerHosts(QStringLiteral("127.0.0.1"), writer)).isEmpty());
    EXPECT_EQ(lines.last(), QStringLiteral("[desktop_vpn] server resolve source=ip count=0 ms=0"));
    EXPECT_TRUE(waitOrThrow(DesktopVpnBridge::resolveServerHosts(std::nullopt, writer)).isEmpty());
    const auto local = waitOrThrow(DesktopVpnBridge::resolveServerHosts(QStringLiteral("localhost"), writer));
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("[desktop_vpn] server resolve source="))) << lines.last().toStdString();
    // Whether "localhost" resolves depends on the machine, so the addresses are checked only if
    // there are some; the log line is expected either way.
    if (!local.isEmpty()) {
        EXPECT_TRUE(local.value(QStringLiteral("localhost")).contains(QStringLiteral("127.0.0.1")));
    }
    // The ".invalid" domain is reserved and never resolves. The log must show no addresses whether
    // the lookup fails at once or runs into the three-second limit.
    waitOrThrow(DesktopVpnBridge::resolveServerHosts(QStringLiteral("no-such-host.invalid"), writer, std::chrono::milliseconds(3000)));
    EXPECT_TRUE(lines.last().contains(QStringLiteral("count=0"))) << lines.last().toStdString();
}

TEST(DesktopBridge, RouteDecisionsFromConnections)
{
    // A fixed time passed in as "now", so that the start filled in for a connection without one
    // can be compared exactly.
    const QDateTime now = QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);
    const VpnRouteDecision direct = VpnRouteDecision::fromConnection(
        Json::parse(R"({"rule":" direct ","chains":["x",3],"metadata":{"host":" a.example ","destinationIP":"1.1.1.1"}})"), now);
    // The rule alone makes it direct, in spite of its spaces and lower case and although the chain
    // is "x". The number in "chains" is dropped, as only strings are kept.
    EXPECT_TRUE(direct.isDirect());
    EXPECT_EQ(direct.start, now);
    EXPECT_EQ(direct.host, QStringLiteral("a.example"));
    EXPECT_EQ(direct.chains, QStringList{QStringLiteral("x")});
    const VpnRouteDecision proxied = VpnRouteDecision::fromConnection(
        Json::parse(R"({"rule":"Match","chains":["PROXY"],"start":"2026-01-04T08:00:00.5Z","metadata":"none"})"), now);
    EXPECT_FALSE(proxied.isDirect());
    // The ".5" is a fraction of a second and must come out as 500 milliseconds, in UTC.
    EXPECT_EQ(proxied.start, QDateTime(QDate(2026, 1, 4), QTime(8, 0, 0, 500), Qt::UTC));
    // Metadata of the wrong type is tolerated above, but a rule that isn't a string is an error.
    EXPECT_THROW(VpnRouteDecision::fromConnection(Json::parse(R"({"rule":5})"), now), ostrel::api::JsonReadError);
}

// Runs the real bridge against a fake service and an in-memory secret store. The service's
// handlers record the configuration at the moment it is handed over, because the credentials are
// gone from disk by the time the bridge's call returns to the test.
class StagedBridgeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        // Qt takes its temporary folder from TMPDIR on Unix, so the bridge's directories and the
        // start-up cleanup stay inside this test's own folder. TearDown removes the variable
        // again.
        qputenv("TMPDIR", temp.path().toUtf8());
        service->behaveNormally();
        service->handlers["connect"] = [this](const Json &request) {
            // The field is called configYaml, but its text can be parsed as JSON, which the tests
            // rely on to look into it.
            staged = Json::parse(request["params"]["configYaml"].get<std::string>());
            // The handler looks up the member `bridge` when it is called, so after a test has
            // replaced the bridge it asks the new one for its path.
            stagedPath = bridge->configurationPath().value_or(QString());
            stagedPermissions = QFile::permissions(stagedPath);
            return ostrel::vpn::testing::okReply();
        };
        // A reload records the same things as a connect. Tests clear `staged` first, so that what
        // they find afterwards can only come from the reload.
        service->handlers["reload"] = [this](const Json &request) {
            staged = Json::parse(request["params"]["configYaml"].get<std::string>());
            stagedPath = bridge->configurationPath().value_or(QString());
            stagedPermissions = QFile::permissions(stagedPath);
            return ostrel::vpn::testing::okReply();
        };
        bridge = makeBridge();
    }
    void TearDown() override { qunsetenv("TMPDIR"); }

    // A bridge as the app makes one at start; each shares the service and the secure store.
    std::shared_ptr<DesktopVpnBridge> makeBridge()
    {
        // The factories keep `this`, so a bridge must not outlive the fixture.
        return DesktopVpnBridge::create({.sessionFactory = [this](OstrelVpnDesktop::LogFunction log,
                                                                  OstrelVpnDesktop::SpeedLimitsFunction limits) {
            // Each session gets its own transport around the one shared fake service, so a second
            // bridge meets the service in the state the first one left, as after a restart of the
            // app.
            return OstrelVpnDesktop::create(std::move(log), std::move(limits),
                                            std::make_unique<ostrel::vpn::testing::FakeServiceTransport>(service),
                                            std::make_shared<ostrel::vpn::testing::FakeClock>());
        },
                                         .resolveHosts = [this](std::optional<QString> host, VpnTunnelBridge::LogWriter log) {
                                             return lookUp(std::move(host), std::move(log));
                                         },
                                         .secrets = secrets});
    }
    // The name "slow.example" resolves only when the test opens `slowLookup`; others as in the app.
    QCoro::Task<QMap<QString, QStringList>> lookUp(std::optional<QString> host, VpnTunnelBridge::LogWriter log)
    {
        // An absent host also differs from the slow name and so takes the real path.
        if (host != QStringLiteral("slow.example"))
            co_return co_await DesktopVpnBridge::resolveServerHosts(std::move(host), std::move(log));
        // Counted before the wait, so a test can tell that the lookup is under way and act while
        // it hangs.
        ++slowLookups;
        co_await slowLookup->passed();
        co_return QMap<QString, QStringList>{};
    }
    // Whether the service runs a core after the commands it was sent.
    bool coreRuns() const
    {
        // The last connect or disconnect decides: connect then disconnect gives false, and so does
        // no command at all. Other commands such as reload or status change nothing.
        bool runs = false;
        for (const std::string &command : service->commands()) {
            if (command == "connect" || command == "disconnect")
                runs = command == "connect";
        }
        return runs;
    }
    // Whether any file under the temporary folder holds `text`.
    bool onDisk(const QByteArray &text) const
    {
        // Hidden files and subfolders are included, since otherwise the staged directory would not
        // be searched.
        QDirIterator files(temp.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text))
                return true;
        }
        return false;
    }

    QTemporaryDir temp;
    std::shared_ptr<ostrel::vpn::testing::FakeService> service = std::make_shared<ostrel::vpn::testing::FakeService>();
    std::shared_ptr<ostrel::platform::InMemorySecureStore> secrets = std::make_shared<ostrel::platform::InMemorySecureStore>();
    // Resetting it stands for the end of the app.
    std::shared_ptr<DesktopVpnBridge> bridge;
    // Must be open before "slow.example" resolves; a test that needs it closed again puts a new
    // gate here.
    std::unique_ptr<ostrel::testing::Gate> slowLookup = std::make_unique<ostrel::testing::Gate>();
    int slowLookups = 0;
    // The configuration from the latest connect or reload, parsed.
    Json staged;
    QString stagedPath;  // the staged file as the service was handed it
    QFileDevice::Permissions stagedPermissions;
};

TEST_F(StagedBridgeTest, StagesAPrivateConfigurationAndRemovesIt)
{
    // Before any connect, nothing is written or reloaded.
    waitOrThrow(bridge->setBlockedDomains({QStringLiteral("a.example")}));
    // A blocked list set before a connect has no running configuration to change, so no file may
    // appear.
    EXPECT_FALSE(bridge->configurationPath());
    EXPECT_TRUE(waitOrThrow(bridge->routeDecisions()).isEmpty());

    QStringList log;
    bridge->setLogWriter([&log](const QString &line) { log.append(line); });
    // The blocked list holds the server's own address, which must be left out, and one name in two
    // spellings.
    auto feed = waitOrThrow(bridge->connect(QStringLiteral("vless://u@127.0.0.1:443"),
                                            {QStringLiteral("127.0.0.1"), QStringLiteral("B.example"), QStringLiteral("b.example")},
                                            [] { return Json::object(); }));
    std::vector<DesktopVpnState> states;
    auto subscription = feed->listen([&states](DesktopVpnState s) { states.push_back(s); });
    // Lets the event loop run so that the feed can deliver its states to the listener.
    settleEvents();
    EXPECT_EQ(states.front(), DesktopVpnState::connected);
    EXPECT_TRUE(log.contains(QStringLiteral("[desktop_vpn] server resolve source=ip count=0 ms=0")));

    const QString directory = bridge->configurationDirectory().value_or(QString());
    EXPECT_TRUE(QFileInfo(directory).fileName().startsWith(QStringLiteral("ostrel-mihomo-")));
    // In Qt's permission bits 0x0070 is the group and 0x0007 is everybody else, so the mask covers
    // all but the owner and the current user.
    EXPECT_EQ(QFileInfo(directory).permissions() & 0x0077, 0);  // nobody else
    // Taken while the service held the path. Qt reports the owner and the current user separately,
    // and here they are the same, so both pairs of bits are expected; there is no execute bit.
    EXPECT_EQ(stagedPermissions,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    // A "hosts" entry would hold the looked-up addresses of a server name, and here nothing was
    // looked up.
    EXPECT_FALSE(staged.contains("hosts"));  // an IP server
    const std::string rules = staged["rules"].dump();
    EXPECT_EQ(rules.find("127.0.0.1,"), std::string::npos) << rules;  // the server itself is never blocked
    EXPECT_NE(rules.find("B.example"), std::string::npos) << rules;   // the comparison is exact

    waitOrThrow(bridge->disconnect());
    // The whole directory goes, not just the file in it.
    EXPECT_FALSE(QFileInfo::exists(directory));
    EXPECT_EQ(service->count("disconnect"), 1);
    waitOrThrow(bridge->disconnect());  // a second does nothing
    EXPECT_EQ(service->count("disconnect"), 1);
}

TEST_F(StagedBridgeTest, AFailedConnectLeavesNoConfigurationAndStartUpClearsStaleOnes)
{
    service->refuse("connect", "vpn.config.invalid", "bad config");
    EXPECT_THROW(waitOrThrow(bridge->connect(QStringLiteral("vless://u@127.0.0.1:443"), {}, {})), StateError);
    EXPECT_FALSE(bridge->configurationDirectory());
    // Looks at the folder itself, since a bridge that merely forgot its directory would pass the
    // check above.
    EXPECT_TRUE(QDir(temp.path()).entryList({QStringLiteral("ostrel-mihomo-*")}, QDir::Dirs).isEmpty());
    EXPECT_THROW(waitOrThrow(bridge->connect(QStringLiteral("trojan://x@h"), {}, {})), FormatError);

    // Start-up removes what former runs left, but not a directory a running session owns.
    service->behaveNormally();
    // This session stays up during the cleanup below, so its directory has the right prefix but
    // must survive.
    auto feed = waitOrThrow(bridge->connect(QStringLiteral("vless://u@127.0.0.1:443"), {}, {}));
    const QString live = QFileInfo(*bridge->configurationDirectory()).fileName();
    // The nested folder makes sure a stale directory is removed with its contents; "keep-me" lacks
    // the prefix and must stay.
    QDir(temp.path()).mkpath(QStringLiteral("ostrel-mihomo-old/inner"));
    QDir(temp.path()).mkpath(QStringLiteral("keep-me"));
    removeStaleTunnelDirectories();
    // entryList() sorts by name, so "keep-me" comes before the live directory.
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), (QStringList{QStringLiteral("keep-me"), live}));
    waitOrThrow(bridge->disconnect());
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{QStringLiteral("keep-me")});
}

// The server's credentials are on disk only while the service takes them: after a connect and
// after a reload, no file of the temporary folder holds the server's uuid.
TEST_F(StagedBridgeTest, TheServerCredentialsLeaveTheDiskOnceTheServiceHasThem)
{
    // Long and distinctive, so a search through the raw bytes of the files can't hit it by chance.
    const QString uuid = QStringLiteral("6f1c2a4e-0b7d-4c1e-9a55-00000000beef");
    auto feed = waitOrThrow(bridge->connect(QStringLiteral("vless://") + uuid + QStringLiteral("@127.0.0.1:443"), {},
                                            [] { return Json::object(); }));
    settleEvents();
    // Shows that the uuid really was in the configuration; without this the search of the disk
    // would also pass if it had never been written.
    EXPECT_TRUE(staged.dump().find(uuid.toStdString()) != std::string::npos);
    EXPECT_EQ(QFileInfo(stagedPath).fileName(), QStringLiteral("config.yaml"));
    EXPECT_FALSE(onDisk(uuid.toUtf8()));

    // Cleared so that the rules checked next must come from the reload.
    staged = Json();
    waitOrThrow(bridge->setBlockedDomains({QStringLiteral("a.example")}));
    EXPECT_NE(staged["rules"].dump().find("a.example"), std::string::npos) << staged.dump();
    EXPECT_FALSE(onDisk(uuid.toUtf8()));

    // An app that ends with the tunnel up leaves no folder of its own behind.
    const QString directory = bridge->configurationDirectory().value_or(QString());
    ASSERT_FALSE(directory.isEmpty());
    bridge.reset();
    EXPECT_FALSE(QFileInfo::exists(directory));
    // Ending the app removes the folder but sends no disconnect, so the tunnel goes on running for
    // the next start to take over.
    EXPECT_EQ(service->count("disconnect"), 0);
}

// After a restart the bridge that takes the running tunnel over applies a changed list of
// blocked destinations to it, with the server it was connected to.
TEST_F(StagedBridgeTest, ATunnelTakenOverAtStartTakesNewBlockedDestinations)
{
    auto feed = waitOrThrow(bridge->connect(QStringLiteral("vless://u@127.0.0.1:443"), {}, [] { return Json::object(); }));
    // Kept from the first bridge, because the next one has to be told which session belongs to
    // this app.
    const QString session = bridge->tunnelSessionId();
    ASSERT_FALSE(session.isEmpty());
    bridge.reset();

    // The service reports a running core with the saved session id; that match is what lets the
    // takeover below name this app as the owner.
    service->answer("status", Json{{"state", "connected"}, {"sessionId", session.toStdString()}});
    // The new bridge shares only the service and the secret store with the old one, so the server
    // it puts into the reloaded configuration has to come from the store.
    bridge = makeBridge();
    QStringList log;
    bridge->setLogWriter([&log](const QString &line) { log.append(line); });
    const RunningTunnel running = waitOrThrow(bridge->attachRunningTunnel(session));
    ASSERT_EQ(running.owner, RunningTunnel::Owner::thisApp);
    staged = Json();
    waitOrThrow(bridge->setBlockedDomains({QStringLiteral("b.example")}));
    EXPECT_EQ(service->count("reload"), 1);
    EXPECT_NE(staged["rules"].dump().find("b.example"), std::string::npos) << staged.dump();
    EXPECT_EQ(staged["proxies"][0]["server"], "127.0.0.1") << staged.dump();
    // The file staged for the reload must not stay on disk either.
    EXPECT_FALSE(onDisk("b.example"));

    // A disconnect forgets the server: a later takeover of some other core has none to use.
    waitOrThrow(bridge->disconnect());
    EXPECT_TRUE(secrets->values().isEmpty());
}

// A Cancel ends a connect at every step, for a fresh connect and for a switch: pressed while
// the server's name resolves nothing reaches the service; pressed while the service starts
// the core, the core is stopped again. Either way the engine ends idle.
TEST_F(StagedBridgeTest, ACancelEndsTheConnectAtEveryStep)
{
    // Works out the status from the requests received so far, the last connect or disconnect
    // deciding. What the engine reads back thus agrees with what it has sent, also after a Cancel.
    service->handlers["status"] = [this](const Json &) {
        Json status{{"state", "idle"}};
        for (const Json &request : service->requests) {
            if (request["cmd"] == "connect")
                status = Json{{"state", "connected"}, {"sessionId", request["params"]["sessionId"]}};
            else if (request["cmd"] == "disconnect")
                status = Json{{"state", "idle"}};
        }
        return ostrel::vpn::testing::okReply(status);
    };
    const QString slowLink = QStringLiteral("vless://u@slow.example:443");
    struct Case {
        const char *what;
        bool switching;
        bool duringLookup;  // else while the service answers `connect`
    };
    const Case cases[] = {
        {"fresh connect, during the name lookup", false, true},
        {"fresh connect, during the service's connect", false, false},
        {"switch, during the name lookup", true, true},
        {"switch, during the service's connect", true, false},
    };
    // The bridge is shared by all cases while the engine and clock are new for each, so every case
    // has to end disconnected or it would disturb the next.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto clock = std::make_shared<FakeEngineClock>();
        V2rayEngine engine(V2rayEngine::Dependencies{bridge, clock});
        service->requests.clear();
        slowLookup = std::make_unique<ostrel::testing::Gate>();
        slowLookups = 0;
        // A switch needs a running connection to leave, so one is made first and must be fully up.
        if (c.switching) {
            waitOrThrow(engine.connectByUri(QStringLiteral("vless://u@127.0.0.1:443"), QStringLiteral("Here")));
            ASSERT_TRUE(ostrel::testing::waitUntil([&] { return engine.snapshot().stage == EngineStage::connected; }));
        }
        // Requests up to here belong to the setup; in a switch they include a connect that must
        // not be counted later.
        const std::size_t before = service->requests.size();
        // Optional because the task is created in the middle of the connect, either inside the
        // service's callback or after the lookup has begun.
        std::optional<QCoro::Task<>> cancel;
        if (!c.duringLookup) {
            service->beforeReply = [&] {
                // Fires while the service is answering the connect under test. The check of
                // `cancel` keeps it to a single press, and the size check rules out requests from
                // the setup.
                if (!cancel && service->requests.back()["cmd"] == "connect" && service->requests.size() > before)
                    cancel.emplace(engine.disconnect(QStringLiteral("home_toggle")));
            };
        }
        const QString next = c.duringLookup ? slowLink : QStringLiteral("vless://u@127.0.0.2:443");
        // Not awaited yet: the Cancel has to arrive while this task is still running.
        QCoro::Task<> connecting = c.switching ? engine.switchServer(next, QStringLiteral("There"))
                                               : engine.connectByUri(next, QStringLiteral("There"));
        settleEvents();
        clock->advance(300);  // the switch's pause
        if (c.duringLookup) {
            ASSERT_TRUE(ostrel::testing::waitUntil([&] { return slowLookups == 1; }));
            // Pressed before the gate opens; the other way round the lookup could finish first and
            // the connect would go on to the service.
            cancel.emplace(engine.disconnect(QStringLiteral("home_toggle")));
            slowLookup->open();
        }
        waitOrThrow(std::move(connecting));
        // In the cases without a lookup this also proves that the connect reached the service, as
        // the callback would not have run otherwise.
        ASSERT_TRUE(cancel);
        waitOrThrow(std::move(*cancel));
        settleEvents();
        // The callback holds references to locals of this round, so it must be gone before the
        // next round begins.
        service->beforeReply = nullptr;

        EXPECT_EQ(engine.snapshot().stage, EngineStage::idle);
        EXPECT_FALSE(coreRuns()) << ::testing::PrintToString(service->commands());
        if (c.duringLookup) {
            const std::vector<std::string> commands = service->commands();
            // Skips the setup's commands, so a switch may have its first connect but not a second
            // one.
            EXPECT_EQ(std::count(commands.begin() + long(before), commands.end(), "connect"), 0);
        }
        // A cancelled connect must not leave its staged directory behind either.
        EXPECT_FALSE(bridge->configurationDirectory());
    }
}
