/*
 * Checks two stores of offline snapshots: one writes a file per snapshot under a directory, the
 * other gathers the snapshots of one feature and account in a single JSON entry of a secure store.
 * Calls go through wait(), which runs a coroutine to its end and rethrows its failure; a few tests
 * start several tasks before waiting, so that they overlap. The tests also reach behind the
 * stores, planting raw files or JSON and reading back what was stored. The JSON store caches an
 * entry once loaded, so entries are planted before the first call that touches them.
 */
#include "features/offline/data/file_offline_snapshot_store.h"
#include "features/offline/data/secure_offline_snapshot_store.h"

#include "offline_test_support.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

using namespace ostrel::offline;
using ostrel::offline::test::FakeSecureStore;
using ostrel::offline::test::wait;

namespace {

class FileStoreTest : public testing::Test {
protected:
    // Declared ahead of store, whose path callback reads it: members are destroyed in reverse
    // order, so the directory outlives the store.
    QTemporaryDir base;
    FileOfflineSnapshotStore store{[this] { return base.path(); }};

    // Repeats the folder name the store uses under its base path, so planted files and listings
    // are where the store looks.
    QString snapshotDir() const { return base.path() + QStringLiteral("/offline_snapshots"); }
    void put(const QString &feature, const QString &account, const QString &key, const QString &body)
    {
        wait(store.write(feature, account, key, body));
    }
    std::optional<OfflineSnapshot> get(const QString &feature, const QString &account, const QString &key)
    {
        return wait(store.read(feature, account, key));
    }
    // Plants a file behind the store's back. The directory is created first because a test may
    // call this before any write has made it; the file is flushed and closed when it leaves scope.
    void putRaw(const QString &name, const QByteArray &content)
    {
        QDir().mkpath(snapshotDir());
        QFile file(snapshotDir() + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
};

TEST_F(FileStoreTest, FileNameIsUrlSafeBase64WithPadding)
{
    EXPECT_EQ(FileOfflineSnapshotStore::fileName("esim", "u1", "catalog"), "ZXNpbXx1MXxjYXRhbG9n.json");
    EXPECT_EQ(FileOfflineSnapshotStore::fileName("call", "u1", "~>"), "Y2FsbHx1MXx-Pg==.json");
}

TEST_F(FileStoreTest, WriteThenReadGivesTheBodyAndItsTime)
{
    EXPECT_FALSE(get("esim", "public", "catalog"));

    // Two seconds of slack on both sides keep the check from failing on a saved time coarser than
    // the clock read here.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    put("esim", "public", "catalog", QStringLiteral("{\"plans\":[\"Österreich\"]}"));
    put("esim", "public", "catalog", QStringLiteral("{\"plans\":[\"Ελλάδα\"]}"));

    const auto snapshot = get("esim", "public", "catalog");
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->body, QStringLiteral("{\"plans\":[\"Ελλάδα\"]}"));
    EXPECT_GE(snapshot->savedAt, before);
    EXPECT_LE(snapshot->savedAt, QDateTime::currentDateTime().addSecs(2));
    // Only the snapshot itself: its body in UTF-8 and no temporary file left behind.
    const QStringList files = QDir(snapshotDir()).entryList(QDir::Files);
    // Comparing the whole listing also proves that the second write replaced the first file
    // instead of adding one.
    ASSERT_EQ(files, QStringList{FileOfflineSnapshotStore::fileName("esim", "public", "catalog")});
    QFile file(snapshotDir() + QLatin1Char('/') + files.front());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QStringLiteral("{\"plans\":[\"Ελλάδα\"]}").toUtf8());
}

TEST_F(FileStoreTest, ReadOfBadFileOrMissingDirectoryGivesNone)
{
    // These three calls must come before putRaw, which creates the directory: they cover reading,
    // asking and clearing while it does not exist.
    EXPECT_FALSE(get("call", "u1", "a"));
    EXPECT_FALSE(wait(store.hasAny("call", "u1")));
    wait(store.clear("call", "u1"));

    // The byte 0xFF never occurs in UTF-8, so the body cannot be decoded and the read gives none
    // instead of damaged text.
    putRaw(FileOfflineSnapshotStore::fileName("call", "u1", "a"), QByteArray("\xff\xfe bad", 6));
    EXPECT_FALSE(get("call", "u1", "a"));
}

TEST_F(FileStoreTest, ClearRemovesOnlyThatFeatureAndAccount)
{
    // Account "u10" starts with "u1", so a clear that matched the prefix without the closing '|'
    // would take its snapshot too.
    put("call", "u1", "/calls", "1");
    put("call", "u1", "/sms", "2");
    put("call", "u10", "/calls", "3");
    put("affiliate", "u1", "/me/affiliate", "4");
    // Written with the standard Base64 alphabet, as an older build might have.
    putRaw(QStringLiteral("Y2FsbHx1MXx+Pg==.json"), "5");
    putRaw(QStringLiteral("not base64!.json"), "6");
    putRaw(QStringLiteral("Zm9v.json"), "7");  // "foo"
    // The right prefix, but not UTF-8: skipped.
    putRaw(QString::fromLatin1(QByteArray("call|u1|\xff", 9).toBase64(QByteArray::Base64UrlEncoding)) + ".json", "8");

    EXPECT_TRUE(wait(store.hasAny("call", "u1")));
    wait(store.clear("call", "u1"));

    EXPECT_FALSE(wait(store.hasAny("call", "u1")));
    EXPECT_FALSE(get("call", "u1", "/calls"));
    EXPECT_FALSE(QFile::exists(snapshotDir() + QStringLiteral("/Y2FsbHx1MXx+Pg==.json")));
    EXPECT_EQ(get("call", "u10", "/calls")->body, "3");
    EXPECT_EQ(get("affiliate", "u1", "/me/affiliate")->body, "4");
    // Eight files were there and three go: "/calls", "/sms" and the one in the standard alphabet.
    // The five left are those of "u10" and "affiliate" and the three whose names cannot be read as
    // a snapshot's.
    EXPECT_EQ(QDir(snapshotDir()).entryList(QDir::Files).size(), 5);
}

TEST_F(FileStoreTest, OverlongNameIsShortenedWithDigestAndStillWritten)
{
    const QString longKey = QStringLiteral("/esim/catalog?countries=") + QString(400, QLatin1Char('x'));
    // Multi-byte characters across the cut must not leave a broken UTF-8 prefix.
    const QString wideKey = QStringLiteral("/esim/catalog?q=") + QString(200, QChar(0x00E9));
    // Differs from longKey in its last character alone, which lies far beyond the cut, so just the
    // digest can tell the two names apart.
    const QString otherLongKey = longKey + QLatin1Char('y');

    for (const QString &key : {longKey, wideKey, otherLongKey}) {
        const QString name = FileOfflineSnapshotStore::fileName("esim", "public", key);
        EXPECT_LE(name.toUtf8().size() + 4, 255) << name.toStdString();
        // The bodies differ ("xxxxx", "ééééé", "xxxxy"), so if two keys shared a file, the later
        // write would show up in the reads below.
        put("esim", "public", key, key.right(5));
    }
    EXPECT_NE(FileOfflineSnapshotStore::fileName("esim", "public", longKey),
              FileOfflineSnapshotStore::fileName("esim", "public", otherLongKey));
    EXPECT_EQ(get("esim", "public", longKey)->body, longKey.right(5));
    EXPECT_EQ(get("esim", "public", wideKey)->body, wideKey.right(5));
    EXPECT_EQ(get("esim", "public", otherLongKey)->body, otherLongKey.right(5));

    // Shortened names must still reveal their feature and account, or clear would leave these
    // files behind.
    wait(store.clear("esim", "public"));
    EXPECT_TRUE(QDir(snapshotDir()).entryList(QDir::Files).isEmpty());
}

TEST_F(FileStoreTest, WriteFailureReachesTheCaller)
{
    // A plain file at this path keeps the directory from being created, which makes the write fail
    // on any platform without touching permissions.
    QFile blocker(snapshotDir());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the directory should be
    blocker.close();
    EXPECT_THROW(put("esim", "public", "catalog", "{}"), std::exception);
    EXPECT_FALSE(get("esim", "public", "catalog"));
}

class SecureStoreTest : public testing::Test {
protected:
    // Shared with the store and kept by the test, so that a second store can be opened over the
    // same values, as after a restart of the app.
    std::shared_ptr<FakeSecureStore> secure = std::make_shared<FakeSecureStore>();
    SecureOfflineSnapshotStore store{secure};

