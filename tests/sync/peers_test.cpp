/*
 * Applies device rosters to a real engine and reads back the devices and folders that result.
 * PeerSync::apply handles the devices and TransferFolders::ensure the folders, both through a REST
 * client whose requests are counted. The steps build on one another: a first run creates, a second
 * must change nothing, a third repairs differences, and an empty roster cleans up. Engine, home
 * and peer ids are shared by the suite, so configuration left by one test is still there for the
 * next.
 */
#include "sync_engine.h"
#include "sync_test_support.h"
#include "syncthing_rest.h"
#include "transfer_folders.h"

#include "platform_http_client.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ostrel::sync {
namespace {

using testing::waitOrThrow;
using Json = nlohmann::json;

// Counts the requests by method, so a test sees that an unchanged roster sends no change.
class CountingClient : public api::HttpClient {
public:
    explicit CountingClient(std::shared_ptr<api::HttpClient> inner) : inner_(std::move(inner)) {}
    // Counts before forwarding, so a request that fails is counted too. Whatever is not a GET
    // counts as a change.
    QCoro::Task<std::unique_ptr<api::HttpResponse>> send(api::HttpRequest request) override
    {
        (request.method == "GET" ? gets : changes)++;
        return inner_->send(std::move(request));
    }
    int gets = 0;
    int changes = 0;

private:
    std::shared_ptr<api::HttpClient> inner_;
};

// One real engine behind the wrapper for the whole suite; devices are real generated ids,
// since the engine checks their check digits.
class PeersWithRealEngine : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        host = std::make_shared<ProcessEngineHost>(QStringLiteral(OSTREL_SYNCTHING_WRAPPER));
        engine = new SyncEngine(host, std::make_shared<api::PlatformHttpClient>());
        handle = new EngineHandle(waitOrThrow(engine->start(home(), std::nullopt)));
        // This second host only prepares two more homes, which gives valid device ids; no engine
        // is started on them here.
        ProcessEngineHost other(QStringLiteral(OSTREL_SYNCTHING_WRAPPER));
        for (int i = 0; i < 2; ++i)
            peers.append(waitOrThrow(other.prepare(dir->path() + QStringLiteral("/peer%1").arg(i))));
    }
    static void TearDownTestSuite()
    {
        // The stop needs both engine and handle, and the directory goes last because the engine's
        // home lies in it.
        waitOrThrow(engine->stop(*handle));
        delete handle;
        delete engine;
        host.reset();
        delete dir;
    }
    static QString home() { return dir->path() + QStringLiteral("/p2p"); }

    // Each test gets fresh counters over the shared engine. The client is declared before rest,
    // which is built from it.
    std::shared_ptr<CountingClient> counting = std::make_shared<CountingClient>(std::make_shared<api::PlatformHttpClient>());
    std::shared_ptr<const SyncthingRest> rest = std::make_shared<SyncthingRest>(*handle, counting);
    const RelaySettings relay{QStringLiteral("relay://127.0.0.1:22067"), QStringLiteral("RELAY"), QStringLiteral("t&k")};

    static inline QTemporaryDir *dir = nullptr;
    static inline std::shared_ptr<ProcessEngineHost> host;
    static inline SyncEngine *engine = nullptr;
    static inline EngineHandle *handle = nullptr;
    static inline QStringList peers;
};

