#include "drive_test_support.h"

#include "api/api_client_providers.h"
#include "core/platform/platform_providers.h"
#include "core/platform/quit_wait.h"
#include "features/drive/p2p/application/p2p_controller.h"
#include "features/drive/p2p/application/p2p_providers.h"

#include <devices_client.h>
#include <inbox.h>
#include <inbox_index.h>
#include <platform_http_client.h>
#include <syncthing_rest.h>
#include <xml_tree.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

namespace ostrel::drive::test {
namespace {

// Direct transfer with real engines: two controllers on one account, each with its own home
// and sink, meeting through a local relay.
class P2pEndToEndTest : public DriveBackendTest {
public:
    static void SetUpTestSuite()
    {
        DriveBackendTest::SetUpTestSuite();
        qputenv("OSTREL_SYNCTHING_BIN", OSTREL_SYNCTHING_WRAPPER);
        relayKeys = std::make_unique<QTemporaryDir>();
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const quint16 port = probe.serverPort();
        probe.close();
        relay = std::make_unique<QProcess>();
        relay->setProcessChannelMode(QProcess::MergedChannels);
        relay->start(QStringLiteral("strelaysrv"), {QStringLiteral("-listen"), QStringLiteral("127.0.0.1:%1").arg(port),
                                                    QStringLiteral("-pools"), QString(), QStringLiteral("-status-srv"),
                                                    QString(), QStringLiteral("-keys"), relayKeys->path()});
        QString output;
        const QRegularExpression uri(QStringLiteral("URI: relay://[^/]+/\\?id=([A-Z2-7-]{63})"));
        QRegularExpressionMatch found;
        for (int i = 0; i < 100 && !(found = uri.match(output)).hasMatch(); ++i) {
            relay->waitForReadyRead(100);
            output += QString::fromUtf8(relay->readAll());
        }
        if (found.hasMatch()) {
            relayUrl = QStringLiteral("relay://127.0.0.1:%1").arg(port);
            relayId = found.captured(1);
        }
    }
    static void TearDownTestSuite()
    {
        if (relay) {
            relay->kill();
            relay->waitForFinished(3000);
        }
        relay.reset();
        relayKeys.reset();
        DriveBackendTest::TearDownTestSuite();
    }

protected:
    struct Side {
        std::unique_ptr<QTemporaryDir> dir = std::make_unique<QTemporaryDir>();
        std::shared_ptr<auth::MagicLinkSession> session;
        std::unique_ptr<core::ProviderContainer> container;
        core::Subscription watch;

        QString home() const { return dir->filePath(QStringLiteral("p2p")); }
        QString sink() const { return dir->filePath(QStringLiteral("sink")); }
        std::shared_ptr<P2pController> controller() { return container->notifier(p2pControllerProvider); }
        P2pState state() { return container->read(p2pControllerProvider); }
    };

    void SetUp() override
    {
        DriveBackendTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_FALSE(relayId.isEmpty()) << "the relay did not start";
        const auto reply = backend->call("POST", QStringLiteral("/__control/drive/p2p"),
                                         QByteArray::fromStdString(nlohmann::json{
                                             {"relay", {{"url", relayUrl.toStdString()}, {"device_id", relayId.toStdString()}}}}
                                                                       .dump()),
                                         {{"Content-Type", "application/json"}});
        ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
        devices = std::make_shared<api::DevicesClient>(backend->baseUrl(), http, 20s);
    }

    std::unique_ptr<Side> side(const QString &email, const QString &home = {}, std::optional<P2pTimings> timings = {})
    {
        auto made = std::make_unique<Side>();
        const ostrel::testing::BackendSession login = backend->createSession(email);
        const QString homePath = home.isEmpty() ? made->home() : home;
        std::vector<core::Override> overrides{
            app::devicesClientProvider.overrideWithValue(devices),
            platform::secureStoreProvider.overrideWithValue(
                std::static_pointer_cast<platform::SecureStore>(std::make_shared<platform::InMemorySecureStore>())),
            p2pHomeProvider.overrideWithValue(homePath),
            p2pInboxSinkProvider.overrideWithValue(
                std::static_pointer_cast<sync::InboxSink>(std::make_shared<sync::DirectoryInboxSink>(made->sink()))),
        };
        if (timings)
            overrides.push_back(p2pTimingsProvider.overrideWithValue(*timings));
        made->container = makeContainer(
            api::MobileAuthBundle{api::MobileTokenPair{login.accessToken, login.refreshToken}, login.userId, email, std::nullopt},
            std::move(overrides));
        made->session = session;
        made->watch = made->container->listen(p2pControllerProvider, [](const P2pState &) {});
        return made;
    }

