/*
 * Checks FileSecureStore, which keeps its values sealed in one file under a key held in another,
 * together with the in-memory store and the AES-GCM functions. Reads, writes and removals are
 * coroutine tasks. readKey() and writeKey() run them to their end, while the overlap and closing
 * tests hold on to the tasks to see what becomes of changes still under way. What was saved is
 * judged through a new store on the same files, because the first one also answers from memory.
 */
#include "core/platform/aes_gcm.h"
#include "core/platform/file_secure_store.h"
#include "core/platform/in_memory_secure_store.h"

#include "error_inspection.h"
#include "support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QSemaphore>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>
#include <sys/stat.h>

using namespace ostrel::platform;

namespace {

// Gives the permission bits alone. A failed stat gives 0, which differs from the 0600 the tests
// expect, so a missing file fails their check.
unsigned modeOf(const QString &path)
{
    // `struct` is needed here because stat is also the name of a function.
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? unsigned(st.st_mode & 0777) : 0u;
}

// nullopt means that the store has no such key; a store that cannot be read throws instead.
std::optional<QString> readKey(SecureStore &store, const QString &key) { return waitOrThrow(store.read(key)); }
void writeKey(SecureStore &store, const QString &key, const QString &value) { waitOrThrow(store.write(key, value)); }

class FileSecureStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    FileSecureStoreOptions options() const
    {
        FileSecureStoreOptions o;
        o.path = dir.filePath(QStringLiteral("secure.bin"));
        o.keyFilePath = dir.filePath(QStringLiteral("secure.key"));
        // The key stays in the test's own directory, and the keyring of whoever runs the tests is
        // left alone.
        o.useSecretService = false;
        return o;
    }
    QString dataPath() const { return options().path; }
    QString keyPath() const { return options().keyFilePath; }

    // A clean directory with a store that holds "token", then damaged by `apply`.
    using Damage = std::function<void(const QString &data, const QString &key)>;
    // An ASSERT that fails in here ends this function only, not the test that called it.
    void storeTokenThenDamage(const Damage &apply)
    {
        // This clears the key file and any ".corrupt" copies too, so each round starts from
        // nothing. It also removes the directory itself, which therefore has to be made again.
        QDir(dir.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dir.path()));
        {
            // The store is closed at the end of this block, before the damage, so it cannot write
            // over the damaged files later.
            FileSecureStore store(options());
            writeKey(store, QStringLiteral("token"), QStringLiteral("old"));
        }
        apply(dataPath(), keyPath());
    }
};

TEST_F(FileSecureStoreTest, RoundTripAcrossReopenInPrivateFiles)
{
    const QString secret = QStringLiteral("s3cr3t-value-ü");
    {
        FileSecureStore store(options());
        // Nothing has been written yet, and a read then finds no value rather than failing.
        EXPECT_EQ(readKey(store, QStringLiteral("token")), std::nullopt);
        writeKey(store, QStringLiteral("token"), secret);
        writeKey(store, QStringLiteral("other"), QStringLiteral("x"));
        waitOrThrow(store.remove(QStringLiteral("other")));
        EXPECT_EQ(readKey(store, QStringLiteral("token")), secret);
        EXPECT_EQ(store.keyLocation(), FileSecureStore::KeyLocation::KeyFile);

        // A fresh nonce on every write: the same content never gives the same file.
        const QByteArray before = readAll(dataPath());
        writeKey(store, QStringLiteral("token"), secret);
        EXPECT_NE(readAll(dataPath()), before);
    }
    EXPECT_EQ(modeOf(keyPath()), 0600u);
    EXPECT_EQ(modeOf(dataPath()), 0600u);
    EXPECT_EQ(readAll(keyPath()).size(), kAesGcmKeySize);
    EXPECT_FALSE(readAll(dataPath()).contains(secret.toUtf8()));
    EXPECT_FALSE(QFile::exists(dataPath() + QStringLiteral(".tmp")));

    FileSecureStore reopened(options());
    EXPECT_EQ(readKey(reopened, QStringLiteral("token")), secret);
    EXPECT_EQ(readKey(reopened, QStringLiteral("other")), std::nullopt);
    // The file opened normally, so nothing was moved and the path is empty.
    EXPECT_TRUE(reopened.setAsidePath().isEmpty());
}

