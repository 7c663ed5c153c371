/*
 * Checks how traffic counters become rates, texts and daily totals without waiting on real time: a
 * test passes the sample time in, or sets the clock that the recorder reads. Rates come from
 * growing per-app totals, daily usage from the differences between successive readings, and stored
 * days go through a real preferences file in a temporary directory. The last test sends days
 * through a method channel whose handler it scripts. Readings have to be fed in order, since the
 * expected numbers build on the ones before.
 */
#include "async_test_support.h"
#include "features/network/application/monitor_speed_limits.h"
#include "features/network/application/usage_day_history.h"
#include "network_test_support.h"

#include "core/platform/preferences_store.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace ostrel::network {
namespace {

using testing::card;

// A notifier driven by hand: ingest() is the whole rule.
class Rates : public MonitorRatesNotifier {
public:
    using MonitorRatesNotifier::ingest;
};

// The numbers are running totals, not increments: a rate, or a fall, shows only against an earlier
// sample of the same app.
QList<vpn::VpnTrafficService> counters(qint64 up, qint64 down, const QString &app = QStringLiteral("Zoom"))
{
    return {card(app, up, down, {})};
}

TEST(MonitorRates, WindowOfThreeToFiveSeconds)
{
    Rates rates;
    constexpr qint64 s = 1000000;
    EXPECT_TRUE(rates.ingest(counters(0, 0), 0).isEmpty());                     // first sight: no rate
    EXPECT_TRUE(rates.ingest(counters(100, 100), 2 * s).isEmpty());             // 2 s: still none
    // MonitorRate holds the download first, while counters() takes the upload first: 4000000 bytes
    // down over 4000 ms give 1000000, and 1000000 up give 250000. If the extra 500 µs counted, the
    // download would come out as 999875.
    const MonitorRates first = rates.ingest(counters(1000000, 4000000), 4 * s + 500);  // 4.0005 s: 4000 ms
    EXPECT_EQ(first.value(QStringLiteral("Zoom")), (MonitorRate{1000000, 250000}));

    // A counter that falls keeps the old rate until 3 s of new samples exist.
    EXPECT_EQ(rates.ingest(counters(10, 4000000), 5 * s).value(QStringLiteral("Zoom")), (MonitorRate{1000000, 250000}));
    // Only 2 s lie between this and the sample at 5 s, where the upload fell from 1000000 to 10,
    // so the old rate stands.
    EXPECT_EQ(rates.ingest(counters(20, 4000000), 7 * s).value(QStringLiteral("Zoom")), (MonitorRate{1000000, 250000}));
    // 3 s after the fall: (3010 - 10) / 3 gives 1000 up, and the unchanged download gives 0.
    EXPECT_EQ(rates.ingest(counters(3010, 4000000), 8 * s).value(QStringLiteral("Zoom")), (MonitorRate{0, 1000}));

    // An empty list changes nothing; an app missing once starts again without a rate.
    EXPECT_EQ(rates.ingest({}, 9 * s).value(QStringLiteral("Zoom")), (MonitorRate{0, 1000}));
    // A list with entries that lacks an app drops that app's rate, unlike the empty list before
    // it.
    EXPECT_FALSE(rates.ingest(counters(1, 1, QStringLiteral("Slack")), 10 * s).contains(QStringLiteral("Zoom")));
    EXPECT_TRUE(rates.ingest(counters(5000, 5000), 11 * s).isEmpty());
    EXPECT_TRUE(rates.ingest(counters(6000, 6000), 13 * s).isEmpty());
    // Measured from the sample at 11 s: (8000 - 5000) / 3 is 1000.
    EXPECT_EQ(rates.ingest(counters(8000, 8000), 14 * s).value(QStringLiteral("Zoom")), (MonitorRate{1000, 1000}));
}

TEST(MonitorRates, KeepsAboutFiveSecondsOfSamples)
{
    Rates rates;
    constexpr qint64 s = 1000000;
    // Two samples far apart are never trimmed: the span covers both.
    rates.ingest(counters(0, 0), 0);
    EXPECT_EQ(rates.ingest(counters(60000, 0), 60 * s).value(QStringLiteral("Zoom")).up, 1000);
    // One per second: the window is the last 5 s plus one older sample.
    for (int i = 61; i <= 70; ++i)
        rates.ingest(counters(60000 + (i - 60) * 2000, 0), i * s);
    // The total is now 82000. Against the sample at 65 s, 70000, that is 12000 bytes in 6 s, or
    // 2000. If the sample at 0 s were still held, the result would be about 1154.
    EXPECT_EQ(rates.ingest(counters(60000 + 11 * 2000, 0), 71 * s).value(QStringLiteral("Zoom")).up, 2000);
}

TEST(MonitorRates, RateTexts)
{
    // The pairs sit on the rounding edges: 512 bytes are half a KB and round up, 511 round down.
    // The unit is chosen before rounding, so 1048575 stays "1024 KB/s". 1.05 MB is 1101004.8
    // bytes, so 1101005 shows 1.1 and 1101004 shows 1, without ".0".
    const std::pair<qint64, const char *> cases[] = {
        {-5, "0 KB/s"},       {0, "0 KB/s"},        {512, "1 KB/s"},      {511, "0 KB/s"},
        {1048575, "1024 KB/s"}, {1048576, "1 MB/s"}, {1572864, "1.5 MB/s"}, {5242880, "5 MB/s"},
        {104857600, "100 MB/s"}, {1101005, "1.1 MB/s"}, {1101004, "1 MB/s"}, {65536, "64 KB/s"},
    };
    for (const auto &[value, text] : cases)
        EXPECT_EQ(monitorRateText(value), QString::fromLatin1(text)) << value;

    // 839680 / 1024 is 820. The separator dot is part of capLabel, so a line without a cap leaves
    // no stray dot.
    const MonitorLimitLine capped = monitorLimitLine(839680, 1048576, false);
    EXPECT_EQ(capped.nowLabel + capped.rate + capped.capLabel + capped.cap, QStringLiteral("NOW 820 KB/s \u00B7 CAP 1 MB/s"));
    const MonitorLimitLine odd = monitorLimitLine(0, 65536, false);
    EXPECT_EQ(odd.capLabel + odd.cap, QStringLiteral(" \u00B7 CAP 64 KB/s"));
    // A disabled line shows 0 whatever rate is passed in, here 900000.
    const MonitorLimitLine disabled = monitorLimitLine(900000, 0, true);
    EXPECT_EQ(disabled.nowLabel + disabled.rate + disabled.capLabel, QStringLiteral("NOW 0 KB/s"));
    EXPECT_EQ(monitorLimitChipText(0), QStringLiteral("Off"));
    EXPECT_EQ(monitorLimitChipText(262144), QStringLiteral("256 KB/s"));
    EXPECT_EQ(monitorLimitChipKey(QStringLiteral("Upload"), 262144), QStringLiteral("limit-Upload-262144"));
    // In this pair the upload comes first, the reverse of MonitorRate. A direction whose limit is
    // 0 gets no tag.
    EXPECT_EQ(monitorLimitTagTexts({262144, 0}), QStringList{QStringLiteral("\u2191 256 KB/s")});
    EXPECT_EQ(monitorLimitTagTexts({262144, 1048576}), (QStringList{"\u2191 256 KB/s", "\u2193 1 MB/s"}));
    EXPECT_TRUE(monitorLimitTagTexts({0, 0}).isEmpty());
}

// The recorder over a real preferences file, on a clock the test sets.
class UsageDaysTest : public ::testing::Test {
protected:
    void SetUp() override { prefs = std::make_shared<platform::PreferencesStore>(dir.filePath(QStringLiteral("prefs.json"))); }
    // The clock reads the fixture's `now` at each call, so changing it also moves recorders that
    // already exist. They must not outlive the fixture.
    DesktopUsageRecorder recorder() { return DesktopUsageRecorder(prefs, [this] { return now; }); }
    static QList<std::tuple<QDate, qint64, qint64>> days(const DesktopUsageRecorder &r)
    {
        QList<std::tuple<QDate, qint64, qint64>> out;
        for (const UsageDay &day : r.list())
            out.append({day.day.date(), day.upBytes, day.downBytes});
        return out;
    }