    static bool running(Side &s) { return s.state().status == P2pStatus::running; }
    static const P2pDeviceView *deviceOf(Side &s, const QString &code)
    {
        static P2pState held;
        held = s.state();
        for (const P2pDeviceView &device : held.devices) {
            if (device.code() == code)
                return &device;
        }
        return nullptr;
    }
    // Ends the engine serving `home` the hard way.
    static bool killEngineOf(const QString &home)
    {
        const QByteArray needle = ("--home=" + home).toUtf8();
        for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
            if (!cmdline.open(QIODevice::ReadOnly))
                continue;
            const QList<QByteArray> args = cmdline.readAll().split('\0');
            if (args.contains(needle) && args.contains("serve"))
                return ::kill(pid.toInt(), SIGKILL) == 0;
        }
        return false;
    }

    // While it lasts, engines start with their direct listeners and local announcements
    // removed from the configuration the app wrote.
    struct RelayOnlyEngines {
        RelayOnlyEngines()
        {
            qputenv("OSTREL_RELAY_ONLY_ENGINE", OSTREL_SYNCTHING_WRAPPER);
            qputenv("OSTREL_SYNCTHING_BIN", OSTREL_RELAY_ONLY_ENGINE_SCRIPT);
        }
        ~RelayOnlyEngines() { qputenv("OSTREL_SYNCTHING_BIN", OSTREL_SYNCTHING_WRAPPER); }
        RelayOnlyEngines(const RelayOnlyEngines &) = delete;
        RelayOnlyEngines &operator=(const RelayOnlyEngines &) = delete;
    };
    // The kind of the engine's connection to `deviceId` as its own connection list names it
    // ("relay-client", "tcp-server", ...), read with the REST key of its configuration.
    static QString connectionType(const QString &home, const QString &deviceId)
    {
        QFile config(home + QStringLiteral("/config.xml"));
        if (!config.open(QIODevice::ReadOnly))
            return QStringLiteral("<no config>");
        sync::XmlDocument doc = sync::XmlDocument::parse(config.readAll());
        sync::XmlNode &gui = doc.root().child(QStringLiteral("gui"));
        const QString address = gui.child(QStringLiteral("address")).innerText();
        const sync::EngineHandle handle{address.section(QLatin1Char(':'), -1).toInt(),
                                        gui.child(QStringLiteral("apikey")).innerText(), QString()};
        const sync::SyncthingRest rest(handle, std::make_shared<api::PlatformHttpClient>());
        const sync::SyncthingRest::Json connections = waitOrThrow(rest.connections());
        const auto found = connections.find(deviceId.toStdString());
        if (found == connections.end() || !found->is_object())
            return QStringLiteral("<not listed>");
        return QString::fromStdString(found->value("type", std::string("<no type>")));
    }