TEST_F(FileSecureStoreTest, UnopenableFileIsKeptAsideAndStoreStartsEmpty)
{
    // The first three rows leave the data file whole and spoil only the key; the others spoil the
    // data. Both must end the same way: the file moved aside byte for byte, and a store that
    // starts empty and works.
    const std::pair<const char *, Damage> damages[] = {
        {"another key", [](const QString &, const QString &key) { writeRaw(key, secureRandomBytes(kAesGcmKeySize)); }},
        {"key file gone", [](const QString &, const QString &key) { QFile::remove(key); }},
        {"key file too short", [](const QString &, const QString &key) { writeRaw(key, "short"); }},
        {"flipped content byte",
         [](const QString &data, const QString &) {
             QByteArray b = readAll(data);
             // XOR with 1 always changes the byte, whatever its value. One flipped bit is enough,
             // since GCM authenticates the content and refuses to open it.
             b[b.size() - 20] = char(b[b.size() - 20] ^ 1);
             writeRaw(data, b);
         }},
        {"truncated", [](const QString &data, const QString &) { writeRaw(data, readAll(data).chopped(1)); }},
        {"unknown format version",
         [](const QString &data, const QString &) {
             QByteArray b = readAll(data);
             // Only this byte changes. The key and the sealed content still belong together, so
             // the refusal comes from the version.
             b[8] = 9;
             writeRaw(data, b);
         }},
        {"foreign file", [](const QString &data, const QString &) { writeRaw(data, "{\"token\": \"plain\"}"); }},
    };
    for (const auto &[name, damage] : damages) {
        SCOPED_TRACE(name);
        storeTokenThenDamage(damage);
        // Taken before the store is made, because the store moves the file away.
        const QByteArray damaged = readAll(dataPath());

        FileSecureStore store(options());
        EXPECT_EQ(readKey(store, QStringLiteral("token")), std::nullopt);
        EXPECT_EQ(store.setAsidePath(), dataPath() + QStringLiteral(".corrupt"));
        EXPECT_EQ(readAll(store.setAsidePath()), damaged);

        // The store must now have a usable key even where the key file was gone or too short.
        // Reading through a second store shows that this key was saved as well.
        writeKey(store, QStringLiteral("token"), QStringLiteral("new"));
        FileSecureStore reopened(options());
        EXPECT_EQ(readKey(reopened, QStringLiteral("token")), QStringLiteral("new"));
    }
}

// A second unusable store is kept beside the first, never over it: either may hold the only
// copy of a key.
TEST_F(FileSecureStoreTest, EveryUnusableStoreIsKeptAside)
{
    const auto damage = [](const QString &data) { writeRaw(data, readAll(data).chopped(1)); };
    storeTokenThenDamage([&](const QString &data, const QString &) { damage(data); });
    const QByteArray first = readAll(dataPath());
    {
        FileSecureStore store(options());
        EXPECT_EQ(readKey(store, QStringLiteral("token")), std::nullopt);
        // This write puts a new file at the data path, which the second round of damage then
        // spoils.
        writeKey(store, QStringLiteral("token"), QStringLiteral("second"));
    }
    damage(dataPath());
    const QByteArray second = readAll(dataPath());
    FileSecureStore store(options());
    EXPECT_EQ(readKey(store, QStringLiteral("token")), std::nullopt);
    // ".corrupt" is taken by the first file, so the second gets the next name, ".corrupt-2".
    EXPECT_EQ(store.setAsidePath(), dataPath() + QStringLiteral(".corrupt-2"));
    EXPECT_EQ(readAll(dataPath() + QStringLiteral(".corrupt")), first);
    EXPECT_EQ(readAll(dataPath() + QStringLiteral(".corrupt-2")), second);
}