TEST_F(PeersWithRealEngine, RosterBecomesDevicesAndFoldersAndASecondRunChangesNothing)
{
    // Of these four only the laptop is a usable remote device: the first is the engine itself, the
    // third is one character short in its last group, and the fourth tries to climb out of the
    // folder directory.
    const QList<PeerDevice> roster{{handle->deviceId, QStringLiteral("this one")},
                                   {peers[0], QStringLiteral("Laptop")},
                                   {QStringLiteral("AAAAAAA-BBBBBBB-CCCCCCC-DDDDDDD-EEEEEEE-FFFFFFF-GGGGGGG-HHHHHH"),
                                    QStringLiteral("bad id")},
                                   {QStringLiteral("../escape"), QStringLiteral("bad path")}};
    waitOrThrow(PeerSync::apply(rest, roster, relay));
    waitOrThrow(TransferFolders::ensure(rest, home(), roster, handle->deviceId));

    const Json devices = waitOrThrow(rest->devices());
    std::map<std::string, Json> byId;
    for (const auto &d : devices)
        byId[d["deviceID"]] = d;
    ASSERT_EQ(byId.size(), 2u);  // itself and the laptop
    const Json &laptop = byId.at(peers[0].toStdString());
    EXPECT_EQ(laptop["name"], "Laptop");
    // The relay address comes first, then "dynamic". The extra parentheses keep the macro from
    // splitting the braces at the comma.
    EXPECT_EQ(laptop["addresses"], (Json{relay.address().toStdString(), "dynamic"}));

    const Json folders = waitOrThrow(rest->folders());
    std::map<std::string, Json> folderById;
    for (const auto &f : folders)
        folderById[f["id"]] = f;
    const QString out = TransferFolders::outId(handle->deviceId, peers[0]);
    const QString in = TransferFolders::inId(handle->deviceId, peers[0]);
    ASSERT_EQ(folderById.size(), 2u);
    EXPECT_EQ(folderById.at(out.toStdString())["type"], "sendonly");
    EXPECT_EQ(folderById.at(in.toStdString())["type"], "sendreceive");
    EXPECT_EQ(folderById.at(in.toStdString())["ignoreDelete"], true);
    EXPECT_TRUE(QDir(TransferFolders::inDir(home(), peers[0])).exists());
    // The first seven characters of "../escape" are "../esca"; joined under out/ they would lead
    // to esca directly in the home.
    EXPECT_FALSE(QDir(home() + QStringLiteral("/out/../esca")).exists());

    // Unchanged: only the reads go out.
    counting->gets = counting->changes = 0;
    waitOrThrow(PeerSync::apply(rest, roster, relay));
    waitOrThrow(TransferFolders::ensure(rest, home(), roster, handle->deviceId));
    EXPECT_EQ(counting->changes, 0);
    // Both calls together read four times, and the writes depend on the comparison with what those
    // reads return.
    EXPECT_EQ(counting->gets, 4);

    // A renamed device and a folder pointed elsewhere are sent again; a foreign folder stays.
    Json moved = folderById.at(out.toStdString());
    moved["path"] = (dir->path() + QStringLiteral("/elsewhere")).toStdString();
    waitOrThrow(rest->putFolder(out, moved));
    waitOrThrow(rest->putFolder(QStringLiteral("mine"), Json{{"id", "mine"}, {"path", (dir->path() + "/mine").toStdString()}}));
    // The two folder writes above also went through the counting client, so the counter is cleared
    // after them.
    counting->changes = 0;
    const QList<PeerDevice> renamed{{peers[0], QStringLiteral("Work laptop")}, {peers[1], QStringLiteral("Phone")}};
    waitOrThrow(PeerSync::apply(rest, renamed, relay));
    waitOrThrow(TransferFolders::ensure(rest, home(), renamed, handle->deviceId));
    // That is 1 + 1 + 1 + 2. The laptop's incoming folder is unchanged and adds nothing, nor does
    // the engine's own device, which this roster leaves out.
    EXPECT_EQ(counting->changes, 5);  // the rename, the phone, the moved folder and the phone's two folders
    // If the laptop is not found this stays null, and the name check below fails instead of
    // throwing.
    Json laptopNow;
    for (const auto &d : waitOrThrow(rest->devices()))
        if (d["deviceID"] == peers[0].toStdString())
            laptopNow = d;
    EXPECT_EQ(laptopNow["name"], "Work laptop");

    // An empty roster drops every remote device and "bt-" folder; other folders stay.
    waitOrThrow(PeerSync::apply(rest, {}, relay));
    waitOrThrow(TransferFolders::ensure(rest, home(), {}, handle->deviceId));
    // The engine's own device survives although the empty roster does not name it.
    EXPECT_EQ(waitOrThrow(rest->devices()).size(), 1u);
    const Json left = waitOrThrow(rest->folders());
    // The fatal check guards left[0], since indexing a const JSON array past its end is undefined.
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]["id"], "mine");
}

}  // namespace
}  // namespace ostrel::sync