    std::shared_ptr<api::DevicesClient> devices;
    static inline std::unique_ptr<QProcess> relay;
    static inline std::unique_ptr<QTemporaryDir> relayKeys;
    static inline QString relayUrl;
    static inline QString relayId;
};

TEST_F(P2pEndToEndTest, TwoDevicesOfOneAccountSendAFileThroughTheRelay)
{
    // Only the relay joins the two: no direct listener, no local announcement.
    const RelayOnlyEngines relayOnly;
    const QString email = QStringLiteral("p2p.e2e.%1@example.com").arg(++accounts);
    auto a = side(email);
    auto b = side(email);
    ASSERT_TRUE(waitUntil([&] { return running(*a) && running(*b); }, 60000))
        << int(a->state().status) << " " << int(b->state().status);
    const QString codeA = *a->state().selfCode;
    const QString codeB = *b->state().selfCode;
    ASSERT_NE(codeA, codeB);
    // Each published itself after its first roster read: read it again to meet the other.
    waitOrThrow(a->controller()->refreshRoster());
    waitOrThrow(b->controller()->refreshRoster());
    ASSERT_TRUE(waitUntil([&] { return deviceOf(*a, codeB) && deviceOf(*b, codeA); }, 20000));
    ASSERT_TRUE(waitUntil([&] { return deviceOf(*a, codeB)->connected && deviceOf(*b, codeA)->connected; }, 90000))
        << "the engines did not connect";
    const QString idB = deviceOf(*a, codeB)->deviceId;
    const QString idA = deviceOf(*b, codeA)->deviceId;
    EXPECT_TRUE(connectionType(a->home(), idB).startsWith(QStringLiteral("relay-"))) << connectionType(a->home(), idB).toStdString();
    EXPECT_TRUE(connectionType(b->home(), idA).startsWith(QStringLiteral("relay-"))) << connectionType(b->home(), idA).toStdString();

    const QString file = a->dir->filePath(QStringLiteral("hello.txt"));
    QByteArray sent = "hello from A\n";
    for (int i = 0; i < 4096; ++i)
        sent += QByteArray::number(i * 7919) + ' ';
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(sent);
    }
    // Every state A publishes for B's row, in order: "Delivered" must come before the file goes.
    QList<QList<TransferState>> shown;
    const core::Subscription recording = a->container->listen(p2pControllerProvider, [&](const P2pState &state) {
        for (const P2pDeviceView &device : state.devices) {
            if (device.deviceId != idB)
                continue;
            QList<TransferState> states;
            for (const OutgoingFile &f : device.outgoing)
                states.append(f.state);
            if (shown.isEmpty() || shown.last() != states)
                shown.append(states);
        }
    });
    waitOrThrow(a->controller()->send(idB, {file}));
    ASSERT_TRUE(waitUntil([&] { return !b->state().inbox.isEmpty(); }, 90000)) << "nothing arrived";
    const InboxItem received = b->state().inbox.first();
    EXPECT_EQ(received.name, "hello.txt");
    EXPECT_EQ(received.from, codeA);
    EXPECT_TRUE(received.location.startsWith(b->sink()));
    {
        QFile arrived(received.location);
        ASSERT_TRUE(arrived.open(QIODevice::ReadOnly));
        EXPECT_EQ(arrived.readAll(), sent);
    }
    EXPECT_TRUE(QFile::exists(file));  // the sender's own file stays
    // Delivered, then cleaned up: the cleanup removes only what its tick showed delivered.
    ASSERT_TRUE(waitUntil(
        [&] {
            const P2pDeviceView *peer = deviceOf(*a, codeB);
            return peer && peer->outgoing.isEmpty() && !shown.isEmpty() && shown.last().isEmpty();
        },
        30000))
        << "A never cleaned the delivered file up";
    ASSERT_GE(shown.size(), 2);
    EXPECT_EQ(shown[shown.size() - 2], QList<TransferState>{TransferState::done}) << "A never showed the file delivered";

    // An engine that dies is noticed; "Try again" starts it again.
    ASSERT_TRUE(killEngineOf(a->home()));
    ASSERT_TRUE(waitUntil([&] { return a->state().status == P2pStatus::failed; }, 10000));
    waitOrThrow(a->controller()->start());
    EXPECT_EQ(a->state().status, P2pStatus::running);
    EXPECT_EQ(a->state().selfCode, codeA);  // the same identity
    // The engines end before their homes are removed.
    waitOrThrow(a->controller()->stopReceiving());
    waitOrThrow(b->controller()->stopReceiving());
}