// Unlike a key that is wrong or gone, a key that cannot be reached now may be reachable later. The
// data file must therefore stay in place, neither moved aside nor written over.
TEST_F(FileSecureStoreTest, KeyOutOfReachLeavesTheFileAsItIs)
{
    const std::pair<const char *, Damage> cases[] = {
        // The header names the keyring, which this store may not ask.
        {"keyring not reachable",
         [](const QString &data, const QString &) {
             QByteArray b = readAll(data);
             // This header byte records where the key is kept. With useSecretService off the store
             // cannot follow it to the keyring.
             b[9] = char(FileSecureStore::KeyLocation::SecretService);
             writeRaw(data, b);
         }},
        {"key file unreadable",
         [](const QString &, const QString &key) {
             QFile::remove(key);
             // A directory in place of the key file exists but cannot be read as a file, not even
             // by root, whom permission bits would not stop.
             QDir().mkpath(key);
         }},
    };
    for (const auto &[name, damage] : cases) {
        SCOPED_TRACE(name);
        storeTokenThenDamage(damage);
        const QByteArray before = readAll(dataPath());

        FileSecureStore store(options());
        EXPECT_THROW(readKey(store, QStringLiteral("token")), SecureStoreError);
        // The write has to fail as well: the store never got to see the old values, so saving
        // would replace them with the new one alone.
        EXPECT_THROW(writeKey(store, QStringLiteral("token"), QStringLiteral("new")), SecureStoreError);
        EXPECT_EQ(readAll(dataPath()), before);
        EXPECT_FALSE(QFile::exists(dataPath() + QStringLiteral(".corrupt")));
    }
}

TEST_F(FileSecureStoreTest, FailedWriteThrowsAndKeepsTheValueForTheRun)
{
    FileSecureStore store(options());
    writeKey(store, QStringLiteral("a"), QStringLiteral("1"));
    ASSERT_TRUE(QDir().mkpath(dataPath() + QStringLiteral(".tmp/blocker")));
    EXPECT_THROW(writeKey(store, QStringLiteral("b"), QStringLiteral("2")), SecureStoreError);
    // The write threw, but its value was already taken into memory and is served from there.
    EXPECT_EQ(readKey(store, QStringLiteral("b")), QStringLiteral("2"));

    ASSERT_TRUE(QDir(dataPath() + QStringLiteral(".tmp")).removeRecursively());
    waitOrThrow(store.remove(QStringLiteral("absent")));  // still saves what the failed write left
    FileSecureStore reopened(options());
    EXPECT_EQ(readKey(reopened, QStringLiteral("b")), QStringLiteral("2"));
}

TEST_F(FileSecureStoreTest, OverlappingWritesAllReachTheFileInTheirOrder)
{
    FileSecureStore store(options());
    // This write is waited for, so the key and the file exist before the overlapping writes start.
    writeKey(store, QStringLiteral("a"), QStringLiteral("0"));
    // Started together: the first sealing runs while the others wait and are saved together.
    auto first = store.write(QStringLiteral("a"), QStringLiteral("1"));
    // Writing "a" twice makes the order visible: if the first write were saved last, the file
    // would hold "1".
    auto second = store.write(QStringLiteral("a"), QStringLiteral("2"));
    auto third = store.write(QStringLiteral("b"), QStringLiteral("3"));
    // A QCoro task can be moved but not copied, so each one is handed over to be waited for.
    waitOrThrow(std::move(first));
    waitOrThrow(std::move(second));
    waitOrThrow(std::move(third));

    FileSecureStore reopened(options());
    EXPECT_EQ(readKey(reopened, QStringLiteral("a")), QStringLiteral("2"));
    EXPECT_EQ(readKey(reopened, QStringLiteral("b")), QStringLiteral("3"));
}