    // Declared before the store, so it is destroyed after it and the directory outlasts its user.
    QTemporaryDir dir;
    std::shared_ptr<platform::PreferencesStore> prefs;
    QDateTime now{QDate(2026, 3, 10), QTime(12, 0)};
};

TEST_F(UsageDaysTest, CountsDeltasPerLocalDayAndRestartsWithTheCounters)
{
    auto r = recorder();
    r.observe(true, 0, 0);
    r.observe(true, 1000, 500);
    EXPECT_TRUE(prefs->contains(kUsageDaysPreferenceKey));  // the first traffic saves at once
    r.observe(true, 1600, 900);
    r.observe(true, 1600, 900);  // nothing new: no bucket change
    EXPECT_EQ(days(r), (QList<std::tuple<QDate, qint64, qint64>>{{QDate(2026, 3, 10), 1600, 900}}));
    // A fall is judged for each counter alone: the upload adds its whole 300 to 1600, while the
    // download, which grew from 900 to 950, adds only 50.
    r.observe(true, 300, 950);   // the core restarted its totals: 300 counts
    EXPECT_EQ(std::get<1>(days(r).first()), 1900);

    // Each side of midnight goes to its own day.
    now = QDateTime(QDate(2026, 3, 10), QTime(23, 59, 59, 500));
    r.observe(true, 400, 950);
    now = QDateTime(QDate(2026, 3, 11), QTime(0, 0, 0, 500));
    r.observe(true, 450, 950);
    // 400 - 300 brings 10 March to 2000; a second later 450 - 400 puts 50 on 11 March.
    EXPECT_EQ(days(r), (QList<std::tuple<QDate, qint64, qint64>>{{QDate(2026, 3, 10), 2000, 950}, {QDate(2026, 3, 11), 50, 0}}));

    // Leaving connected saves; the first reading of the next period counts its whole values.
    r.observe(false, 0, 0);
    // A second recorder over the same store sees only what was saved, so equal lists prove that
    // the disconnect wrote the days.
    DesktopUsageRecorder reread = recorder();
    EXPECT_EQ(days(reread), days(r));
    r.observe(true, 0, 0);
    r.observe(true, 10, 10);
    // 50 from before the break plus 10 gives 60 up; the download goes from 0 to 10.
    EXPECT_EQ(days(r).last(), (std::tuple<QDate, qint64, qint64>{QDate(2026, 3, 11), 60, 10}));

    // clear() empties the days and the preference; counting goes on from the last reading.
    testing::waitOrThrow(r.clear());
    EXPECT_TRUE(r.list().isEmpty());
    EXPECT_FALSE(prefs->contains(kUsageDaysPreferenceKey));
    r.observe(true, 15, 10);
    // 15 - 10 leaves 5 up and 10 - 10 leaves 0 down: the baseline survived clear(), or the whole
    // 15 and 10 would count.
    EXPECT_EQ(days(r), (QList<std::tuple<QDate, qint64, qint64>>{{QDate(2026, 3, 11), 5, 0}}));
}

TEST_F(UsageDaysTest, KeepsTodayAndThe34DaysBefore)
{
    // 1 March of a non-leap year keeps 26 January as its oldest day.
    QStringList stored;
    for (const QDate &date : {QDate(2027, 1, 25), QDate(2027, 1, 26), QDate(2027, 2, 28)})
        stored << QStringLiteral("{\"dayStartMs\":%1,\"upBytes\":1,\"downBytes\":2}").arg(date.startOfDay().toMSecsSinceEpoch());
    prefs->setString(kUsageDaysPreferenceKey, QStringLiteral("[%1]").arg(stored.join(u',')));
    // 26 to 31 January are 6 days, February has 28, and 1 March makes 35: today and the 34 before.
    now = QDateTime(QDate(2027, 3, 1), QTime(8, 0));
    auto r = recorder();
    EXPECT_EQ(r.list().size(), 3);  // loading does not trim
    // New traffic triggers the trimming that loading left undone: 25 January goes, and today's
    // bucket appears with the whole first reading.
    r.observe(true, 5, 5);
    EXPECT_EQ(days(r), (QList<std::tuple<QDate, qint64, qint64>>{
                           {QDate(2027, 1, 26), 1, 2}, {QDate(2027, 2, 28), 1, 2}, {QDate(2027, 3, 1), 5, 5}}));
}

TEST_F(UsageDaysTest, StoredTextRules)
{
    const qint64 day = QDate(2026, 3, 9).startOfDay().toMSecsSinceEpoch();
    // A moment inside the day rather than its start; loading has to bring it back to the day's
    // start for the two items to meet in one bucket.
    const qint64 afternoon = day + 15 * 3600 * 1000;
    struct Case {
        const char *what;
        QString text;
        QList<std::tuple<QDate, qint64, qint64>> expected;
    };
    // Two kinds of bad input differ. A wrong type costs only its item or its field: a fractional
    // or negative count becomes 0, and a missing one too. A day outside the range discards the
    // whole list, even the good item before it.
    const Case cases[] = {
        {"not JSON", QStringLiteral("{"), {}},
        {"an object", QStringLiteral("{}"), {}},
        {"15:00 of a day, then the same day again: the later wins",
         QStringLiteral("[{\"dayStartMs\":%1,\"upBytes\":7,\"downBytes\":8},{\"dayStartMs\":%2,\"upBytes\":3,\"downBytes\":-4}]")
             .arg(afternoon).arg(day),
         {{QDate(2026, 3, 9), 3, 0}}},
        {"malformed items are skipped", QStringLiteral("[1,{\"dayStartMs\":\"x\"},{\"dayStartMs\":%1,\"upBytes\":1.5}]").arg(day),
         {{QDate(2026, 3, 9), 0, 0}}},
        {"a day out of range empties everything",
         QStringLiteral("[{\"dayStartMs\":%1},{\"dayStartMs\":9000000000000000}]").arg(day), {}},
        {"the lowest 64-bit day empties everything",
         QStringLiteral("[{\"dayStartMs\":%1},{\"dayStartMs\":-9223372036854775808}]").arg(day), {}},
        {"the highest 64-bit day empties everything",
         QStringLiteral("[{\"dayStartMs\":%1},{\"dayStartMs\":9223372036854775807}]").arg(day), {}},
    };
    for (const Case &c : cases) {
        prefs->setString(kUsageDaysPreferenceKey, c.text);
        EXPECT_EQ(days(recorder()), c.expected) << c.what;
        // Reading must not rewrite the preference, even when nothing in it could be used.
        EXPECT_EQ(prefs->getString(kUsageDaysPreferenceKey), c.text) << "kept until the next save: " << c.what;
    }
}

TEST_F(UsageDaysTest, ADaylightSavingDayIsOneBucket)
{
    // The time zone belongs to the whole process, so the old value is kept to be put back at the
    // end.
    const QByteArray previous = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    // Makes the C library read TZ again; setting the variable alone need not change the zone in
    // use.
    tzset();
    // 29 March 2026 has 23 hours in Berlin.
    now = QDateTime(QDate(2026, 3, 29), QTime(1, 30));
    auto r = recorder();
    r.observe(true, 0, 0);
    r.observe(true, 100, 0);
    now = QDateTime(QDate(2026, 3, 29), QTime(23, 30));
    r.observe(true, 150, 0);
    now = QDateTime(QDate(2026, 3, 30), QTime(0, 30));
    r.observe(true, 170, 0);
    const auto listed = r.list();
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[0].day, QDateTime(QDate(2026, 3, 29), QTime(0, 0)));
    // 100 at 01:30 and 50 more at 23:30 share the bucket, although the clocks moved forward in
    // between. The next 20 belong to 30 March.
    EXPECT_EQ(listed[0].upBytes, 150);
    // The buckets start 23 hours apart, so a day's start cannot be found by adding 24 hours to the
    // one before.
    EXPECT_EQ(listed[1].day.toMSecsSinceEpoch() - listed[0].day.toMSecsSinceEpoch(), 23 * 3600 * 1000);
    if (previous.isEmpty())
        qunsetenv("TZ");
    else
        qputenv("TZ", previous);
    tzset();
}