// The controller's start paths against one real engine, without a peer.
TEST_F(P2pEndToEndTest, StartPathsDisabledFailedSignOutAndBack)
{
    // A roster that is off starts no engine.
    const QString offEmail = QStringLiteral("p2p.off.%1@example.com").arg(++accounts);
    backend->createSession(offEmail);
    backend->call("POST", QStringLiteral("/__control/drive/p2p"),
                  QByteArray::fromStdString(nlohmann::json{{"email", offEmail.toStdString()}, {"enabled", false}}.dump()),
                  {{"Content-Type", "application/json"}});
    auto off = side(offEmail);
    ASSERT_TRUE(waitUntil([&] { return off->state().status != P2pStatus::starting; }, 20000));
    EXPECT_EQ(off->state().status, P2pStatus::disabled);
    EXPECT_FALSE(QFile::exists(off->home() + QStringLiteral("/config.xml")));

    // A damaged list of confirmed devices fails the start, with one line naming only its kind.
    auto a = side(QStringLiteral("p2p.paths.%1@example.com").arg(++accounts));
    ASSERT_TRUE(waitUntil([&] { return running(*a); }, 60000));
    waitOrThrow(a->controller()->stopReceiving());
    {
        QFile confirmed(a->home() + QStringLiteral("/confirmed.json"));
        ASSERT_TRUE(confirmed.open(QIODevice::WriteOnly));
        confirmed.write("{\"not\": \"a list\"}");
    }
    static QStringList lines;
    lines.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &line) {
        lines.append(line);
    });
    waitOrThrow(a->controller()->start());
    qInstallMessageHandler(previous);
    EXPECT_EQ(a->state().status, P2pStatus::failed);
    EXPECT_TRUE(lines.contains(QStringLiteral("[drive-p2p] start failed: std::runtime_error"))) << lines.join('\n').toStdString();

    // Confirming writes the list again (through ".tmp"), and "Try again" runs.
    QFile::remove(a->home() + QStringLiteral("/confirmed.json"));
    waitOrThrow(a->controller()->start());
    ASSERT_EQ(a->state().status, P2pStatus::running);
    const QString office = QStringLiteral("I5XAH65-QG6U4UA-WRS4JD6-KSP3KWG-VST3FQP-DG7UAHB-LRRSUBR-QLX3PAB");
    EXPECT_TRUE(deviceOf(*a, office.left(7))->needsConfirm);
    waitOrThrow(a->controller()->confirmDevice(office));
    EXPECT_FALSE(deviceOf(*a, office.left(7))->needsConfirm);
    QFile confirmed(a->home() + QStringLiteral("/confirmed.json"));
    ASSERT_TRUE(confirmed.open(QIODevice::ReadOnly));
    EXPECT_EQ(confirmed.readAll(), QByteArray("[\"") + office.toLatin1() + "\"]");
    EXPECT_THROW(waitOrThrow(a->controller()->confirmDevice(QStringLiteral("../../etc"))), std::invalid_argument);
    // Nothing to send is nothing sent; a second start changes nothing.
    waitOrThrow(a->controller()->send(office, {}));
    const P2pState before = a->state();
    waitOrThrow(a->controller()->start());
    EXPECT_EQ(a->state().selfCode, before.selfCode);
    EXPECT_EQ(a->state().status, P2pStatus::running);

    // A token refresh of the same account is no account switch: the engine runs on untouched.
    const QString email = a->session->bundle()->email;
    const ostrel::testing::BackendSession refreshed = backend->createSession(email);
    ASSERT_EQ(refreshed.userId, a->session->userId());
    lines.clear();
    const QtMessageHandler kept = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &line) {
        lines.append(line);
    });
    waitOrThrow(a->session->signIn(
        api::MobileAuthBundle{api::MobileTokenPair{refreshed.accessToken, refreshed.refreshToken}, refreshed.userId, email, std::nullopt}));
    waitOrThrow(a->controller()->start());  // queued behind a switch, were there one
    waitOrThrow(a->controller()->confirmDevice(office));
    qInstallMessageHandler(kept);
    EXPECT_TRUE(lines.filter(QStringLiteral("[drive-p2p]")).isEmpty()) << lines.join('\n').toStdString();
    EXPECT_EQ(a->state().status, P2pStatus::running);
    EXPECT_EQ(a->state().selfCode, before.selfCode);

    // Sign-out stops the engine; signing in again starts afresh.
    waitOrThrow(a->session->signOut());
    ASSERT_TRUE(waitUntil([&] { return a->state().status == P2pStatus::stopped; }, 15000));
    const ostrel::testing::BackendSession again = backend->createSession(email);
    waitOrThrow(a->session->signIn(
        api::MobileAuthBundle{api::MobileTokenPair{again.accessToken, again.refreshToken}, again.userId, email, std::nullopt}));
    ASSERT_TRUE(waitUntil([&] { return running(*a); }, 60000));
    EXPECT_EQ(a->state().selfCode, before.selfCode);
    waitOrThrow(a->controller()->stopReceiving());
}

// The roster is asked for again on its timer (here every 200 ms instead of 600 s): a roster
// turned off meanwhile stops the engine.
TEST_F(P2pEndToEndTest, TheRosterTimerAppliesARosterTurnedOff)
{
    const QString email = QStringLiteral("p2p.roster.%1@example.com").arg(++accounts);
    auto a = side(email, {}, P2pTimings{.tick = 2s, .roster = 200ms});
    ASSERT_TRUE(waitUntil([&] { return running(*a) || a->state().status == P2pStatus::failed; }, 60000));
    ASSERT_EQ(a->state().status, P2pStatus::running);
    const auto reply = backend->call("POST", QStringLiteral("/__control/drive/p2p"),
                                     QByteArray::fromStdString(nlohmann::json{{"email", email.toStdString()}, {"enabled", false}}.dump()),
                                     {{"Content-Type", "application/json"}});
    ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
    EXPECT_TRUE(waitUntil([&] { return a->state().status == P2pStatus::disabled; }, 20000))
        << int(a->state().status);
}

