/*
 * Checks a PreferencesStore against the JSON file behind it. Values are set through one store and
 * read back through another opened on the same path, which tells what was saved from what is only
 * held in memory. The `changed` and `writeFailed` signals are gathered in lists, so a test sees
 * both how many came and for which key. Where the content found at opening matters, the file is
 * written by hand before the store is made.
 */
#include "core/platform/preferences_store.h"

#include "support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

using ostrel::platform::PreferencesStore;

namespace {

class PreferencesStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("prefs.json")); }
};

TEST_F(PreferencesStoreTest, EachKindReadsOnlyAsItself)
{
    PreferencesStore prefs(path());
    // The values are picked to tempt a getter that converts: the string "1", the integer 1, true,
    // and a list holding "true". Four getters on four keys make 16 checks, and only the 4 where
    // kind and key match may give a value.
    ASSERT_TRUE(prefs.setString(QStringLiteral("s"), QStringLiteral("1")));
    ASSERT_TRUE(prefs.setBool(QStringLiteral("b"), true));
    ASSERT_TRUE(prefs.setInt(QStringLiteral("i"), 1));
    ASSERT_TRUE(prefs.setStringList(QStringLiteral("l"), {QStringLiteral("true")}));
    for (const QString &key : {QStringLiteral("s"), QStringLiteral("b"), QStringLiteral("i"), QStringLiteral("l")}) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_EQ(prefs.getString(key).has_value(), key == QLatin1String("s"));
        EXPECT_EQ(prefs.getBool(key).has_value(), key == QLatin1String("b"));
        EXPECT_EQ(prefs.getInt(key).has_value(), key == QLatin1String("i"));
        EXPECT_EQ(prefs.getStringList(key).has_value(), key == QLatin1String("l"));
    }
    EXPECT_FALSE(prefs.getString(QStringLiteral("absent")).has_value());
}

TEST_F(PreferencesStoreTest, ValuesSurviveReopenAndNoTmpIsLeft)
{
    // Neither "a" nor "b" exists yet, so the store has to create the directories as well as the
    // file.
    const QString nested = dir.filePath(QStringLiteral("a/b/prefs.json"));
    // The null QString may come back as an empty one: the two compare equal, so the list still
    // matches.
    const QStringList list = {QStringLiteral("x"), QString(), QStringLiteral("ü ✓")};
    {
        PreferencesStore prefs(nested);
        ASSERT_TRUE(prefs.setString(QStringLiteral("s"), QStringLiteral("héllo\n\"quoted\"")));
        ASSERT_TRUE(prefs.setBool(QStringLiteral("b"), false));
        // The ends of the qint64 range show that integers are not passed through a double, which
        // would round 9223372036854775807 up to 9223372036854775808.
        ASSERT_TRUE(prefs.setInt(QStringLiteral("max"), std::numeric_limits<qint64>::max()));
        ASSERT_TRUE(prefs.setInt(QStringLiteral("min"), std::numeric_limits<qint64>::min()));
        ASSERT_TRUE(prefs.setStringList(QStringLiteral("l"), list));
        ASSERT_TRUE(prefs.setStringList(QStringLiteral("empty"), {}));
        ASSERT_TRUE(prefs.setString(QStringLiteral("gone"), QStringLiteral("x")));
        ASSERT_TRUE(prefs.remove(QStringLiteral("gone")));
    }
    EXPECT_FALSE(QFile::exists(nested + QStringLiteral(".tmp")));

    PreferencesStore reopened(nested);
    EXPECT_EQ(reopened.getString(QStringLiteral("s")), QStringLiteral("héllo\n\"quoted\""));
    EXPECT_EQ(reopened.getBool(QStringLiteral("b")), false);
    EXPECT_EQ(reopened.getInt(QStringLiteral("max")), std::numeric_limits<qint64>::max());
    EXPECT_EQ(reopened.getInt(QStringLiteral("min")), std::numeric_limits<qint64>::min());
    EXPECT_EQ(reopened.getStringList(QStringLiteral("l")), list);
    // A stored empty list is a value of its own and must not read as nullopt.
    EXPECT_EQ(reopened.getStringList(QStringLiteral("empty")), QStringList());
    EXPECT_FALSE(reopened.contains(QStringLiteral("gone")));
    // The keys come back sorted, not in the order they were set: "s" was set first and stands
    // last.
    EXPECT_EQ(reopened.keys(), QStringList({QStringLiteral("b"), QStringLiteral("empty"), QStringLiteral("l"),
                                            QStringLiteral("max"), QStringLiteral("min"), QStringLiteral("s")}));
}

TEST_F(PreferencesStoreTest, ChangedSignalsOnlyRealChanges)
{
    PreferencesStore prefs(path());
    QStringList changes;
    QObject::connect(&prefs, &PreferencesStore::changed, [&](const QString &key) { changes.append(key); });
    const QString a = QStringLiteral("a");
    ASSERT_TRUE(prefs.setString(a, QStringLiteral("1")));
    ASSERT_TRUE(prefs.setString(a, QStringLiteral("1")));  // same value
    ASSERT_TRUE(prefs.setInt(a, 1));                       // same text, other kind
    ASSERT_TRUE(prefs.remove(a));
    ASSERT_TRUE(prefs.remove(a));  // already gone
    // Five successful calls give three signals: the first set, the change of kind and the first
    // removal.
    EXPECT_EQ(changes, QStringList({a, a, a}));
}

