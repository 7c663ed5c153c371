/*
 * Tests both directions of a file transfer against real temporary folders. On the way out, Sender
 * copies picked files into an out folder named after the peer, asks the engine to scan it, reads
 * each staged file's delivery from the engine's file records and removes what was delivered;
 * RecordedEngine supplies those records. On the way in, InboxMover takes finished files from
 * per-sender folders, stores them through a sink under free names and lists them in a JSON index.
 * The inbox tests need no engine, since the disk and the index are the only state they share.
 */
#include "inbox.h"
#include "inbox_index.h"
#include "sender.h"
#include "sync_test_support.h"
#include "transfer_folders.h"

#include "platform_http_client.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ostrel::sync {
namespace {

using testing::RecordedEngine;
using testing::waitOrThrow;

// Eight groups of seven characters, the shape isEngineDeviceId accepts. Folder ids and folder
// names carry just the first group, here OWNOWNO and PEERPEE.
const QString kOwn = QStringLiteral("OWNOWNO-AAAAAAA-BBBBBBB-CCCCCCC-DDDDDDD-EEEEEEE-FFFFFFF-GGGGGGG");
const QString kPeer = QStringLiteral("PEERPEE-AAAAAAA-BBBBBBB-CCCCCCC-DDDDDDD-EEEEEEE-FFFFFFF-GGGGGGG");

// Replaces an existing file. A failed open ends only this helper, as ASSERT returns from the
// function it stands in, so the calling test goes on. The file is closed on return, so sizes and
// contents read afterwards are complete.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

TEST(TransferNamesTest, FreeNamesSafeNamesAndDeviceIds)
{
    QTemporaryDir dir;
    for (const char *taken : {"report.pdf", ".profile", "archive.tar.gz", "plain", "report (1).pdf"})
        writeFile(dir.filePath(QString::fromLatin1(taken)), "x");
    // The counter goes before the last suffix and rises until the name is free: with report.pdf
    // and report (1).pdf both taken, the result is report (2).pdf. A name that is free comes back
    // unchanged.
    const std::pair<const char *, const char *> free[] = {
        {"new.txt", "new.txt"},
        {"report.pdf", "report (2).pdf"},  // (1) is taken too
        {".profile", ".profile (1)"},      // a leading dot is no extension
        {"archive.tar.gz", "archive.tar (1).gz"},
        {"plain", "plain (1)"},
    };
    for (const auto &[name, expected] : free)
        EXPECT_EQ(freeName(dir.path(), QString::fromLatin1(name)).toStdString(), expected) << name;

    // What follows the last slash of either kind is kept, control characters are dropped and outer
    // blanks trimmed, so "  a\x07name.txt " gives aname.txt. No name results when nothing usable
    // is left, or when the name is one the engine keeps for its own marker and partial files. A
    // leading dot alone is no reason to refuse.
    const std::pair<QString, std::optional<QString>> safe[] = {
        {QStringLiteral("dir/sub\\photo.jpg"), QStringLiteral("photo.jpg")},
        {QStringLiteral("../.."), std::nullopt},
        {QStringLiteral(" \t\x01\x1f "), std::nullopt},
        {QStringLiteral("  a\x07name.txt "), QStringLiteral("aname.txt")},
        {QStringLiteral(".stfolder"), std::nullopt},
        {QStringLiteral(".syncthing.a.txt.tmp"), std::nullopt},
        {QStringLiteral("~syncthing~a.txt.tmp"), std::nullopt},
        {QStringLiteral(".hidden"), QStringLiteral(".hidden")},
    };
    for (const auto &[raw, expected] : safe)
        EXPECT_EQ(InboxMover::safeName(raw), expected) << raw.toStdString();

    EXPECT_TRUE(isEngineDeviceId(kPeer));
    // Refused in turn for being empty, for lower case letters, for the digit 1, for being a path
    // and for having seven groups instead of eight.
    for (const char *bad : {"", "peerpee-AAAAAAA-BBBBBBB-CCCCCCC-DDDDDDD-EEEEEEE-FFFFFFF-GGGGGGG",
                            "PEERPEE-AAAAAAA-BBBBBBB-CCCCCCC-DDDDDDD-EEEEEEE-FFFFFFF-GGGGGG1", "../../etc",
                            "PEERPEE-AAAAAAA-BBBBBBB-CCCCCCC-DDDDDDD-EEEEEEE-FFFFFFF"})
        EXPECT_FALSE(isEngineDeviceId(QString::fromLatin1(bad))) << bad;
    // The id reads sender first, receiver second. The incoming id on this device is therefore the
    // same string the peer gets as its outgoing id, which is how both ends name one folder.
    EXPECT_EQ(TransferFolders::outId(kOwn, kPeer).toStdString(), "bt-OWNOWNO-PEERPEE");
    EXPECT_EQ(TransferFolders::inId(kOwn, kPeer).toStdString(), "bt-PEERPEE-OWNOWNO");
}

// Gives each test a fresh home, a folder of picked files and an engine with no replies. The order
// of the fields matters: rest takes engine.port when it is built, and sender takes rest and the
// path of home, so those must be declared before it.
class SenderTest : public ::testing::Test {
protected:
    // Port 0 means the server could not listen, and every request after that would fail for the
    // wrong reason.
    void SetUp() override { ASSERT_GT(engine.port, 0); }
    QString out() const { return home.path() + QStringLiteral("/out/PEERPEE"); }
    // The call under which Sender asks for the record of one staged file. The name goes in as it
    // is, so a test name needing percent-encoding would not match the logged target.
    QString file(const char *name) const
    {
        return QStringLiteral("/rest/db/file?folder=bt-OWNOWNO-PEERPEE&file=") + QString::fromLatin1(name);
    }