    std::optional<OfflineSnapshot> get(const QString &key, const QString &account = "u1")
    {
        return wait(store.read("call", account, key));
    }
    // Reads what was really persisted, past the store's cache. It throws if the entry is missing,
    // and parses into ordered_json because the plain json type would sort the keys and hide their
    // stored order.
    nlohmann::ordered_json storedEntry(const QString &account = "u1") const
    {
        return nlohmann::ordered_json::parse(secure->values.at(SecureOfflineSnapshotStore::entryKey("call", account)).toStdString());
    }
    static std::vector<std::string> keysOf(const nlohmann::ordered_json &json)
    {
        std::vector<std::string> keys;
        for (const auto &item : json.items())
            keys.push_back(item.key());
        return keys;
    }
};

TEST_F(SecureStoreTest, BadStoredMembersAreSkipped)
{
    struct Case {
        const char *value;
        std::vector<QString> readable;
    };
    const std::vector<Case> cases = {
        {"not json", {}},
        {"", {}},
        {"[1, 2]", {}},
        {R"({"a": {"b": "A", "t": "2024-01-05T10:00:00.000"},
             "noBody": {"t": "2024-01-05T10:00:00.000"},
             "numberBody": {"b": 3, "t": "2024-01-05T10:00:00.000"},
             "badTime": {"b": "x", "t": "yesterday"},
             "numberTime": {"b": "x", "t": 5},
             "notObject": "x",
             "micro": {"b": "M", "t": "2024-01-05T10:00:00.000123"}})",
         {"a", "micro"}},
    };
    for (const auto &testCase : cases) {
        secure->values.clear();
        secure->values[SecureOfflineSnapshotStore::entryKey("call", "u1")] = QString::fromUtf8(testCase.value);
        // A new store for each case: one that had already loaded the entry would answer from its
        // cache and never see the new text.
        SecureOfflineSnapshotStore fresh{secure};
        EXPECT_EQ(wait(fresh.hasAny("call", "u1")), !testCase.readable.empty()) << testCase.value;
        for (const QString &key : QStringList{"a", "noBody", "numberBody", "badTime", "numberTime", "notObject", "micro"}) {
            const bool expected = std::find(testCase.readable.begin(), testCase.readable.end(), key) != testCase.readable.end();
            EXPECT_EQ(wait(fresh.read("call", "u1", key)).has_value(), expected) << key.toStdString();
        }
    }
    // Relies on the last case still being in the secure store. The time has no zone and is read as
    // local time, so it equals a QDateTime built without one.
    const auto a = wait(SecureOfflineSnapshotStore{secure}.read("call", "u1", "a"));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->body, "A");
    EXPECT_EQ(a->savedAt, QDateTime(QDate(2024, 1, 5), QTime(10, 0)));
}