TEST_F(PreferencesStoreTest, FailedWriteIsReportedAndKeptForTheRun)
{
    PreferencesStore prefs(path());
    // This value must reach the disk before the write is blocked, as it is what the file is
    // expected to hold after the failure.
    ASSERT_TRUE(prefs.setString(QStringLiteral("k"), QStringLiteral("old")));

    // A directory where the ".tmp" file must go makes the write fail, even for root.
    ASSERT_TRUE(QDir().mkpath(path() + QStringLiteral(".tmp/blocker")));
    QStringList failedKeys;
    QObject::connect(&prefs, &PreferencesStore::writeFailed, [&failedKeys](const QString &key) { failedKeys.append(key); });
    const auto failed = prefs.setString(QStringLiteral("k"), QStringLiteral("new"));
    EXPECT_FALSE(failed.ok());
    EXPECT_FALSE(failed.error.isEmpty());
    EXPECT_EQ(prefs.getString(QStringLiteral("k")), QStringLiteral("new"));
    // The failed write stopped at the ".tmp" file, so the file itself still has the old value
    // while `prefs` answers with the new one.
    EXPECT_EQ(PreferencesStore(path()).getString(QStringLiteral("k")), QStringLiteral("old"));
    EXPECT_EQ(failedKeys, QStringList{QStringLiteral("k")});
    {
        // A write the app makes on its own fails as plainly, and is not reported.
        const PreferencesStore::Untold untold(prefs);
        // While `untold` lives, the failure shows only in the returned result. writeFailed is not
        // emitted, so failedKeys keeps its single "k".
        EXPECT_FALSE(prefs.setBool(QStringLiteral("own"), true).ok());
    }
    EXPECT_EQ(failedKeys, QStringList{QStringLiteral("k")});

    // Writing the same value again, once the disk takes it, saves it.
    ASSERT_TRUE(QDir(path() + QStringLiteral(".tmp")).removeRecursively());
    // Memory already holds "new" here, so a store that skipped every equal value would leave "old"
    // on disk. It has to remember that the last save failed.
    EXPECT_TRUE(prefs.setString(QStringLiteral("k"), QStringLiteral("new")));
    EXPECT_EQ(PreferencesStore(path()).getString(QStringLiteral("k")), QStringLiteral("new"));
}

TEST_F(PreferencesStoreTest, UnreadableFileIsKeptAsideAndStoreStartsEmpty)
{
    const QString aside = path() + QStringLiteral(".corrupt");
    // Four ways to be unreadable: JSON cut off in the middle, valid JSON that is not an object, an
    // empty file, and a string with bytes that are not UTF-8.
    for (const QByteArray &bad : {QByteArray("{\"a\": tru"), QByteArray("[1, 2]"), QByteArray(""),
                                  QByteArray("{\"s\": \"\xff\xfe\"}")}) {
        SCOPED_TRACE(bad.toStdString());
        // The copy from the round before has to go, so that what is read from `aside` below comes
        // from this round.
        QFile::remove(aside);
        writeRaw(path(), bad);
        PreferencesStore prefs(path());
        EXPECT_TRUE(prefs.keys().isEmpty());
        // The file is moved and not copied, so nothing is left at the path until the next write.
        EXPECT_FALSE(QFile::exists(path()));
        EXPECT_EQ(readAll(aside), bad);

        ASSERT_TRUE(prefs.setBool(QStringLiteral("fresh"), true));
        EXPECT_EQ(PreferencesStore(path()).getBool(QStringLiteral("fresh")), true);
        EXPECT_EQ(readAll(aside), bad);
    }
}

TEST_F(PreferencesStoreTest, ValuesOfOtherKindsInTheFileAreKept)
{
    // "big" is 2^64 - 1, beyond the qint64 range, and must give no value instead of wrapping to
    // -1. In "mixed" a single item that is not a string is enough to refuse the whole list.
    writeRaw(path(), R"({"f": 1.5, "n": null, "o": {"x": 1}, "mixed": ["a", 1], "big": 18446744073709551615})");
    PreferencesStore prefs(path());
    EXPECT_FALSE(prefs.getInt(QStringLiteral("f")).has_value());
    EXPECT_FALSE(prefs.getInt(QStringLiteral("big")).has_value());
    EXPECT_FALSE(prefs.getStringList(QStringLiteral("mixed")).has_value());
    EXPECT_TRUE(prefs.contains(QStringLiteral("n")));

    ASSERT_TRUE(prefs.setString(QStringLiteral("t"), QStringLiteral("y")));
    // Setting one key rewrites the file, so the values no getter can return must be carried along.
    // Comparing parsed JSON leaves key order and spacing out of it.
    const auto saved = nlohmann::json::parse(readAll(path()).toStdString());
    EXPECT_EQ(saved, nlohmann::json::parse(R"({"f": 1.5, "n": null, "o": {"x": 1}, "mixed": ["a", 1],
                                               "big": 18446744073709551615, "t": "y"})"));
}

}  // namespace
