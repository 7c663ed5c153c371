/*
 * Checks how the monitor's cards are put together from plain lists, with no back end or waiting.
 * One group of tests moves destinations out of the Others card into named cards, driven by a
 * classifier that maps a host to a label; the other adds rows for blocked destinations that have
 * no live row. cardLines() turns a result into text such as "Zoom 9/9 [x.test]", so one comparison
 * covers the order of cards, both byte counts and the order of rows.
 */
#include "features/network/application/monitor_ban_cards.h"
#include "features/network/application/monitor_regroup.h"
#include "network_test_support.h"

#include <gtest/gtest.h>

#include <QHash>

#include <limits>

namespace ostrel::network {
namespace {

using testing::card;
using testing::cardLines;
using testing::dest;

// The table is captured by value, so the classifier can outlive the temporary passed in. Hosts are
// matched exactly, and an unknown one gives nullopt, which leaves its row in Others.
MonitorClassifier labels(QHash<QString, QString> table)
{
    return [table](const QString &host) -> std::optional<QString> {
        const auto found = table.constFind(host);
        return found == table.constEnd() ? std::nullopt : std::optional<QString>(*found);
    };
}

TEST(MonitorCards, CardTable)
{
    // A label and the name of its card lead to the same entry, so a card name can be looked up
    // again without changing.
    EXPECT_EQ(monitorCardFor(QStringLiteral("OpenAI")), (MonitorCard{QStringLiteral("ChatGPT"), QStringLiteral("sparkles")}));
    EXPECT_EQ(monitorCardFor(QStringLiteral("ChatGPT")), (MonitorCard{QStringLiteral("ChatGPT"), QStringLiteral("sparkles")}));
    EXPECT_EQ(monitorCardFor(QStringLiteral("Taobao"))->name, QStringLiteral("Alibaba"));
    EXPECT_EQ(monitorCardFor(QStringLiteral("QQ"))->name, QStringLiteral("Tencent"));
    EXPECT_EQ(monitorCardFor(QStringLiteral("Ostrel"))->iconKey, QStringLiteral("shield.fill"));
    EXPECT_EQ(monitorCardFor(QStringLiteral("GitLab")), std::nullopt);
    EXPECT_EQ(monitorCardFor(std::nullopt), std::nullopt);
    // Icons are found by the card's full name; a name that has no entry gets the globe, and so
    // does "Others".
    EXPECT_EQ(monitorCardIcon(QStringLiteral("KakaoTalk")), QStringLiteral("bubble.left.fill"));
    EXPECT_EQ(monitorCardIcon(QStringLiteral("Kakao")), QStringLiteral("globe"));
    EXPECT_EQ(monitorCardIcon(QStringLiteral("Others")), QStringLiteral("globe"));
}

TEST(MonitorCards, RegroupingMovesNamedDestinationsWithTheirBytes)
{
    // Others counts 900/1200 while its rows add up to 16/26: a card's totals may hold bytes that
    // no row explains, so they are reduced by what moves and not summed anew from the rows.
    const QList<vpn::VpnTrafficService> input{
        card("YouTube", 100, 200, {dest("a.youtube"), dest("b.youtube")}),
        card("Others", 900, 1200, {dest("yt.host", 10, 20), dest("x.test", 5, 5), dest("y.test", 1, 1)}, "ellipsis.circle"),
    };
    struct Case {
        const char *what;
        QList<vpn::VpnTrafficService> cards;
        QHash<QString, QString> table;
        QStringList expected;
    };
    // In the first case yt.host takes 10/20 along: YouTube goes from 100/200 to 110/220 and Others
    // from 900/1200 to 890/1180. A new card is placed just before Others. Others disappears only
    // when it has neither rows nor bytes left: 50 less 5 keeps an empty card with 45.
    const Case cases[] = {
        {"into an existing card", input, {{"yt.host", "YouTube"}},
         {"YouTube 110/220 [a.youtube b.youtube yt.host]", "Others 890/1180 [x.test y.test]"}},
        {"a new card before Others", input, {{"x.test", "OpenAI"}},
         {"YouTube 100/200 [a.youtube b.youtube]", "ChatGPT 5/5 [x.test]", "Others 895/1195 [yt.host y.test]"}},
        {"two labels, one card", input, {{"x.test", "Alipay"}, {"y.test", "Taobao"}},
         {"YouTube 100/200 [a.youtube b.youtube]", "Alibaba 6/6 [x.test y.test]", "Others 894/1194 [yt.host]"}},
        {"a label without a card stays", input, {{"x.test", "GitLab"}}, cardLines(input)},
        {"all moved, bytes left: an empty Others",
         {card("Others", 50, 50, {dest("x.test", 5, 5)})}, {{"x.test", "QQ"}},
         {"Tencent 5/5 [x.test]", "Others 45/45 []"}},
        {"all moved, nothing left: no Others",
         {card("Others", 5, 5, {dest("x.test", 5, 5)})}, {{"x.test", "Tencent"}}, {"Tencent 5/5 [x.test]"}},
        {"moved sums over the counts: 0, kept while it has rows",
         {card("Others", 5, 5, {dest("x.test", 9, 9), dest("z.test", 1, 1)})}, {{"x.test", "Zoom"}},
         {"Zoom 9/9 [x.test]", "Others 0/0 [z.test]"}},
        {"no Others card", {card("Zoom", 1, 1, {dest("x.test")})}, {{"x.test", "Slack"}}, {"Zoom 1/1 [x.test]"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(cardLines(regroupOthersByGeoSite(c.cards, labels(c.table))), c.expected) << c.what;

    const auto regrouped = regroupOthersByGeoSite(input, labels({{"x.test", "OpenAI"}}));
    // A new card takes its icon from the card table, while Others keeps the one it came with.
    EXPECT_EQ(regrouped[1].iconKey, QStringLiteral("sparkles"));
    EXPECT_EQ(regrouped[2].iconKey, QStringLiteral("ellipsis.circle"));
}

// Counts at the top of the range add up to the largest count, never wrap below zero.
TEST(MonitorCards, RegroupingSumsSaturate)
{
    const qint64 most = std::numeric_limits<qint64>::max();
    struct Case {
        const char *what;
        QList<vpn::VpnTrafficService> cards;
        QStringList expected;
    };
    // Twice the maximum stays at the maximum; a plain signed addition would overflow, which C++
    // leaves undefined. Each direction is limited by itself: in the second case the first count is
    // full while the second is simply 1 + 5 = 6. In the third, 10 less the maximum becomes 0, and
    // the card stays for its remaining row.
    const Case cases[] = {
        {"two full destinations into a new card",
         {card("Others", most, most, {dest("a.yt", most, most), dest("b.yt", most, most)})},
         {QStringLiteral("YouTube %1/%1 [a.yt b.yt]").arg(most)}},
        {"into a card already full",
         {card("YouTube", most, 1, {dest("c.yt")}), card("Others", most, most, {dest("a.yt", most, 5)})},
         {QStringLiteral("YouTube %1/6 [c.yt a.yt]").arg(most), QStringLiteral("Others 0/%1 []").arg(most - 5)}},
        {"what stays in Others never goes below zero",
         {card("Others", 10, 10, {dest("a.yt", most, most), dest("x.test", 1, 1)})},
         {QStringLiteral("YouTube %1/%1 [a.yt]").arg(most), "Others 0/0 [x.test]"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(cardLines(regroupOthersByGeoSite(c.cards, labels({{"a.yt", "YouTube"}, {"b.yt", "YouTube"}}))), c.expected)
            << c.what;
}

TEST(MonitorCards, RegroupingAsksOncePerHostAndMovesEveryRowOfIt)
{
    QHash<QString, int> asked;
    // Captures the counter by reference, so it must not be used after this test's locals are gone.
    const MonitorClassifier counting = [&asked](const QString &host) -> std::optional<QString> {
        ++asked[host];
        return host == QLatin1String("x.test") ? std::optional<QString>(QStringLiteral("Zoom")) : std::nullopt;
    };
    // Five rows but three different hosts, as the two address rows share the empty one. Both
    // x.test rows move, 1 + 2 = 3, which leaves 9 - 3 = 6 in Others.
    const QList<vpn::VpnTrafficService> input{card("Others", 9, 9,
                                                   {dest("x.test", 1, 1), dest("y.test", 1, 1), dest("x.test", 2, 2),
                                                    dest("", 1, 1, "203.0.113.1"), dest("", 1, 1, "203.0.113.2")})};
    EXPECT_EQ(cardLines(regroupOthersByGeoSite(input, counting)),
              (QStringList{"Zoom 3/3 [x.test x.test]", "Others 6/6 [y.test 203.0.113.1 203.0.113.2]"}));
    EXPECT_EQ(asked, (QHash<QString, int>{{"x.test", 1}, {"y.test", 1}, {"", 1}}));
}

TEST(MonitorCards, BannedRowsStayInTheirCards)
{
    const QList<vpn::VpnTrafficService> live{
        card("Zoom", 10, 10, {dest("zoom.us", 10, 10)}),
        card("Others", 5, 5, {dest("", 5, 5, "203.0.113.9")}),
    };
    // The labels say which card a blocked destination belongs to when there is no traffic to tell;
    // one without a label goes to Others.
    MonitorBanCardMap banned;
    banned.order = {"gone.zoom.us", "ads.example", "198.51.100.4"};
    banned.labels = {{"gone.zoom.us", "Zoom"}, {"ads.example", "Netflix"}, {"198.51.100.4", "Netflix"}};

    // Shown live: nothing to add, the same list.
    const QSet<QString> shownOnly{"zoom.us", "203.0.113.9"};
    EXPECT_EQ(cardLines(withBannedRows(live, shownOnly, banned)), cardLines(live));

    const QSet<QString> blocked{"zoom.us", "gone.zoom.us", "ads.example", "198.51.100.4", "tracker.test", "2001:db8::1"};
    const auto rows = withBannedRows(live, blocked, banned);
    EXPECT_EQ(cardLines(rows), (QStringList{"Zoom 10/10 [zoom.us gone.zoom.us]",
                                            "Others 5/5 [203.0.113.9 2001:db8::1 tracker.test]",
                                            "Netflix 0/0 [198.51.100.4 ads.example]"}));
    EXPECT_EQ(rows[2].iconKey, QStringLiteral("film.fill"));
    EXPECT_EQ(rows[2].destinations[0].ip, QStringLiteral("198.51.100.4"));
    EXPECT_EQ(rows[2].destinations[1].ip, QString());
    EXPECT_EQ(rows[1].destinations[1].ip, QStringLiteral("2001:db8::1"));

    // A live row stands for its target in any spelling; one that normalises to nothing
    // stands for none, even when its text is in the list.
    struct Spelling {
        const char *host;
        const char *ip;
        const char *target;
        // True when the live row already stands for the target, which leaves one row; otherwise
        // the target is added as a second.
        bool shown;
    };
    // Capitals, a final dot, a leading space and a long IPv6 form all normalise to the target. A
    // leading zero in an IPv4 part and a host that starts with a hyphen do not normalise, so equal
    // text is not enough there.
    const Spelling spellings[] = {
        {"Ads.Example", "", "ads.example", true},
        {"ads.example.", "", "ads.example", true},
        {" ads.example", "", "ads.example", true},
        {"ads.example", "", "ads.example", true},
        {"", "2001:DB8:0:0:0:0:0:1", "2001:db8::1", true},
        {"", "010.0.0.1", "010.0.0.1", false},
        {"-bad.example", "", "-bad.example", false},
    };
    for (const Spelling &c : spellings) {
        const QList<vpn::VpnTrafficService> one{card("Others", 1, 1, {dest(c.host, 1, 1, c.ip)})};
        // With an empty card map the blocked target can land only in Others, which is the single
        // card here and therefore last().
        const auto out = withBannedRows(one, {QString::fromUtf8(c.target)}, {});
        EXPECT_EQ(out.last().destinations.size(), c.shown ? 1 : 2) << c.host << c.ip;
    }

    // Without an Others card, one is made last.
    const auto noOthers = withBannedRows({live[0]}, {"tracker.test"}, {});
    EXPECT_EQ(noOthers.last().name, QStringLiteral("Others"));
    EXPECT_EQ(noOthers.last().iconKey, QStringLiteral("ellipsis.circle"));
}

// The row of a blocked destination without traffic carries its address only when it is one.
TEST(MonitorCards, BannedRowsOfAddressesCarryTheAddress)
{
    // The false cases each break one rule of a dotted IPv4 address: a part above 255, three or
    // five parts, an empty part in the middle or at the end, four digits, or letters.
    const struct {
        const char *target;
        bool address;
    } cases[] = {
        {"198.51.100.7", true}, {"0.0.0.0", true},       {"255.255.255.255", true}, {"2001:db8::1", true},
        {"256.1.1.1", false},   {"1.2.3", false},        {"1.2.3.4.5", false},      {"1..2.3", false},
        {"1.2.3.", false},      {"1234.1.1.1", false},   {"a.b.c.d", false},        {"tracker.test", false},
    };
    for (const auto &c : cases) {
        const auto out = withBannedRows({}, {QString::fromUtf8(c.target)}, {});
        // With no live cards the result is one Others card holding the one row; the assertion
        // stops the test before the indexing below could read past an empty list.
        ASSERT_EQ(out.size(), 1) << c.target;
        EXPECT_EQ(out[0].destinations[0].ip, c.address ? QString::fromUtf8(c.target) : QString()) << c.target;
    }
}

TEST(MonitorCards, BanTargets)
{
    // The host is put in lower case and loses its final dot, so that different spellings give one
    // target. The address is used when there is no host, and with neither there is nothing to ban.
    EXPECT_EQ(monitorBanTarget(dest("WWW.Example.COM.")), QStringLiteral("www.example.com"));
    EXPECT_EQ(monitorBanTarget(dest("", 0, 0, "198.51.100.7")), QStringLiteral("198.51.100.7"));
    EXPECT_EQ(monitorBanTarget(dest("", 0, 0, "")), std::nullopt);
    EXPECT_EQ(monitorBanTarget(dest("not a host")), std::nullopt);
}

}  // namespace
}  // namespace ostrel::network
