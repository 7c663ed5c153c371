/*
 * Checks the monthly store of seen destinations, its merging into the live traffic cards and the
 * removal of an older log directory. MonitorHistoryTest gives the store a temporary file and a
 * clock the test moves by hand, so saving intervals and the turn of a month need no waiting. A
 * test writes or omits the JSON file, awaits load(), feeds observe() or accountChanged(), and
 * compares the entries in memory with the file on disk. Account changes finish their file work
 * later, so settleEvents() has to run before the disk is checked. The merge and purge tests need
 * no store.
 */
#include "async_test_support.h"
#include "features/network/application/legacy_destination_log_purge.h"
#include "features/network/application/monitor_history.h"
#include "network_test_support.h"
#include "vpn_engine_doubles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ostrel::network {
namespace {

using testing::card;
using testing::cardLines;
using testing::dest;
using Json = nlohmann::json;

// GoogleTest builds a new fixture for each test, so no test sees the file or the clock of another.
class MonitorHistoryTest : public ::testing::Test {
protected:
    std::shared_ptr<MonitorHistory> makeHistory(std::optional<QString> account = QStringLiteral("user-a"))
    {
        MonitorHistory::Settings settings;
        // The path and the clock are passed as functions that read the fixture when called.
        // Changing `now` therefore acts on a store already built, and the store must not call them
        // after the fixture is gone.
        settings.file = [this] { return path(); };
        settings.now = [this] { return now; };
        settings.account = std::move(account);
        return std::make_shared<MonitorHistory>(std::move(settings));
    }
    // The subdirectory does not exist at first. A test that starts without a file relies on the
    // store to create it when it saves.
    QString path() const { return dir.filePath(QStringLiteral("monitor_history/v1.json")); }
    // nlohmann's default object sorts its keys, so "rows" is written before "u" in these files.
    // The reader therefore meets the rows before it knows whose they are.
    void writeFile(const Json &document) const { writeText(QByteArray::fromStdString(document.dump())); }
    void writeText(const QByteArray &text) const
    {
        QDir().mkpath(QFileInfo(path()).path());
        // Opening with WriteOnly cuts off earlier content, so a test can call this repeatedly; the
        // file is flushed and closed when it leaves scope.
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    Json readFile() const
    {
        QFile file(path());
        // A missing file gives a JSON null, whose "rows" then count as 0, so a check fails with a
        // number instead of an exception.
        if (!file.open(QIODevice::ReadOnly))
            return nullptr;
        // The last argument turns parse exceptions off; bad text gives a discarded value.
        return Json::parse(file.readAll().toStdString(), nullptr, false);
    }
    // Keeps the order of entries(), so comparisons check the sorting as well as the keys.
    static QStringList keys(const MonitorHistory &history)
    {
        QStringList out;
        for (const auto &entry : history.entries())
            out << entry.key();
        return out;
    }
    qint64 ms(const QDateTime &time) const { return time.toMSecsSinceEpoch(); }

    QTemporaryDir dir;
    // The middle of a month leaves room to move the clock by seconds without crossing into another
    // one.
    QDateTime now{QDate(2026, 3, 15), QTime(10, 0)};
};

TEST_F(MonitorHistoryTest, LoadKeepsValidRowsByTheirStrictTypes)
{
    const qint64 t = ms(now.addSecs(-60));
    // A bad required field drops its row, while a bad optional one falls back to a default. So
    // "port.text" stays, with port 0, no protocol, route "proxy" and icon "globe", because its
    // text port, lower-case "tcp", upper-case "DIRECT" and numeric icon do not count. "fraction"
    // goes, because 1.5 is not a whole time.
    writeFile({{"v", 1}, {"u", "user-a"}, {"rows", Json::array({
        Json{{"h", "Example.com"}, {"c", "Others"}, {"f", t}, {"l", t}, {"r", "direct"}, {"p", "TCP"}, {"o", 443}},
        Json{{"h", "example.COM"}, {"c", "Zoom"}, {"f", t}, {"l", t}},                      // same key: the first wins
        Json{{"h", ""}, {"i", "203.0.113.5"}, {"c", "Zoom"}, {"f", t}, {"l", t}},          // keyed by its IP
        Json{{"h", "port.text"}, {"c", "A"}, {"f", t}, {"l", t}, {"o", "443"}, {"p", "tcp"}, {"r", "DIRECT"}, {"k", 5}},
        Json{{"h", "port.big"}, {"c", "A"}, {"f", t}, {"l", t}, {"o", 65536}},
        Json{{"h", "fraction"}, {"c", "A"}, {"f", 1.5}, {"l", t}},                         // skipped
        Json{{"h", "nolabel"}, {"c", ""}, {"f", t}, {"l", t}},                             // skipped
        Json{{"h", ""}, {"i", ""}, {"c", "A"}, {"f", t}, {"l", t}},                        // skipped
        Json{{"i", "198.51.100.1"}, {"c", "A"}, {"f", t}, {"l", t}},                       // no "h": skipped
        Json("not a row"),
    })}});
    auto history = makeHistory();
    testing::waitOrThrow(history->load());
    ASSERT_EQ(history->size(), 4);
    const auto entries = history->entries();
    // Keys are in lower case, and the IP stands in when the host is empty. The four rows share one
    // last-seen time and stay in file order.
    EXPECT_EQ(keys(*history), (QStringList{"example.com", "203.0.113.5", "port.text", "port.big"}));
    // "Others" comes from the first of the two example.com rows; the later "Zoom" row did not
    // overwrite it.
    EXPECT_EQ(entries[0].cardLabel, QStringLiteral("Others"));
    EXPECT_EQ(entries[0].route, QStringLiteral("direct"));
    EXPECT_EQ(entries[0].port, 443);
    EXPECT_EQ(entries[1].iconKey, QStringLiteral("globe"));
    EXPECT_EQ(entries[1].route, QStringLiteral("proxy"));
    EXPECT_EQ(entries[1].protocol, QString());
    EXPECT_EQ(entries[1].port, 0);
    EXPECT_EQ(entries[2].port, 0);
    EXPECT_EQ(entries[2].protocol, QString());
    EXPECT_EQ(entries[2].route, QStringLiteral("proxy"));
    EXPECT_EQ(entries[2].iconKey, QStringLiteral("globe"));
    // 65536 is one past the highest port, so it becomes 0 like a missing one, and the row is kept.
    EXPECT_EQ(entries[3].port, 0);
}

TEST_F(MonitorHistoryTest, UnreadableFilesKeepTheReadablePrefixAndTheFile)
{
    const qint64 t = ms(now);
    struct Case {
        const char *what;
        QByteArray text;
        int rows;
    };
    // In the last case the bad time stops the reading instead of skipping a row: a.test was
    // already taken, and c.test after it is lost, which leaves 1 and not 2.
    const Case cases[] = {
        {"malformed JSON", "{\"v\":1,\"rows\":[", 0},
        {"a list at the top", "[]", 0},
        {"rows not a list", "{\"rows\":{}}", 0},
        {"a time out of range after one good row",
         QByteArray::fromStdString(Json{{"u", "user-a"}, {"rows", Json::array({Json{{"h", "a.test"}, {"c", "A"}, {"f", t}, {"l", t}},
                                                                         Json{{"h", "b.test"}, {"c", "A"}, {"f", t}, {"l", std::int64_t(9000000000000000)}},
                                                                         Json{{"h", "c.test"}, {"c", "A"}, {"f", t}, {"l", t}}})}}
                                       .dump()),
         1},
    };
    for (const Case &c : cases) {
        writeText(c.text);
        auto history = makeHistory();
        // Damaged content must not surface as an exception from load(), since waitOrThrow would
        // pass it on and fail the test.
        testing::waitOrThrow(history->load());
        EXPECT_EQ(history->size(), c.rows) << c.what;
        // Loading leaves a damaged file in place, so what could not be read is not destroyed by a
        // start of the program.
        EXPECT_TRUE(QFile::exists(path())) << c.what;
    }
}

TEST_F(MonitorHistoryTest, ObservationsAddRefreshTrimAndSave)
{
    auto history = makeHistory();
    testing::waitOrThrow(history->load());
    int notified = 0;
    QObject::connect(history.get(), &MonitorHistory::changed, [&notified] { ++notified; });

    // idle.test has moved no bytes but still becomes a row when first seen; traffic matters for
    // refreshing it later.
    const QList<vpn::VpnTrafficService> first{card("Zoom", 1, 1, {dest("zoom.us", 5, 5), dest("idle.test", 0, 0)})};
    history->observe(first, true);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(readFile()["rows"].size(), 2u);  // the first dirty observation saves at once
    EXPECT_EQ(readFile()["u"], "user-a");
    // The file lists visited hosts, so neither the group nor others may read it.
    EXPECT_EQ(QFileInfo(path()).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());

    // Ten seconds on: refreshed with traffic only, no notification, no save before 20 s.
    const QDateTime seen = now;
    // The clock now stands 10 s after the first save, within the 20 s interval, so the changes
    // below stay in memory.
    now = now.addSecs(10);
    // The Slack destination has no host name, so its address serves as the key and it counts as a
    // new row.
    const QList<vpn::VpnTrafficService> second{card("Zoom", 1, 1, {dest("zoom.us", 6, 6), dest("idle.test", 0, 0)}),
                                               card("Slack", 1, 1, {dest("", 1, 1, "198.51.100.2")})};
    history->observe(second, true);
    EXPECT_EQ(notified, 2);  // a row was added
    auto entries = history->entries();
    ASSERT_EQ(entries.size(), 3);
    // Entries are sorted by last-seen time, newest first, so a row refreshed just now is at the
    // front.
    EXPECT_EQ(entries[0].lastSeen, now);
    const auto idle = std::find_if(entries.begin(), entries.end(), [](const auto &e) { return e.host == "idle.test"; });
    EXPECT_EQ(idle->lastSeen, seen);  // zero bytes never refresh a row
    // Memory holds three rows while the file still has two, because the interval has not passed.
    EXPECT_EQ(readFile()["rows"].size(), 2u);
    now = now.addSecs(1);
    history->observe(second, true);
    // Refreshing known rows sends no signal, which spares listeners an update for each traffic
    // sample.
    EXPECT_EQ(notified, 2);
    // This makes 21 s since the first save, so the next observation writes the third row.
    now = now.addSecs(10);
    history->observe(second, true);
    EXPECT_EQ(readFile()["rows"].size(), 3u);

    // A disconnect saves a dirty store once more.
    now = now.addSecs(1);
    history->observe({card("Zoom", 1, 1, {dest("zoom.us", 9, 9), dest("new.test", 1, 1)})}, true);
    // One second after the last save the interval would hold the write back; the disconnect
    // overrides it, as no later observation may come.
    history->observe({}, false);
    // The four rows are zoom.us, idle.test, the Slack address and new.test.
    EXPECT_EQ(readFile()["rows"].size(), 4u);
    EXPECT_FALSE(history->dirty());

    // Rows made from the history itself are never observed.
    vpn::VpnTrafficDestination fromHistory = dest("old.test", 1, 1);
    // This field marks a destination that came from the merge. Without the check, showing the
    // history would feed it back and keep renewing old rows.
    fromHistory.historyLastSeen = now;
    history->observe({card("Zoom", 0, 0, {fromHistory})}, true);
    EXPECT_EQ(history->size(), 4);

    // The month turns: last month's rows go at the next observation, and from the file.
    now = QDateTime(QDate(2026, 4, 1), QTime(0, 0, 1));
    history->observe({card("Zoom", 1, 1, {dest("april.test", 1, 1)})}, true);
    EXPECT_EQ(keys(*history), QStringList{"april.test"});
    // The last save is weeks old by this clock, so the observation that drops the March rows also
    // writes the file.
    EXPECT_EQ(readFile()["rows"].size(), 1u);
}

TEST_F(MonitorHistoryTest, KeepsTheNewest3000Rows)
{
    Json rows = Json::array();
    for (int i = 0; i < 3001; ++i) {
        // Row i was last seen 3001 - i seconds ago, so h0 is the oldest and h3000 was seen one
        // second ago. The whole span is under an hour and stays in the same month, which leaves
        // the row limit as the reason for a removal.
        const qint64 t = ms(now.addSecs(-3001 + i));
        rows.push_back({{"h", "h" + std::to_string(i) + ".test"}, {"c", "A"}, {"f", t}, {"l", t}});
    }
    writeFile({{"u", "user-a"}, {"rows", rows}});
    auto history = makeHistory();
    testing::waitOrThrow(history->load());
    EXPECT_EQ(history->size(), 3000);
    EXPECT_FALSE(keys(*history).contains(QStringLiteral("h0.test")));
    // Trimming during load marks the store as changed, so the next save also removes the surplus
    // row from the file.
    EXPECT_TRUE(history->dirty());
}

TEST_F(MonitorHistoryTest, TheMonthBelongsToOneAccount)
{
    const qint64 t = ms(now);
    const Json fileOfA{{"v", 1}, {"u", "user-a"}, {"rows", Json::array({Json{{"h", "a.test"}, {"c", "A"}, {"f", t}, {"l", t}}})}};

    // Another account at start: nothing of A's shows and its file goes.
    writeFile(fileOfA);
    // The file names user-a in "u" and the store starts as user-b, so load() has to compare the
    // two before it keeps rows.
    auto asB = makeHistory(QStringLiteral("user-b"));
    testing::waitOrThrow(asB->load());
    EXPECT_EQ(asB->size(), 0);
    EXPECT_FALSE(QFile::exists(path()));

    // Signed out at start (a failed restore): A signing in keeps A's month, B does not.
    writeFile(fileOfA);
    auto signedOut = makeHistory(std::nullopt);
    testing::waitOrThrow(signedOut->load());
    // The arguments are the former account and the new one; no former account means a sign-in and
    // not a switch.
    signedOut->accountChanged(std::nullopt, QStringLiteral("user-a"));
    // Waiting here gives a wrongly scheduled deletion time to happen, so the check that the file
    // exists means something.
    testing::settleEvents();
    EXPECT_EQ(signedOut->size(), 1);
    EXPECT_TRUE(QFile::exists(path()));
    auto again = makeHistory(std::nullopt);
    testing::waitOrThrow(again->load());
    again->accountChanged(std::nullopt, QStringLiteral("user-b"));
    // The rows leave memory at once, before events are processed; the file follows after
    // settleEvents().
    EXPECT_EQ(again->size(), 0);
    testing::settleEvents();
    EXPECT_FALSE(QFile::exists(path()));

    // Signing out, or switching, empties the store and deletes the file; it stays usable.
    writeFile(fileOfA);
    auto asA = makeHistory();
    testing::waitOrThrow(asA->load());
    EXPECT_EQ(asA->size(), 1);
    asA->accountChanged(QStringLiteral("user-a"), std::nullopt);
    EXPECT_EQ(asA->size(), 0);
    testing::settleEvents();
    EXPECT_FALSE(QFile::exists(path()));
    asA->observe({card("Zoom", 1, 1, {dest("after.test", 1, 1)})}, true);
    EXPECT_EQ(asA->size(), 1);
    // With nobody signed in, new rows are saved under an empty account name and no longer under
    // user-a.
    EXPECT_EQ(readFile()["u"], "");
}

TEST(MonitorHistoryMerge, RowsJoinTheirCardsAndOthersStaysLast)
{
    const QDateTime base(QDate(2026, 3, 15), QTime(9, 0));
    // The minute sets how recent a row is, and the caller lists rows from high to low because the
    // merge relies on that order.
    const auto row = [&base](const QString &host, const QString &label, int minute) {
        MonitorHistoryEntry entry;
        entry.host = host;
        entry.cardLabel = label;
        entry.iconKey = label == "Zoom" ? QStringLiteral("video.fill") : QStringLiteral("globe");
        entry.firstSeen = entry.lastSeen = base.addSecs(60 * minute);
        return entry;
    };
    // "Others" is already last here; the merge has to put new cards between it and the live ones.
    const QList<vpn::VpnTrafficService> live{card("Slack", 5, 5, {dest("live.slack")}), card("Others", 1, 1, {dest("x.test")})};
    // Newest first, as entries() gives them.
    const QList<MonitorHistoryEntry> entries{row("zoom.old", "Zoom", 9), row("LIVE.slack", "Slack", 8),
                                             row("slack.old", "Slack", 7), row("o.old", "Others", 6),
                                             row("tele.old", "Telegram", 5), row("zoom.older", "Zoom", 4)};
    const auto merged = mergeMonitorHistory(live, entries);
    // LIVE.slack matches live.slack without regard to case and is not added twice. Zoom precedes
    // Telegram because its newest row is from minute 9 against 5. Both follow the live Slack card,
    // and Others closes the list although its row is newer than Telegram's.
    EXPECT_EQ(cardLines(merged), (QStringList{"Slack 5/5 [live.slack slack.old]", "Zoom 0/0 [zoom.old zoom.older]",
                                              "Telegram 0/0 [tele.old]", "Others 1/1 [x.test o.old]"}));
    EXPECT_EQ(merged[1].iconKey, QStringLiteral("video.fill"));
    // Live destinations carry no history time. Rows from the store carry their last-seen time and
    // zero bytes, so the card totals stay 5/5 and 1/1.
    EXPECT_FALSE(merged[0].destinations[0].historyLastSeen);
    EXPECT_EQ(merged[0].destinations[1].historyLastSeen, base.addSecs(7 * 60));
    EXPECT_EQ(merged[0].destinations[1].upBytes, 0);

    // Only live rows, or none: the same list.
    EXPECT_EQ(cardLines(mergeMonitorHistory(live, {row("live.slack", "Slack", 1)})), cardLines(live));
    EXPECT_EQ(cardLines(mergeMonitorHistory(live, {})), cardLines(live));
    // An Others row with no live Others card makes one, last.
    const auto noOthers = mergeMonitorHistory({live[0]}, {row("o.old", "Others", 1), row("z.old", "Zoom", 0)});
    // The Zoom row is a minute older than the Others row and still comes first, so the rule for
    // Others outranks recency.
    EXPECT_EQ(cardLines(noOthers), (QStringList{"Slack 5/5 [live.slack]", "Zoom 0/0 [z.old]", "Others 0/0 [o.old]"}));
}

// The former destination log goes at start; links in or at "netlog" go as links, so what
// they point to outside stays.
TEST(LegacyDestinationLogPurge, RemovesTheLogAndNothingItLinksTo)
{
    // The link shapes differ in depth: one makes "netlog" itself a link, the other is a real
    // directory with a link to a directory and a link to a file inside.
    enum class Shape { Missing, Directory, LinkToOutside, HoldsLinksToOutside };
    for (const Shape shape : {Shape::Missing, Shape::Directory, Shape::LinkToOutside, Shape::HoldsLinksToOutside}) {
        // Adds the shape's number to failure messages, since the four shapes share the same
        // checks.
        SCOPED_TRACE(int(shape));
        QTemporaryDir support;
        QTemporaryDir outside;
        // The nested directory shows whether a removal followed a link and went down into its
        // target.
        ASSERT_TRUE(QDir().mkpath(outside.filePath(QStringLiteral("keep/deeper"))));
        const QStringList outsideFiles = {outside.filePath(QStringLiteral("keep/a.txt")),
                                          outside.filePath(QStringLiteral("keep/deeper/b.txt")),
                                          outside.filePath(QStringLiteral("c.txt"))};
        for (const QString &file : outsideFiles) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("outside");
        }
        const QString netlog = support.filePath(QStringLiteral("netlog"));
        switch (shape) {
        case Shape::Missing:
            break;
        case Shape::Directory: {
            ASSERT_TRUE(QDir().mkpath(netlog + QStringLiteral("/2024")));
            // The inner block closes this file before the purge runs.
            QFile f(netlog + QStringLiteral("/2024/day.log"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("example.org");
            break;
        }
        case Shape::LinkToOutside:
            ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("keep")), netlog));
            break;
        case Shape::HoldsLinksToOutside:
            ASSERT_TRUE(QDir().mkpath(netlog));
            ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("keep")), netlog + QStringLiteral("/dir")));
            ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("c.txt")), netlog + QStringLiteral("/file")));
            break;
        }

        // For the Missing shape this also checks that the purge accepts a directory with no log in
        // it.
        ostrel::testing::waitOrThrow(purgeLegacyDestinationLog(support.path()));

        // exists() follows links and is false for one whose target is gone, so isSymLink() is
        // needed to notice a link left behind.
        EXPECT_FALSE(QFileInfo(netlog).exists() || QFileInfo(netlog).isSymLink());
        for (const QString &file : outsideFiles)
            EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
        // Just the log goes; the support directory that held it has to remain.
        EXPECT_TRUE(QDir(support.path()).exists());
    }
}

}  // namespace
}  // namespace ostrel::network