// A sign-out removes the token, the device key and the offline copies and the app quits at
// once: whether the store is destroyed or kept alive by a caller still waiting, nothing it
// accepted is lost, and every caller hears back.
TEST_F(FileSecureStoreTest, ChangesPendingWhenTheStoreClosesReachTheFile)
{
    const QStringList keys{QStringLiteral("ostrel.magic_link_session.v1"), QStringLiteral("ostrel.wireguard.device_key"),
                           QStringLiteral("ostrel.offline_snapshot.v1.call.u1")};
    enum class Close { Destroyed, Flushed };
    for (const Close close : {Close::Destroyed, Close::Flushed}) {
        SCOPED_TRACE(close == Close::Destroyed ? "destroyed" : "flushed");
        QDir(dir.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dir.path()));
        auto store = std::make_unique<FileSecureStore>(options());
        writeKey(*store, keys[0], QStringLiteral("refresh-token"));
        writeKey(*store, keys[1], QStringLiteral("device-private-key"));
        // A value of 256 * 1024 = 262144 characters gives each sealing real work, so one can still
        // be running when the store closes.
        writeKey(*store, keys[2], QString(256 * 1024, QLatin1Char('c')));
        writeKey(*store, QStringLiteral("kept"), QStringLiteral("1"));

        std::vector<QCoro::Task<void>> removing;
        for (const QString &key : keys)
            removing.push_back(store->remove(key));
        // The destructor must save what is pending by itself; flush() must do the same while the
        // store lives on.
        if (close == Close::Destroyed)
            store.reset();
        else
            store->flush();

        // Opened without waiting for the removals: their result must be in the file by the time
        // reset() or flush() returns.
        FileSecureStore reopened(options());
        for (const QString &key : keys)
            EXPECT_FALSE(readKey(reopened, key).has_value()) << key.toStdString();
        EXPECT_EQ(readKey(reopened, QStringLiteral("kept")), QStringLiteral("1"));
        // The file can be saved before the callers are told, so their tasks get time to end here,
        // in one case after their store is gone.
        EXPECT_TRUE(ostrel::testing::waitUntil([&] {
            return std::all_of(removing.begin(), removing.end(), [](const auto &task) { return task.isReady(); });
        }));
        // A sealing started before the close may still be running in the pool. Only when the pool
        // is idle does another look at the file prove that nothing wrote to it late.
        QThreadPool::globalInstance()->waitForDone();
        FileSecureStore afterwards(options());
        EXPECT_FALSE(readKey(afterwards, keys[2]).has_value());  // no sealing in flight wrote the old map back
    }
}

// The store is destroyed while one change is being sealed and another waits its turn: each
// caller hears what became of its own change, whatever the closing flush did with it.
TEST_F(FileSecureStoreTest, CallersWaitingWhenTheStoreIsDestroyedHearWhatTheFlushDid)
{
    struct Case {
        const char *name;
        bool writesFail;
    };
    for (const Case &row : {Case{"the flush saves both changes", false}, Case{"every write fails", true}}) {
        SCOPED_TRACE(row.name);
        QDir(dir.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dir.path()));
        auto store = std::make_unique<FileSecureStore>(options());
        // Saved before writes are blocked, so "0" is what the file must still hold in the failing
        // case.
        writeKey(*store, QStringLiteral("a"), QStringLiteral("0"));
        if (row.writesFail) {
            ASSERT_TRUE(QDir().mkpath(dataPath() + QStringLiteral(".tmp/blocker")));
        }

        // The pool is held, so the sealing is still queued when the store goes; its flush runs it.
        QThreadPool *pool = QThreadPool::globalInstance();
        // `held` counts the jobs that have started, and `release` keeps them blocked until the
        // test lets them go.
        QSemaphore held;
        QSemaphore release;
        const int threads = pool->maxThreadCount();
        // One blocking job for each thread fills the pool. With 8 threads, 8 jobs start and
        // held.acquire(8) returns only when all of them are running.
        for (int i = 0; i < threads; ++i) {
            pool->start([&] {
                held.release();
                release.acquire();
            });
        }
        held.acquire(threads);
        auto sealing = store->write(QStringLiteral("a"), QStringLiteral("1"));  // sealed in the pool
        auto waiting = store->write(QStringLiteral("b"), QStringLiteral("2"));  // waits for that sealing
        ASSERT_FALSE(sealing.isReady());
        ASSERT_FALSE(waiting.isReady());
        // The pool is still blocked at this point and is released only afterwards, so the
        // destructor has to finish the saving without a free pool thread or it would hang here.
        store.reset();
        release.release(threads);

        // The list holds pointers because tasks cannot be copied into it.
        for (QCoro::Task<void> *task : {&sealing, &waiting}) {
            // settle() hands back the error instead of throwing it, so both callers are checked in
            // the same way.
            const auto outcome = ostrel::testing::settle(std::move(*task));
            if (!row.writesFail) {
                EXPECT_FALSE(outcome.error) << ostrel::testing::errorText(outcome.error);
                continue;
            }
            const auto *error = ostrel::testing::errorAs<SecureStoreError>(outcome.error);
            ASSERT_TRUE(error);
            EXPECT_TRUE(QString::fromStdString(error->what()).contains(QStringLiteral("could not")))
                << error->what();  // the write's own error, not just "closed"
        }
        QThreadPool::globalInstance()->waitForDone();
        if (row.writesFail) {
            ASSERT_TRUE(QDir(dataPath() + QStringLiteral(".tmp")).removeRecursively());
        }
        FileSecureStore reopened(options());
        // If writes fail, the file keeps the state from before both changes: "a" is "0" and "b" is
        // absent. Otherwise it has both.
        EXPECT_EQ(readKey(reopened, QStringLiteral("a")), row.writesFail ? QStringLiteral("0") : QStringLiteral("1"));
        EXPECT_EQ(readKey(reopened, QStringLiteral("b")), row.writesFail ? std::nullopt : std::optional(QStringLiteral("2")));
    }
}