// An inbox of thousands: its collect and read run in the thread pool and the list arrives
// whole, newest first. A removal runs there too; a quit waits for it, and one that lands after
// its controller's container went changes nothing but the index.
TEST_F(P2pEndToEndTest, AnInboxOfThousandsIsReadInTheThreadPool)
{
    constexpr int kFiles = 3000;
    const QString email = QStringLiteral("p2p.inbox.%1@example.com").arg(++accounts);
    auto a = side(email);
    // In place before the first tick: a damaged index over thousands of received files, and two
    // finished files from a peer.
    ASSERT_TRUE(QDir().mkpath(a->sink()));
    ASSERT_TRUE(QDir().mkpath(a->home() + QStringLiteral("/in/ABCDEFG")));
    const auto write = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    for (int i = 0; i < kFiles; ++i)
        ASSERT_TRUE(write(a->sink() + QStringLiteral("/received-%1.txt").arg(i), "x"));
    ASSERT_TRUE(write(a->home() + QStringLiteral("/inbox.json"), "not json"));
    ASSERT_TRUE(write(a->home() + QStringLiteral("/in/ABCDEFG/late.txt"), "late"));

    ASSERT_TRUE(waitUntil([&] { return running(*a) && a->state().inbox.size() == kFiles + 1; }, 60000))
        << int(a->state().status) << " " << a->state().inbox.size();
    const std::shared_ptr<sync::InboxMover> mover = a->controller()->inboxMover();
    ASSERT_TRUE(mover);
    EXPECT_NE(mover->lastReadOn(), nullptr);
    EXPECT_NE(mover->lastReadOn(), QThread::currentThread());
    const QList<InboxItem> shown = a->state().inbox;
    EXPECT_EQ(shown.first().name, "late.txt");
    EXPECT_EQ(shown.first().from, "ABCDEFG");

    // A removal holds the quit until the index is written and the list is swapped in.
    auto removing = a->controller()->removeInboxItem(shown.first());
    EXPECT_GE(platform::QuitWait::instance().held(), 1);
    EXPECT_TRUE(platform::QuitWait::instance().drain(10s));
    ASSERT_EQ(a->state().inbox.size(), kFiles);
    EXPECT_EQ(a->state().inbox.first(), shown[1]);
    EXPECT_FALSE(QFile::exists(shown.first().location));
    EXPECT_EQ(mover->items().size(), kFiles);

    // Stopped, and the container gone while a removal is on its way: the index is written whole.
    waitOrThrow(a->controller()->stopReceiving());
    auto late = a->controller()->removeInboxItem(shown[1]);
    a->watch = {};
    a->container.reset();
    EXPECT_TRUE(platform::QuitWait::instance().drain(10s));
    QFile index(a->home() + QStringLiteral("/inbox.json"));
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    const std::optional<QList<InboxItem>> written = sync::readInboxIndex(index.readAll());
    ASSERT_TRUE(written);
    EXPECT_EQ(written->size(), kFiles - 1);
    EXPECT_FALSE(QFile::exists(a->home() + QStringLiteral("/inbox.json.tmp")));
}

TEST_F(P2pEndToEndTest, ATakenIdentityIsReplacedAndAnotherAccountWipesTheHome)
{
    const QString email = QStringLiteral("p2p.e2e.%1@example.com").arg(++accounts);
    auto a = side(email);
    ASSERT_TRUE(waitUntil([&] { return running(*a) || a->state().status == P2pStatus::failed; }, 60000));
    ASSERT_EQ(a->state().status, P2pStatus::running);
    const QString home = a->home();
    const QString first = *a->state().selfCode;
    waitOrThrow(a->controller()->stopReceiving());
    EXPECT_EQ(a->state().status, P2pStatus::stopped);

    // The back end says the engine id is another account's: a new identity is made and published.
    backend->addFault({{"path", "/api/me/drive/p2p/device"}, {"method", "PUT"}, {"mode", "status"}, {"status", 409},
                       {"body", R"({"ok":false,"error":{"code":"drive.p2p.device_taken","message":"taken"}})"}, {"times", 1}});
    waitOrThrow(a->controller()->start());
    ASSERT_EQ(a->state().status, P2pStatus::running);
    const QString second = *a->state().selfCode;
    EXPECT_NE(second, first);
    waitOrThrow(a->controller()->stopReceiving());
    a.reset();

    // Another account on the same computer: the home is another's, so it starts afresh.
    auto other = side(QStringLiteral("p2p.other.%1@example.com").arg(++accounts), home);
    ASSERT_TRUE(waitUntil([&] { return running(*other) || other->state().status == P2pStatus::failed; }, 60000));
    ASSERT_EQ(other->state().status, P2pStatus::running);
    EXPECT_NE(*other->state().selfCode, second);
    QFile owner(home + QStringLiteral("/owner"));
    ASSERT_TRUE(owner.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(owner.readAll()), p2pAccountKey(other->session->userId()).value_or(QString()));
    waitOrThrow(other->controller()->stopReceiving());
}

}  // namespace
}  // namespace ostrel::drive::test