    QTemporaryDir home;
    QTemporaryDir picked;
    RecordedEngine engine;
    std::shared_ptr<const SyncthingRest> rest = std::make_shared<SyncthingRest>(
        EngineHandle{engine.port, QStringLiteral("K"), kOwn}, std::make_shared<api::PlatformHttpClient>());
    Sender sender{rest, home.path(), kOwn};
};

TEST_F(SenderTest, StagesCopiesUnderFreeNamesAndAsksForOneScan)
{
    writeFile(picked.filePath(QStringLiteral("a/same.txt")), "first");
    writeFile(picked.filePath(QStringLiteral("b/same.txt")), "second!");
    // Without this reply the scan would be answered with 404.
    engine.answer("POST /rest/db/scan?folder=bt-OWNOWNO-PEERPEE", 200, "");
    const QStringList names = waitOrThrow(
        sender.send({picked.filePath(QStringLiteral("a/same.txt")), picked.filePath(QStringLiteral("b/same.txt"))}, kPeer)).names;
    // Names come back in the order of the picked files. The second same.txt meets the copy staged
    // just before it and gets a number.
    EXPECT_EQ(names, (QStringList{QStringLiteral("same.txt"), QStringLiteral("same (1).txt")}));
    EXPECT_TRUE(QFile::exists(picked.filePath(QStringLiteral("a/same.txt"))));  // never moved
    // "second!" has seven bytes and "first" has five, so the size shows which file got the
    // numbered name.
    EXPECT_EQ(QFileInfo(out() + QStringLiteral("/same (1).txt")).size(), 7);
    // Two files but one request: the scan is asked for once per send, not once per file.
    ASSERT_EQ(engine.seen.size(), 1u);

    // A device id of another shape never becomes a path.
    EXPECT_THROW(waitOrThrow(sender.send({picked.filePath(QStringLiteral("a/same.txt"))}, QStringLiteral("../x"))),
                 std::invalid_argument);
    EXPECT_FALSE(QFile::exists(home.path() + QStringLiteral("/out/x")));
}

// Dropped items that are no regular files are skipped and counted: a pipe would block the copy
// until someone writes to it, a folder would fail the rest of the send.
TEST_F(SenderTest, StagesRegularFilesOnlyAndCountsTheRest)
{
    const QString pipe = picked.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // Should anything open the pipe for reading, this writer lets it go on (and end) at once.
    std::atomic<bool> done{false};
    std::thread unblock([&] {
        while (!done) {
            // With O_NONBLOCK, opening a pipe for writing fails at once while nobody reads it, so
            // this loop cannot hang itself. Once there is a reader the open succeeds, and the
            // close gives that reader its end of file.
            const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    ASSERT_TRUE(QDir(picked.path()).mkdir(QStringLiteral("folder")));
    writeFile(picked.filePath(QStringLiteral("file.txt")), "payload");
    ASSERT_TRUE(QFile::link(picked.filePath(QStringLiteral("file.txt")), picked.filePath(QStringLiteral("link.txt"))));
    engine.answer("POST /rest/db/scan?folder=bt-OWNOWNO-PEERPEE", 200, "");

    StagedSend sent;
    // An exception leaving the test here would destroy a thread that is still joinable, which ends
    // the whole program. It is turned into a failure so that the join below is reached.
    try {
        sent = waitOrThrow(sender.send({pipe, picked.filePath(QStringLiteral("folder")), picked.filePath(QStringLiteral("link.txt")),
                                        picked.filePath(QStringLiteral("file.txt"))},
                                       kPeer));
    } catch (const std::exception &e) {
        ADD_FAILURE() << "the send failed: " << e.what();
    }
    // Must come before the join, as the thread loops until it sees this flag.
    done = true;
    unblock.join();
    EXPECT_EQ(sent.names, QStringList{QStringLiteral("file.txt")});
    // The pipe, the folder and the link. The link counts as skipped although it points to a
    // regular file, and that file is still sent under its own name.
    EXPECT_EQ(sent.skipped, 3);
    // Hidden entries are listed too, so a leftover partial copy with a leading dot would show up
    // here.
    EXPECT_EQ(QDir(out()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{QStringLiteral("file.txt")});
    QFile copy(out() + QStringLiteral("/file.txt"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), "payload");
    EXPECT_EQ(engine.seen.size(), 1u);
}

TEST_F(SenderTest, StatusReadsDeliveryAndCleanupRemovesDeliveredFiles)
{
    writeFile(out() + QStringLiteral("/held.txt"), "12345");
    writeFile(out() + QStringLiteral("/moved.txt"), "1");
    writeFile(out() + QStringLiteral("/new.txt"), "1");
    // A partial file of the engine: status must not list it and cleanup must leave it in place.
    writeFile(out() + QStringLiteral("/.syncthing.part.tmp"), "1");
    // Neither a link nor a folder is a staged file.
    ASSERT_TRUE(QFile::link(out() + QStringLiteral("/new.txt"), out() + QStringLiteral("/link.txt")));
    ASSERT_TRUE(QDir().mkpath(out() + QStringLiteral("/folder")));
    // First way to be delivered: the record names the peer's full device id among the devices that
    // have the file.
    engine.answer("GET " + file("held.txt"), 200, QByteArray(R"({"availability":[{"id":")") + kPeer.toLatin1() + R"("}]})");
    // Second way: the peer took the file out of its folder, so the newest version is a deletion
    // made by the peer, named here by the first group of its id.
    engine.answer("GET " + file("moved.txt"), 200, R"({"global":{"deleted":true,"modifiedBy":"PEERPEE"}})");
    // new.txt: 404, not indexed yet.
    engine.answer("POST /rest/db/scan?folder=bt-OWNOWNO-PEERPEE", 200, "");

    // The flag tells whether the peer is connected. It changes only how an undelivered file reads:
    // new.txt is waitingForDevice with false and transferring with true, while the delivered ones
    // stay done.
    auto offline = waitOrThrow(sender.status(kPeer, false));
    // Sorted by name so that the comparison does not rest on the order in which status lists
    // files.
    std::sort(offline.begin(), offline.end(), [](const auto &a, const auto &b) { return a.name < b.name; });
    EXPECT_EQ(offline, (QList<OutgoingFile>{{QStringLiteral("held.txt"), 5, TransferState::done},
                                            {QStringLiteral("moved.txt"), 1, TransferState::done},
                                            {QStringLiteral("new.txt"), 1, TransferState::waitingForDevice}}));
    const auto online = waitOrThrow(sender.status(kPeer, true));
    EXPECT_EQ(std::count_if(online.begin(), online.end(),
                            [](const auto &f) { return f.state == TransferState::transferring; }),
              1);

    // Without a status handed in, cleanup finds the delivered files itself: held.txt and
    // moved.txt, hence 2.
    EXPECT_EQ(waitOrThrow(sender.cleanup(kPeer)), 2);
    // The link to new.txt passes the Files filter, so its presence shows that cleanup did not
    // touch it.
    EXPECT_EQ(QDir(out()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral(".syncthing.part.tmp"), QStringLiteral("link.txt"), QStringLiteral("new.txt")}));
    // The scan comes last, after the delivered files are gone, so the engine sees the folder as
    // cleanup left it.
    EXPECT_EQ(engine.seen.back().pathAndQuery.toStdString(), "/rest/db/scan?folder=bt-OWNOWNO-PEERPEE");

    // An engine failure other than 404 reaches the caller.
    engine.answer("GET " + file("new.txt"), 500, "boom");
    EXPECT_THROW(waitOrThrow(sender.status(kPeer, true)), SyncthingRestException);
}

// The engine's file records are read member by member: one of another kind than the reader
// expects means not delivered, and the status of the other files is still reported.
TEST_F(SenderTest, FileRecordsWithMembersOfOtherKindsReadAsNotDelivered)
{
    // In turn: ids that are a number or null and an entry that is a bare string; a deleted flag
    // that is text; a modifiedBy that is a list; and an object and a list in each other's place.
    const char *records[] = {
        R"({"availability":[{"id":7},{"id":null},"x"]})",
        R"({"global":{"deleted":"yes","modifiedBy":"PEERPEE"}})",
        R"({"global":{"deleted":true,"modifiedBy":["PEERPEE"]}})",
        R"({"availability":{"id":"x"},"global":[true]})",
    };
    for (const char *record : records) {
        writeFile(out() + QStringLiteral("/odd.txt"), "1");
        engine.answer("GET " + file("odd.txt"), 200, record);
        // EXPECT_NO_THROW lets the test go on after an exception. The optional then stays empty
        // and the comparison is left out, while the other records are still tried.
        std::optional<QList<OutgoingFile>> status;
        EXPECT_NO_THROW(status = waitOrThrow(sender.status(kPeer, true))) << record;
        if (status) {
            EXPECT_EQ(*status, (QList<OutgoingFile>{{QStringLiteral("odd.txt"), 1, TransferState::transferring}})) << record;
        }
    }
}

// The tick's cleanup takes the delivered set of the status it just read: a delivery the engine
// reports in between waits for the next status, so it is always shown before the file goes.
TEST_F(SenderTest, CleanupAfterStatusRemovesOnlyWhatTheStatusShowedDelivered)
{
    // No record is set for late.txt yet, so the first status gets 404 for it and shows it as not
    // delivered.
    writeFile(out() + QStringLiteral("/late.txt"), "1");
    writeFile(out() + QStringLiteral("/early.txt"), "1");
    engine.answer("GET " + file("early.txt"), 200, R"({"global":{"deleted":true,"modifiedBy":"PEERPEE"}})");
    engine.answer("POST /rest/db/scan?folder=bt-OWNOWNO-PEERPEE", 200, "");

    const auto first = waitOrThrow(sender.status(kPeer, true));
    // Now the engine would report late.txt as delivered too, but cleanup is given the older list,
    // removes early.txt alone and returns 1.
    engine.answer("GET " + file("late.txt"), 200, R"({"global":{"deleted":true,"modifiedBy":"PEERPEE"}})");
    const std::size_t asked = engine.seen.size();
    EXPECT_EQ(waitOrThrow(sender.cleanup(kPeer, first)), 1);
    EXPECT_EQ(QDir(out()).entryList(QDir::Files), QStringList{QStringLiteral("late.txt")});
    ASSERT_EQ(engine.seen.size(), asked + 1);  // the rescan only, no file queries
    EXPECT_EQ(engine.seen.back().method, "POST");

    const auto second = waitOrThrow(sender.status(kPeer, true));
    EXPECT_EQ(second, (QList<OutgoingFile>{{QStringLiteral("late.txt"), 1, TransferState::done}}));
    EXPECT_EQ(waitOrThrow(sender.cleanup(kPeer, second)), 1);
    EXPECT_TRUE(QDir(out()).entryList(QDir::Files).isEmpty());

    // Nothing shown delivered: nothing removed and no rescan; another id shape never becomes a path.
    writeFile(out() + QStringLiteral("/kept.txt"), "1");
    const std::size_t before = engine.seen.size();
    EXPECT_EQ(waitOrThrow(sender.cleanup(kPeer, {{QStringLiteral("kept.txt"), 1, TransferState::transferring}})), 0);
    // With no file removed there is nothing for the engine to rescan, so no request goes out.
    EXPECT_EQ(engine.seen.size(), before);
    // Thrown for an empty list as well, so the id is checked even when there is nothing to remove.
    EXPECT_THROW(waitOrThrow(sender.cleanup(QStringLiteral("../x"), {})), std::invalid_argument);
}

// Arriving files lie in in/, in one folder per sender named by the first group of its id. The test
// keeps its own pointer to the sink to learn where collected files end up; mover is built last
// because it takes both home and sink.
class InboxTest : public ::testing::Test {
protected:
    QString in(const char *name) const { return home.path() + QStringLiteral("/in/PEERPEE/") + QString::fromLatin1(name); }
    QString index() const { return home.path() + QStringLiteral("/inbox.json"); }

    QTemporaryDir home;
    QTemporaryDir downloads;
    std::shared_ptr<DirectoryInboxSink> sink = std::make_shared<DirectoryInboxSink>(downloads.path() + "/Ostrel");
    InboxMover mover{home.path(), sink};
};

TEST_F(InboxTest, CollectsFinishedFilesUnderFreeNamesAndKeepsTheIndex)
{
    EXPECT_TRUE(mover.collect().isEmpty());  // no incoming root yet
    writeFile(in("photo.jpg"), "jpeg");
    writeFile(in(".syncthing.big.iso.tmp"), "partial");
    // A name of blanks and a control character has no usable form, so the file is neither
    // collected nor deleted.
    writeFile(in(" \x01 "), "control only");
    // Takes the name beforehand, so the collected photo must be stored as photo (1).jpg while its
    // item keeps the name photo.jpg.
    writeFile(sink->directory() + QStringLiteral("/photo.jpg"), "older");

    const auto collected = mover.collect();
    ASSERT_EQ(collected.size(), 1);
    EXPECT_EQ(collected[0].name.toStdString(), "photo.jpg");
    EXPECT_EQ(collected[0].from.toStdString(), "PEERPEE");
    EXPECT_EQ(collected[0].size, 4);
    EXPECT_EQ(collected[0].location, sink->directory() + QStringLiteral("/photo (1).jpg"));
    EXPECT_FALSE(QFile::exists(in("photo.jpg")));
    EXPECT_TRUE(QFile::exists(in(".syncthing.big.iso.tmp")));
    EXPECT_TRUE(QFile::exists(in(" \x01 ")));
    // No half-written index may be left beside the real one.
    EXPECT_FALSE(QFile::exists(index() + QStringLiteral(".tmp")));

    const auto items = mover.items();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].location, collected[0].location);
    EXPECT_EQ(items[0].at.toMSecsSinceEpoch(), collected[0].at.toMSecsSinceEpoch());

    // Takes away both the stored file and its entry in the index.
    mover.remove(items[0]);
    EXPECT_FALSE(QFile::exists(collected[0].location));
    EXPECT_TRUE(mover.items().isEmpty());
    mover.remove(items[0]);  // already gone: still fine
}

// The index is read again only when its file changed (its time or size): every tick asks for
// the items, and an inbox of thousands must not be parsed each time.
TEST_F(InboxTest, TheIndexIsReadAgainOnlyWhenItsFileChanged)
{
    writeFile(in("a.txt"), "abc");
    ASSERT_EQ(mover.collect().size(), 1);
    // This read is the one the next check expects to get back unchanged.
    const QList<InboxItem> first = mover.items();
    ASSERT_EQ(first.size(), 1);
    QFile file(index());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray kept = file.readAll();
    // Read before the index is rewritten below, since writing gives the file a new time.
    const QDateTime modified = QFileInfo(index()).lastModified();
    file.close();

    // The same size and time: the list is the one already read.
    QByteArray other = kept;
    // Both names have five characters, so the size stays the same and only the content differs.
    other.replace("a.txt", "b.txt");
    writeFile(index(), other);
    {
        QFile touched(index());
        ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
        // Undoes the new time from the rewrite; setFileTime works on an open file only. With size
        // and time as before, the changed content must go unnoticed.
        ASSERT_TRUE(touched.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(mover.items(), first);

    // Another time: read again.
    {
        QFile touched(index());
        ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
        // The size is still the same, so the five seconds alone must cause the new read that finds
        // b.txt.
        ASSERT_TRUE(touched.setFileTime(modified.addSecs(5), QFileDevice::FileModificationTime));
    }
    const QList<InboxItem> again = mover.items();
    ASSERT_EQ(again.size(), 1);
    EXPECT_EQ(again[0].name.toStdString(), "b.txt");

    // A removed index is an empty inbox.
    QFile::remove(index());
    EXPECT_TRUE(mover.items().isEmpty());
}

// A tick's collect and a removal from the screen run in the thread pool, maybe at once: they
// take turns on the index, so none loses another's update and no file is stored twice.
TEST_F(InboxTest, RunsAtOnceTakeTurnsOnTheIndex)
{
    // Forty files from each of three senders. The names f0.txt to f119.txt are all different, so a
    // file stored twice would get a numbered name and raise the count in the sink folder above
    // 120.
    constexpr int kFiles = 120;
    for (int i = 0; i < kFiles; ++i)
        writeFile(home.path() + QStringLiteral("/in/PEER%1/f%2.txt").arg(i % 3).arg(i), "x");
    std::atomic<int> failed{0};
    std::vector<std::thread> runs;
    for (int i = 0; i < 6; ++i) {
        runs.emplace_back([&] {
            // An exception that leaves a thread's function ends the program, so it is caught and
            // counted, and checked after the joins.
            try {
                mover.collect();
                mover.items();
            } catch (const std::exception &) {
                ++failed;
            }
        });
    }
    for (std::thread &run : runs)
        run.join();
    EXPECT_EQ(failed.load(), 0);
    const QList<InboxItem> collected = mover.items();
    ASSERT_EQ(collected.size(), kFiles);
    EXPECT_EQ(QDir(sink->directory()).entryList(QDir::Files).size(), kFiles);

    // Removals at once, each from its own thread: every one of them is gone from the index,
    // and each write counts in the revision.
    const quint64 before = mover.index().revision;
    runs.clear();
    // The index i is copied because the loop changes it while the threads start; collected is
    // shared by reference, which is fine as it is const and outlives them.
    for (int i = 0; i < 6; ++i)
        runs.emplace_back([&, i] { mover.remove(collected[i]); });
    for (std::thread &run : runs)
        run.join();
    // The first six items are gone and the other 114 keep their order. Six removals raise the
    // revision by exactly six, so no write was lost or merged with another.
    EXPECT_EQ(mover.items(), collected.mid(6));
    EXPECT_EQ(mover.index().revision, before + 6);
}

TEST_F(InboxTest, ADamagedIndexIsRebuiltFromTheSinkDirectory)
{
    writeFile(sink->directory() + QStringLiteral("/kept.txt"), "abc");
    // Hidden files are left out when the index is rebuilt, so one item is expected, not two.
    writeFile(sink->directory() + QStringLiteral("/.hidden"), "x");
    // Three kinds of damage: text that is no JSON, a list whose item has its size as a string, and
    // an object where a list is expected.
    for (const QByteArray &bad : {QByteArray("not json"), QByteArray(R"([{"name":"a","size":"3","from":"","at":"2026-01-01T10:00:00.000","location":"/x"}])"),
                                 QByteArray(R"({"name":"a"})")}) {
        writeFile(index(), bad);
        const auto items = mover.items();
        ASSERT_EQ(items.size(), 1) << bad.toStdString();
        EXPECT_EQ(items[0].name.toStdString(), "kept.txt");
        // A file in the sink folder does not tell who sent it, so the sender stays empty after a
        // rebuild.
        EXPECT_TRUE(items[0].from.isEmpty());
        // Reads the file itself, not the mover's list: the rebuilt index must also have been
        // written back in valid form.
        EXPECT_TRUE(readInboxIndex([&] {
                        QFile f(index());
                        f.open(QIODevice::ReadOnly);
                        return f.readAll();
                    }())
                        .has_value());
    }
}

}  // namespace
}  // namespace ostrel::sync
