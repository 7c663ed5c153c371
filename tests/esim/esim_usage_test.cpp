/*
 * Pins down how the usage times and amounts of an eSIM turn into what the usage section shows, and
 * which KYC links may be opened. The tests climb in layers: text is first read into a date key and
 * a clock time, the keys are then grouped and labelled, and the section view at last joins them
 * with the amounts and the chart series. The current time is passed in as a value, so the day
 * labels do not depend on when the suite runs. The KYC tests stand apart, checking first the link
 * rule and then the card built on it.
 */
#include "features/esim/domain/esim_usage.h"
#include "features/esim/presentation/esim_usage_views.h"

#include <ostrel/build_settings.h>

#include <gtest/gtest.h>

#include <QVariantList>

#include <cstdlib>
#include <ctime>

namespace ostrel::esim::test {
namespace {

// An argument left out stays an empty optional, so a test can tell a missing amount from an amount
// of zero.
api::OstrelEsimUsage snapshot(std::optional<QString> at, std::optional<double> usedMb = {},
                              std::optional<double> percent = {})
{
    api::OstrelEsimUsage usage;
    usage.snapshotAt = std::move(at);
    usage.usedMb = usedMb;
    usage.usagePercent = percent;
    return usage;
}

// Runs with the process in another time zone, and puts the old one back.
class ScopedZone {
public:
    // Both members are filled before the body overwrites TZ. The flag is needed because qgetenv
    // gives an empty array both for an unset variable and for one set to nothing.
    explicit ScopedZone(const char *zone) : m_had(qEnvironmentVariableIsSet("TZ")), m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedZone()
    {
        // An unset TZ and an empty one mean different zones to the C library, so a variable that
        // was not there is removed rather than set to empty.
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        // The C library keeps the zone it last read, so it has to read TZ again after the change.
        tzset();
    }

private:
    bool m_had;
    QByteArray m_old;
};

TEST(EsimUsage, SnapshotTimesReadAsWritten)
{
    struct Case {
        QString text;
        QString key;
        std::optional<QString> time;
    };
    // The offset is subtracted and may move the date: 01:10 at +02:00 is 23:10 on the day before,
    // while 01:10 at -01:30 becomes 02:40 on the same day. Seconds are cut, not rounded, so
    // 23:59:59 stays 23:59. The two texts ending in a blank and Z differ only in their separator:
    // with a T already there, the blank before the Z is the first one and spoils the reading.
    const Case cases[] = {
        {"2025-03-14T23:30:00Z", "2025-03-14", "23:30"},
        {"2025-03-14 23:50", "2025-03-14", "23:50"},            // the blank is the separator
        {"2025-03-15T00:10", "2025-03-15", "00:10"},            // no zone: the wall time as given
        {"2025-03-15T01:10:05.250+02:00", "2025-03-14", "23:10"},  // an offset is taken off
        {"20250315T0110-0130", "2025-03-15", "02:40"},
        {"2025-03-14", "2025-03-14", "00:00"},
        {"2025-12-31 23:59:59 Z", "2025-12-31", "23:59"},  // only the first blank is the separator
        {"2025-12-31T23:59:59 Z", "unknown", "2025-12-31T23:59:59 Z"},
        {"yesterday", "unknown", "yesterday"},  // unreadable: the raw text is the time
        {"2025-02-30T10:00:00Z", "unknown", "2025-02-30T10:00:00Z"},
        {"2025-03-14T25:00", "unknown", "2025-03-14T25:00"},
        {"2025-03-14T10:00+24:00", "unknown", "2025-03-14T10:00+24:00"},
        {" 2025-03-14", "unknown", " 2025-03-14"},
        {"", "unknown", std::nullopt},
    };
    // Whatever this device's zone, a time is never converted to it.
    const ScopedZone zone("Pacific/Kiritimati");
    // Kiritimati is 14 hours ahead of UTC, so a conversion to local time would turn 23:30Z into
    // 13:30 on March 15th and break both the key and the time.
    for (const Case &c : cases) {
        EXPECT_EQ(esimUsageDateKey(c.text), c.key) << c.text.toStdString();
        EXPECT_EQ(esimUsageTimeOnly(c.text), c.time) << c.text.toStdString();
    }
    // A missing text gives the same pair as an empty one: the unknown key, and no time, as there
    // is no raw text to fall back on.
    EXPECT_EQ(esimUsageDateKey(std::nullopt), QStringLiteral("unknown"));
    EXPECT_EQ(esimUsageTimeOnly(std::nullopt), std::nullopt);
}

TEST(EsimUsage, GroupsNewestDateFirstWithTheUndatedOnTop)
{
    // The positions matter, as groups hold row indexes and not times. Rows 0 and 3 fall on March
    // 14th, 1 and 5 on March 15th, and the unreadable row 2 shares one group with the missing row
    // 4.
    const QList<std::optional<QString>> times{
        QStringLiteral("2025-03-14 23:50"), QStringLiteral("2025-03-15T00:10"), QStringLiteral("not a time"),
        QStringLiteral("2025-03-14T08:00:00Z"), std::nullopt, QStringLiteral("2025-03-15T07:00")};
    const QList<EsimUsageDateGroup> groups = esimUsageDateGroups(times);
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0].key, QStringLiteral("unknown"));
    EXPECT_EQ(groups[0].rows, (QList<int>{2, 4}));
    EXPECT_EQ(groups[1].key, QStringLiteral("2025-03-15"));
    EXPECT_EQ(groups[1].rows, (QList<int>{1, 5}));  // history order inside a group
    EXPECT_EQ(groups[2].key, QStringLiteral("2025-03-14"));
    EXPECT_EQ(groups[2].rows, (QList<int>{0, 3}));
    // No rows means no groups, not an unknown group with nothing in it.
    EXPECT_TRUE(esimUsageDateGroups({}).isEmpty());
}

