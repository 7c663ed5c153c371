/*
 * Drives SyncEngine through whole process lives: mostly with a fake engine program whose behaviour
 * FAKE_ENGINE_MODE selects, and once with the real engine behind its wrapper. A test builds host
 * and engine with make(), starts them on a home inside a temporary directory, and judges the
 * returned handle or the error, the configuration on disk and whether the host still runs a
 * process. The mode travels through the environment, so it has to be set before the start that
 * spawns the program. TearDown stops what a test left running.
 */
#include "desktop_binary.h"
#include "sync_engine.h"
#include "sync_test_support.h"
#include "syncthing_rest.h"

#include "platform_http_client.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ostrel::sync {
namespace {

using namespace std::chrono_literals;
using testing::waitOrThrow;
using ostrel::testing::waitUntil;

// A file that cannot be opened reads as an empty string, so the contains() checks on it fail
// instead of throwing.
QString configText(const QString &home)
{
    QFile file(home + QStringLiteral("/config.xml"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// An engine over a program, with a fresh home per test.
class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    void TearDown() override
    {
        // Tests that call no make() have no engine. Stopping without a handle covers tests that
        // end with a running process or never got a handle back.
        if (engine)
            waitOrThrow(engine->stop(std::nullopt));
        // The environment belongs to the whole test process, so a mode left set would reach later
        // tests.
        qunsetenv("FAKE_ENGINE_MODE");
    }

    SyncEngine &make(const QString &program, const char *mode = "ok", EngineHostTimings hostTimings = {},
                     SyncEngineTimings engineTimings = {})
    {
        qputenv("FAKE_ENGINE_MODE", mode);
        host = std::make_shared<ProcessEngineHost>(program, hostTimings);
        // A second make() in one test destroys the previous engine here, and references returned
        // earlier dangle. Its process should have ended by then, as it has in the tests that call
        // make() repeatedly.
        engine = std::make_unique<SyncEngine>(host, http, engineTimings);
        return *engine;
    }

    QString home() const { return dir.path() + QStringLiteral("/p2p"); }

    // Members are destroyed in reverse order, so the engine and the host go before the directory
    // that holds their home.
    QTemporaryDir dir;
    std::shared_ptr<api::HttpClient> http = std::make_shared<api::PlatformHttpClient>();
    std::shared_ptr<ProcessEngineHost> host;
    std::unique_ptr<SyncEngine> engine;
};

// Turns the outcome of a start into text, so that one equality check covers both type and message:
// an exception that is not an E comes back with "other error: " in front, and a start that
// succeeds as "no error". The E handler has to stand first, since std::exception would catch it
// too.
template <typename E>
std::string failureOf(QCoro::Task<EngineHandle> task)
{
    try {
        waitOrThrow(std::move(task));
    } catch (const E &e) {
        return e.what();
    } catch (const std::exception &e) {
        return std::string("other error: ") + e.what();
    }
    return "no error";
}

TEST(DesktopEngineBinaryTest, EnvironmentFirstAndTheWrapperBesideTheAppWhenEmpty)
{
    qputenv("OSTREL_SYNCTHING_BIN", "/opt/engine");
    EXPECT_EQ(DesktopEngineBinary::resolve().toStdString(), "/opt/engine");
    // A variable that is set but empty counts as no choice, and the program beside the application
    // is used.
    qputenv("OSTREL_SYNCTHING_BIN", "");
    EXPECT_EQ(DesktopEngineBinary::resolve(), QCoreApplication::applicationDirPath() + QStringLiteral("/syncthing"));
    qunsetenv("OSTREL_SYNCTHING_BIN");
}

TEST_F(EngineFixture, StartsWithTheTokenOnStderrRewritesTheConfigAndStopsOnRequest)
{
    auto &e = make(QStringLiteral(OSTREL_FAKE_ENGINE));
    const EngineHandle handle = waitOrThrow(e.start(home(), std::nullopt));
    EXPECT_EQ(handle.deviceId.toStdString(), "AAAAAAA-BBBBBBB-CCCCCCC-DDDDDDD-EEEEEEE-FFFFFFF-GGGGGGG-HHHHHHH");
    EXPECT_EQ(handle.apiKey.size(), 43);
    EXPECT_FALSE(handle.toString().contains(handle.apiKey));
    EXPECT_TRUE(handle.toString().endsWith(QStringLiteral("apiKey: <redacted>)")));
    // The key and port in the file must be those of the handle, or the caller would talk to the
    // engine with the wrong key or at the wrong address.
    const QString config = configText(home());
    EXPECT_TRUE(config.contains(QStringLiteral("<apikey>%1</apikey>").arg(handle.apiKey)));
    EXPECT_TRUE(config.contains(QStringLiteral("<address>127.0.0.1:%1</address>").arg(handle.port)));
    EXPECT_TRUE(host->isRunning());

    // A second start while it runs gives the same engine and leaves its configuration alone.
    const EngineHandle again = waitOrThrow(e.start(home(), std::nullopt));
    EXPECT_EQ(again, handle);
    // Another edit would show here, because it writes a new password hash even when the other
    // values stay the same.
    EXPECT_EQ(configText(home()), config);

    waitOrThrow(e.stop(handle));
    EXPECT_FALSE(host->isRunning());
}

TEST_F(EngineFixture, GenerateFailuresNameStderrAndStartNothing)
{
    struct Case {
        const char *mode;
        std::string message;
    };
    // The text after "failed: " is what the program wrote to stderr, line end included. In the
    // hang case nothing follows "timed out; ".
    const Case cases[] = {
        {"no-token", "syncthing generate failed: INFO: ready\n"},
        {"fail", "syncthing generate failed: cannot write key\n"},
        {"hang", "syncthing generate failed: timed out; "},
    };
    for (const auto &c : cases) {
        // Two seconds bound the hang case; the other two modes fail without waiting for the limit.
        auto &e = make(QStringLiteral(OSTREL_FAKE_ENGINE), c.mode, EngineHostTimings{.generateWithin = 2s});
        EXPECT_EQ(failureOf<EngineStateError>(e.start(home(), std::nullopt)), c.message) << c.mode;
        EXPECT_FALSE(host->isRunning()) << c.mode;
    }
}

TEST_F(EngineFixture, AMissingProgramFailsWithTheSpawnError)
{
    auto &e = make(dir.path() + QStringLiteral("/no-such-engine"));
    EXPECT_NE(failureOf<std::runtime_error>(e.start(home(), std::nullopt)).find("cannot run the engine"), std::string::npos);
    EXPECT_FALSE(host->isRunning());
}

TEST_F(EngineFixture, AnEngineThatNeverAcceptsTheKeyTimesOutAndIsEnded)
{
    // The process stays alive but refuses the key, so the start has to give up after two seconds
    // and also end the process it spawned.
    auto &e = make(QStringLiteral(OSTREL_FAKE_ENGINE), "forbidden", {}, SyncEngineTimings{.readyWithin = 2s});
    EXPECT_EQ(failureOf<EngineTimeoutError>(e.start(home(), std::nullopt)), "engine REST API did not come up");
    EXPECT_FALSE(host->isRunning());
}

// The engine ends at once when its API port is taken (by any program, between the pick of
// the port and the engine's bind): the start tries again on a new port, a few times at most.
TEST_F(EngineFixture, AnEngineThatEndsBeforeItAnswersIsStartedAgainOnAnotherPort)
{
    const QString log = dir.path() + QStringLiteral("/engine.log");
    qputenv("FAKE_ENGINE_LOG", log.toUtf8());
    // Counts the launches written to the log. A log that cannot be opened gives -1, which no
    // expected count matches.
    const auto serves = [&log] {
        QFile file(log);
        return file.open(QIODevice::ReadOnly) ? int(file.readAll().count("serve ")) : -1;
    };

    auto &taken = make(QStringLiteral(OSTREL_FAKE_ENGINE), "taken");
    const EngineHandle handle = waitOrThrow(taken.start(home(), std::nullopt));
    QFile mark(home() + QStringLiteral("/taken-port"));
    ASSERT_TRUE(mark.open(QIODevice::ReadOnly));
    EXPECT_NE(mark.readAll().toInt(), handle.port);
    EXPECT_TRUE(host->isRunning());
    // One launch lost its port and the second one answered, which makes two.
    EXPECT_EQ(serves(), 2);
    waitOrThrow(taken.stop(handle));

    // Without this the two launches above would be added to those of the next engine.
    QFile::remove(log);
    auto &gone = make(QStringLiteral(OSTREL_FAKE_ENGINE), "gone");
    EXPECT_EQ(failureOf<EngineTimeoutError>(gone.start(home(), std::nullopt)), "engine REST API did not come up");
    // Each launch ends before it answers, so the start gives up after the third and reports the
    // same error as a timeout.
    EXPECT_EQ(serves(), 3);
    EXPECT_FALSE(host->isRunning());
    // TearDown clears only the mode variable, so the log variable is cleared here.
    qunsetenv("FAKE_ENGINE_LOG");
}

TEST_F(EngineFixture, AnEngineIgnoringShutdownAndTermIsKilledAfterEightSeconds)
{
    auto &e = make(QStringLiteral(OSTREL_FAKE_ENGINE), "stubborn");
    const EngineHandle handle = waitOrThrow(e.start(home(), std::nullopt));
    QElapsedTimer clock;
    clock.start();
    waitOrThrow(e.stop(handle));
    // The clock starts before the stop request. The bound of 7900 ms leaves 100 ms of slack below
    // eight seconds.
    EXPECT_GE(clock.elapsed(), 7900);
    EXPECT_FALSE(host->isRunning());
}

TEST_F(EngineFixture, AnEngineThatExitsByItselfIsNoticedAndForgotten)
{
    auto &e = make(QStringLiteral(OSTREL_FAKE_ENGINE), "die");
    int exits = 0;
    // The callback goes in after make(), which creates the host, and before the start, so that an
    // early exit is not missed.
    host->setOnUnexpectedExit([&] { ++exits; });
    waitOrThrow(e.start(home(), std::nullopt));
    ASSERT_TRUE(waitUntil([&] { return exits == 1; }, 20000));
    EXPECT_FALSE(host->isRunning());

    // The next start spawns a new process.
    qputenv("FAKE_ENGINE_MODE", "ok");
    waitOrThrow(e.start(home(), std::nullopt));
    EXPECT_TRUE(host->isRunning());
}

// The wrapper in front of Debian's engine, with a real home.
TEST_F(EngineFixture, TheWrapperRunsTheRealEngineBehindItsKey)
{
    auto &e = make(QStringLiteral(OSTREL_SYNCTHING_WRAPPER));
    const EngineHandle handle = waitOrThrow(e.start(home(), std::nullopt));
    // Eight groups of seven characters and seven dashes: 56 + 7 = 63.
    EXPECT_EQ(handle.deviceId.size(), 63);
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/Sync")));

    const SyncthingRest rest(handle, http);
    EXPECT_EQ(QString::fromStdString(waitOrThrow(rest.status())["myID"].get<std::string>()), handle.deviceId);
    EXPECT_TRUE(waitOrThrow(rest.folders()).empty());  // no default folder

    // The GUI's page gives no cookie that opens the REST API without the key.
    api::HttpRequest page;
    page.url = handle.rest(QStringLiteral("/"));
    const auto answer = waitOrThrow(http->get(page.url));
    {
        // Sends back each cookie the page set, as a browser would. The part before the first
        // semicolon is the name and value; attributes such as Path are not returned to a server.
        // Header names are compared in lower case because HTTP ignores their case.
        api::HttpHeaders headers;
        for (const auto &[name, value] : answer.headers)
            if (name.toLower() == "set-cookie")
                headers.append({"Cookie", value.split(';').first()});
        const auto keyless = waitOrThrow(http->get(handle.rest(QStringLiteral("/rest/system/status")), headers));
        EXPECT_NE(keyless.status, 200);
    }

    // The identity stays from start to start.
    waitOrThrow(e.stop(handle));
    EXPECT_FALSE(host->isRunning());
    const EngineHandle next = waitOrThrow(e.start(home(), std::nullopt));
    EXPECT_EQ(next.deviceId, handle.deviceId);
    // The device id lives on in the home, but each start makes a new key, so a handle from before
    // a stop cannot be used after the next start.
    EXPECT_NE(next.apiKey, handle.apiKey);
    waitOrThrow(e.stop(next));
}

}  // namespace
}  // namespace ostrel::sync