TEST(UsageDayChannelTest, NativeFormAndAMissingHandler)
{
    platform::MethodChannelRegistry registry;
    UsageDayChannel channel(registry);
    EXPECT_TRUE(testing::waitOrThrow(channel.getDaily()).isEmpty());  // no handler: empty
    // Clearing without a handler has to finish without throwing as well.
    testing::waitOrThrow(channel.clearDaily());

    const qint64 day = QDate(2026, 3, 9).startOfDay().toMSecsSinceEpoch();
    QStringList calls;
    // The entry with a fractional dayStartMs is dropped, which leaves two. Of the first entry's
    // services only the named one stays, with its missing download as 0; the nameless map and the
    // bare number go. A services value that is no list reads as empty.
    QVariant answer = QVariantList{
        QVariantMap{{"dayStartMs", day + 1000}, {"upBytes", 5}, {"downBytes", 0},
                    {"services", QVariantList{QVariantMap{{"name", "Zoom"}, {"iconKey", "video"}, {"upBytes", 4}},
                                              QVariantMap{{"upBytes", 1}}, QVariant(3)}}},
        QVariantMap{{"dayStartMs", 1.5}},
        QVariantMap{{"dayStartMs", day}, {"services", "none"}},
    };
    // The handler holds references, so assigning `answer` later changes what the next call
    // returns.
    registry.setHandler(QString::fromLatin1(platform::channels::kTrafficHistory),
                        [&calls, &answer](QString method, QVariant) -> QCoro::Task<QVariant> {
                            calls << method;
                            co_return answer;
                        });
    const QList<UsageDay> days = testing::waitOrThrow(channel.getDaily());
    // Both entries fall on 9 March, yet both are listed: unlike the stored text, the channel's
    // days are not merged.
    ASSERT_EQ(days.size(), 2);
    EXPECT_EQ(days[0].upBytes, 5);
    EXPECT_EQ(days[0].services, (QList<UsageApp>{{QStringLiteral("Zoom"), 4, 0}}));
    EXPECT_TRUE(days[1].services.isEmpty());
    answer = QVariant();
    EXPECT_TRUE(testing::waitOrThrow(channel.getDaily()).isEmpty());
    answer = QVariant(QStringLiteral("odd"));
    // A null answer means no days, but an answer of the wrong type is an error the caller sees.
    EXPECT_ANY_THROW(testing::waitOrThrow(channel.getDaily()));
    // The handler still answers "odd" here, so clearDaily() must not depend on what comes back.
    testing::waitOrThrow(channel.clearDaily());
    EXPECT_EQ(calls.last(), QStringLiteral("clearDaily"));
}

}  // namespace
}  // namespace ostrel::network