TEST(EsimUsage, RelativeDayLabels)
{
    // Five past midnight shows that calendar days are counted and not spans of 24 hours: the
    // evening of March 13th is only minutes or hours back, yet reads YESTERDAY.
    const QDateTime now(QDate(2025, 3, 14), QTime(0, 5));
    struct Case {
        QString key;
        QString label;
    };
    // A relative label needs a key of three parts. "2025-03" has two and "march" one, so they come
    // back as text in capitals, which leaves digits as they are.
    const Case cases[] = {
        {"2025-03-14", "TODAY"},
        {"2025-03-13", "YESTERDAY"},
        {"2025-03-12", "2 DAYS AGO"},
        {"2025-03-08", "6 DAYS AGO"},
        {"2025-03-07", "2025-03-07"},  // a week and more: the date itself
        {"2025-03-15", "2025-03-15"},  // the future
        {"2025-02-29", "2025-02-29"},  // rolls over to March 1st, 13 days ago
        {"2025-03-x", "TODAY"},        // an unreadable part takes today's
        {"unknown", "EARLIER"},
        {"2025-03", "2025-03"},
        {"march", "MARCH"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(esimUsageRelativeLabel(c.key, now), c.label) << c.key.toStdString();
    // The count crosses a year end, and a month past December rolls over too: month 13 of 2025 is
    // January 2026, so its first day lies one day before January 2nd.
    EXPECT_EQ(esimUsageDaysAgo(QStringLiteral("2024-12-31"), QDate(2025, 1, 1)), 1);
    EXPECT_EQ(esimUsageDaysAgo(QStringLiteral("2025-13-01"), QDate(2026, 1, 2)), 1);
}

TEST(EsimUsage, SectionBoxes)
{
    const QDateTime now(QDate(2025, 3, 15), QTime(12, 0));
    api::OstrelEsimUsageList list;
    EXPECT_TRUE(esimUsageSectionView(list, now).value("empty").toBool());

    // A latest snapshot alone is enough for the section not to be empty, but it does not stand in
    // for history: no groups and no trend come from it.
    list.latest = snapshot(QStringLiteral("2025-03-15T11:00"), 300);
    QVariantMap view = esimUsageSectionView(list, now);
    EXPECT_FALSE(view.value("empty").toBool());
    EXPECT_TRUE(view.value("noHistory").toBool());
    EXPECT_FALSE(view.value("trendShown").toBool());
    EXPECT_TRUE(view.value("groups").toList().isEmpty());

    // One row makes a group but no trend.
    list.history = {snapshot(QStringLiteral("2025-03-15T09:05:00Z"), 1536)};
    view = esimUsageSectionView(list, now);
    EXPECT_FALSE(view.value("noHistory").toBool());
    EXPECT_FALSE(view.value("trendShown").toBool());
    EXPECT_EQ(view.value("groups").toList().size(), 1);

    // Megabytes, else the share, else a dash that adds no point to the chart.
    list.history = {snapshot(QStringLiteral("2025-03-14T22:00"), 700), snapshot(QStringLiteral("2025-03-15T08:00"), {}, 42.4),
                    snapshot(QStringLiteral("garbage")), snapshot(QStringLiteral("2025-03-15T09:00"), 1075)};
    view = esimUsageSectionView(list, now);
    EXPECT_TRUE(view.value("trendShown").toBool());
    // The series keeps history order and raw numbers, with the share 42.4 standing among the
    // megabytes. The current value is the last point of the history, 1075, and not the 300 of the
    // latest snapshot, which is still set.
    EXPECT_EQ(view.value("series").toList(), (QVariantList{700.0, 42.4, 1075.0}));
    EXPECT_EQ(view.value("trendValue").toString(), QStringLiteral("current 1075, peak 1075"));
    const QVariantList groups = view.value("groups").toList();
    // The lines below index into the list, so a wrong count has to stop the test here.
    ASSERT_EQ(groups.size(), 3);
    const auto rowsOf = [&](int i) { return groups[i].toMap().value("rows").toList(); };
    EXPECT_EQ(groups[0].toMap().value("label").toString(), QStringLiteral("EARLIER"));
    EXPECT_EQ(rowsOf(0)[0].toMap().value("time").toString(), QStringLiteral("garbage"));
    EXPECT_EQ(rowsOf(0)[0].toMap().value("amount").toString(), QStringLiteral("—"));
    EXPECT_EQ(groups[1].toMap().value("label").toString(), QStringLiteral("TODAY"));
    // Row text is rounded where the series is not: 42.4 reads 42% and 1075 MB reads 1 GB.
    EXPECT_EQ(rowsOf(1)[0].toMap().value("amount").toString(), QStringLiteral("42%"));
    EXPECT_EQ(rowsOf(1)[1].toMap().value("amount").toString(), QStringLiteral("1 GB"));
    EXPECT_EQ(rowsOf(1)[1].toMap().value("time").toString(), QStringLiteral("09:00"));
    EXPECT_EQ(groups[2].toMap().value("label").toString(), QStringLiteral("YESTERDAY"));
    EXPECT_EQ(rowsOf(2)[0].toMap().value("amount").toString(), QStringLiteral("700 MB"));

    // A row with no time at all reads "—".
    list.history = {snapshot(std::nullopt, 5)};
    // Unlike the garbage row above, which shows its own raw text, this one has nothing to show as
    // a time.
    view = esimUsageSectionView(list, now);
    EXPECT_EQ(view.value("groups").toList()[0].toMap().value("rows").toList()[0].toMap().value("time").toString(),
              QStringLiteral("—"));
}

TEST(EsimUsage, SafeKycLinks)
{
    const QString domain = QStringLiteral("nimbus.example.net");
    struct Case {
        const char *link;
        bool safe;
    };
    // The host has to be the domain itself or end in a dot and the domain, whatever its case.
    // Blanks around the link are dropped and a written port 443 counts as the default. The doubled
    // backslash is one character in the link; some URL parsers read it as a slash, which would
    // make evil.example the host. Port 99999 is above the limit of 65535.
    const Case cases[] = {
        {"https://nimbus.example.net/check/1", true},
        {"https://kyc.nimbus.example.net/check/1?x=1", true},
        {"  https://KYC.Nimbus.Example.NET:443/check  ", true},
        {"HTTPS://kyc.nimbus.example.net/", true},
        {"http://kyc.nimbus.example.net/check", false},        // the plain scheme
        {"https://kyc.nimbus.example.net:8443/check", false},  // another port
        {"https://user@kyc.nimbus.example.net/check", false},
        {"https://user:pw@kyc.nimbus.example.net/check", false},
        {"https://evil.example\\@kyc.nimbus.example.net/", false},
        {"https://kyc.nimbus.example.net.evil.example/check", false},  // the domain then a label
        {"https://evilnimbus.example.net/check", false},               // glued without a dot
        {"https://example.net/check", false},
        {"https:///check", false},
        {"javascript:alert(1)", false},
        {"kyc.nimbus.example.net/check", false},
        {"", false},
        {"   ", false},
        {"https://kyc.nimbus.example.net:99999/", false},
    };
    for (const Case &c : cases) {
        const std::optional<QUrl> uri = esimSafeKycUri(QString::fromUtf8(c.link), domain);
        EXPECT_EQ(uri.has_value(), c.safe) << c.link;
        if (uri) {
            // This also holds for the link written with HTTPS in capitals, so callers can compare
            // the scheme in lower case.
            EXPECT_EQ(uri->scheme(), QStringLiteral("https"));
        }
    }
    EXPECT_FALSE(esimSafeKycUri(std::nullopt, domain));
    EXPECT_FALSE(esimSafeKycUri(QStringLiteral("https://x.nimbus.example.net/"), QString()));
    // Case is ignored on the side of the configured domain as well as in the link.
    EXPECT_TRUE(esimSafeKycUri(QStringLiteral("https://x.nimbus.example.net/"), QStringLiteral("Nimbus.Example.Net")));
}

TEST(EsimUsage, KycCardOffersAButtonOnlyForASafeLink)
{
    // The links are built from the domain of the build settings because the card takes no domain
    // argument. Pointer and length are passed together, so no closing zero byte is needed.
    const QString host = QString::fromUtf8(build::kEsimKycDomain.data(), qsizetype(build::kEsimKycDomain.size()));
    const QVariantMap safe = esimKycCardView(QStringLiteral("https://kyc.%1/check/7").arg(host));
    EXPECT_EQ(safe.value("title").toString(), QStringLiteral("KYC REQUIRED"));
    EXPECT_EQ(safe.value("message").toString(), QStringLiteral("Verify your identity to activate this eSIM."));
    EXPECT_EQ(safe.value("button").toString(), QStringLiteral("Open KYC"));
    // A missing link and a plain http link on the right host end the same way: the support message
    // and an empty button text, by which the view knows to offer none.
    for (const std::optional<QString> &link : {std::optional<QString>(), std::optional<QString>(QStringLiteral("http://kyc.%1/").arg(host))}) {
        const QVariantMap card = esimKycCardView(link);
        EXPECT_EQ(card.value("message").toString(),
                  QStringLiteral("KYC required — finalize via support to activate this eSIM."));
        EXPECT_TRUE(card.value("button").toString().isEmpty());
    }
}

}  // namespace
}  // namespace ostrel::esim::test