TEST_F(SecureStoreTest, WritesKeepFirstWrittenOrderAndTheTimeFormat)
{
    // "/sms" stands before "/calls" on purpose: a store that sorted its keys would turn them
    // round. A rewritten key keeps its place and a new one goes to the end.
    secure->values[SecureOfflineSnapshotStore::entryKey("call", "u1")] =
        R"({"/sms": {"b": "s", "t": "2024-01-05T10:00:00.000"}, "/calls": {"b": "c", "t": "2024-01-05T10:00:00.000"}})";

    wait(store.write("call", "u1", "/voicemail", "v"));
    wait(store.write("call", "u1", "/sms", "s2"));

    EXPECT_EQ(SecureOfflineSnapshotStore::entryKey("call", "u1"), "ostrel.offline_snapshot.v1.call.u1");
    const auto entry = storedEntry();
    EXPECT_EQ(keysOf(entry), (std::vector<std::string>{"/sms", "/calls", "/voicemail"}));
    EXPECT_EQ(entry["/sms"]["b"], "s2");
    EXPECT_EQ(keysOf(entry["/sms"]), (std::vector<std::string>{"b", "t"}));
    EXPECT_EQ(entry["/calls"]["t"], "2024-01-05T10:00:00.000");
    for (int round = 0; round < 2; ++round)  // reading leaves the cached snapshot as it was
        EXPECT_EQ(get("/sms")->body, "s2");
    const QString written = QString::fromStdString(entry["/voicemail"]["t"].get<std::string>());
    EXPECT_TRUE(QRegularExpression(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}$)").match(written).hasMatch()) << written.toStdString();
    EXPECT_LE(std::abs(SecureOfflineSnapshotStore::parseSavedAt(written)->secsTo(QDateTime::currentDateTime())), 5);
}