TEST_F(FileSecureStoreTest, WithoutSessionBusTheKeyGoesToTheKeyFile)
{
    // A null result means that the variable was not set. That differs from an empty one and
    // decides below between unsetting it and putting it back.
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    // Unsetting the address alone is not enough, as D-Bus clients may also look for a socket named
    // "bus" in this directory. The test's directory has none.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));

    FileSecureStoreOptions o = options();
    o.useSecretService = true;
    FileSecureStore store(o);
    writeKey(store, QStringLiteral("a"), QStringLiteral("1"));
    EXPECT_EQ(store.keyLocation(), FileSecureStore::KeyLocation::KeyFile);
    EXPECT_EQ(modeOf(keyPath()), 0600u);

    // The environment belongs to the whole process, so later tests would run without a session bus
    // if it were not restored.
    if (bus.isNull()) qunsetenv("DBUS_SESSION_BUS_ADDRESS"); else qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
    if (runtime.isNull()) qunsetenv("XDG_RUNTIME_DIR"); else qputenv("XDG_RUNTIME_DIR", runtime);
}

TEST(InMemorySecureStoreTest, RoundTrip)
{
    InMemorySecureStore store;
    writeKey(store, QStringLiteral("a"), QStringLiteral("1"));
    EXPECT_EQ(readKey(store, QStringLiteral("a")), QStringLiteral("1"));
    waitOrThrow(store.remove(QStringLiteral("a")));
    EXPECT_EQ(readKey(store, QStringLiteral("a")), std::nullopt);
}

TEST(AesGcmTest, OpensOnlyWithTheSameKeyAndAad)
{
    const QByteArray key = secureRandomBytes(kAesGcmKeySize);
    const QByteArray sealed = aesGcmSeal(key, "payload", "head");
    EXPECT_EQ(aesGcmOpen(key, sealed, "head"), QByteArray("payload"));
    EXPECT_EQ(aesGcmOpen(key, sealed, "Head"), std::nullopt);
    EXPECT_EQ(aesGcmOpen(secureRandomBytes(kAesGcmKeySize), sealed, "head"), std::nullopt);
    // One byte less than a nonce and a tag, the least that any sealed message needs, must give
    // nullopt and not a read past the end.
    EXPECT_EQ(aesGcmOpen(key, sealed.left(kAesGcmNonceSize + kAesGcmTagSize - 1), "head"), std::nullopt);
    // Sealing the same input twice gives different bytes, because each call takes a fresh nonce.
    EXPECT_NE(aesGcmSeal(key, "payload", "head"), sealed);
    // Sixteen bytes would do for AES-128 but are refused here. A wrong key length throws, while
    // data that does not open gives nullopt.
    EXPECT_THROW(aesGcmSeal(key.left(16), "payload"), std::invalid_argument);
}

}  // namespace