TEST_F(SecureStoreTest, OverlappingWritesOfOneEntryKeepBoth)
{
    // Both writes are started before either is awaited, so the second begins while the first is
    // still loading the entry. Had each worked on a copy of its own, the later save would drop the
    // other's snapshot.
    auto first = store.write("call", "u1", "/calls", "c");
    auto second = store.write("call", "u1", "/sms", "s");
    wait(std::move(first));
    wait(std::move(second));

    EXPECT_EQ(keysOf(storedEntry()), (std::vector<std::string>{"/calls", "/sms"}));
    EXPECT_EQ(secure->reads, 1);  // the entry is loaded once and then cached
    SecureOfflineSnapshotStore reopened{secure};
    EXPECT_EQ(wait(reopened.read("call", "u1", "/calls"))->body, "c");
    EXPECT_EQ(wait(reopened.read("call", "u1", "/sms"))->body, "s");
}

TEST_F(SecureStoreTest, FailedWriteKeepsTheSnapshotInMemoryAndTheChainMoving)
{
    secure->failing = true;
    auto failing = store.write("call", "u1", "/calls", "c");
    // Started before the failure is collected, so it queues behind the failing write and must
    // still finish.
    auto reading = store.read("call", "u1", "/calls");
    EXPECT_THROW(wait(std::move(failing)), std::runtime_error);
    const auto snapshot = wait(std::move(reading));
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->body, "c");

    secure->failing = false;
    wait(store.write("call", "u1", "/sms", "s"));
    // A save writes the whole entry, so "/calls", kept in memory when its own save failed, reaches
    // the store along with "/sms".
    EXPECT_EQ(keysOf(storedEntry()), (std::vector<std::string>{"/calls", "/sms"}));
}

TEST_F(SecureStoreTest, ClearDropsTheEntryOfThatAccountOnly)
{
    wait(store.write("call", "u1", "/calls", "c"));
    wait(store.write("call", "u10", "/calls", "other"));

    wait(store.clear("call", "u1"));

    EXPECT_FALSE(get("/calls"));
    EXPECT_FALSE(wait(store.hasAny("call", "u1")));
    EXPECT_FALSE(secure->values.contains(SecureOfflineSnapshotStore::entryKey("call", "u1")));
    EXPECT_EQ(get("/calls", "u10")->body, "other");
}

// A sign-out clears three features and the app may quit right after: each removal reaches the
// secure store at once, none waits for the disk writes of the one before.
TEST_F(SecureStoreTest, ClearsReachTheSecureStoreWithoutWaitingForEarlierWrites)
{
    const QString features[] = {QStringLiteral("call"), QStringLiteral("affiliate"), QStringLiteral("esim")};
    for (const QString &feature : features)
        wait(store.write(feature, "u1", "/x", "copy"));
    // Attached after the writes above, which would otherwise never complete. While it is closed a
    // removal has erased its value but does not finish.
    ostrel::offline::test::Latch disk;
    secure->disk = &disk;
    std::vector<QCoro::Task<void>> clearing;
    for (const QString &feature : features)
        clearing.push_back(store.clear(feature, "u1"));
    // If a clear waited for the one before it, just the first entry would vanish while the latch
    // is closed, and this would time out.
    EXPECT_TRUE(ostrel::testing::waitUntil([&] {
        return std::none_of(std::begin(features), std::end(features), [&](const QString &feature) {
            return secure->values.contains(SecureOfflineSnapshotStore::entryKey(feature, "u1"));
        });
    }, 5000));
    // Must come before the waits below, since no clear can finish while the latch is closed.
    disk.open();
    for (auto &task : clearing)
        wait(std::move(task));
    for (const QString &feature : features)
        EXPECT_FALSE(wait(store.hasAny(feature, "u1"))) << feature.toStdString();
}

}  // namespace
