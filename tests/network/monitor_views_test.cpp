/*
 * Checks the monitor's ordering, texts, row models and usage sums, mostly with tables of inputs
 * and expected results. Cards are boiled down to lists of strings, so one comparison covers a
 * whole order. MonitorOrder remembers what earlier calls gave it, so steps that share one object
 * build on each other and cannot be swapped. The MonitorPanelLists tests run the longer path:
 * cards pass through that order, then go to update with the same order and a MonitorRowContext,
 * and the rows are read back. Signal spies are attached after a first fill, so they count just
 * what later updates emit.
 */
#include "network_test_support.h"

#include "features/network/presentation/monitor_panel.h"
#include "features/network/presentation/monitor_panel_model.h"
#include "features/network/presentation/monitor_rows_model.h"
#include "features/network/presentation/ping_panels.h"
#include "features/network/presentation/usage_month.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace ostrel::network {
namespace {

using ostrel::testing::card;
using ostrel::testing::dest;

QStringList names(const QList<vpn::VpnTrafficService> &cards)
{
    QStringList out;
    for (const auto &c : cards)
        out.append(c.name);
    return out;
}

QStringList hostNames(const QList<vpn::VpnTrafficDestination> &rows)
{
    QStringList out;
    for (const auto &r : rows)
        out.append(r.host);
    return out;
}

// The cards carry no bytes and no destinations, so the label is the one thing that can decide
// their place.
QList<vpn::VpnTrafficService> cardsNamed(const QStringList &labels)
{
    QList<vpn::VpnTrafficService> out;
    for (const QString &label : labels)
        out.append(card(label, 0, 0, {}));
    return out;
}

TEST(MonitorOrder, CardsKeepTheirFirstSeenPlace)
{
    // Input is what one snapshot brings, in its own order; shown is the order expected after all
    // the steps before it as well.
    struct Step {
        QStringList input;
        QStringList shown;
    };
    // One order lives through the steps, as it does through the snapshots of a session.
    const std::vector<Step> steps{
        {{"A", "B"}, {"A", "B"}},
        {{"B", "C", "A"}, {"A", "B", "C"}},
        // B goes and comes back to its old place.
        {{"C", "A"}, {"A", "C"}},
        {{"B", "C", "A"}, {"A", "B", "C"}},
        // "Others" is last even when it was seen first.
        {{"Others", "D"}, {"D", "Others"}},
        {{"D", "Others", "A"}, {"A", "D", "Others"}},
    };
    MonitorOrder order;
    // The joined input is printed on failure to tell which step broke, since the loop shares one
    // EXPECT line.
    for (const Step &step : steps)
        EXPECT_EQ(names(order.cards(cardsNamed(step.input))), step.shown) << step.input.join(',').toStdString();

    // After a reset the next traffic starts a fresh first-seen order.
    order.clear();
    // Clearing must forget the old places too: with them the next input C, A would come out as A,
    // C.
    EXPECT_TRUE(order.cardOrder().isEmpty());
    EXPECT_EQ(names(order.cards(cardsNamed({"C", "A"}))), (QStringList{"C", "A"}));
}

TEST(MonitorOrder, PruningAbove400DropsOnlyAbsentKeys)
{
    MonitorOrder order;
    QStringList first;
    // Fills the order with k0 to k399, one short of the size at which the next new key sets off
    // pruning.
    for (int i = 0; i < 400; ++i)
        first.append(QStringLiteral("k%1").arg(i));
    order.cards(cardsNamed(first));
    EXPECT_EQ(order.cardOrder().size(), 400);  // exactly 400 stays

    // 401 keys: those missing from this input go, the kept ones keep their order.
    order.cards(cardsNamed({"k5", "k3", "new"}));
    // The input gives k5 before k3, but k3 was seen first and stays ahead. The new key makes 401,
    // so the 398 keys absent from this input are dropped and three remain.
    EXPECT_EQ(order.cardOrder(), (QStringList{"k3", "k5", "new"}));
    EXPECT_EQ(names(order.cards(cardsNamed({"new", "k5", "k3"}))), (QStringList{"k3", "k5", "new"}));
}

TEST(MonitorOrder, HostsLiveInFirstSeenOrderThenEarlierNewestFirst)
{
    MonitorOrder order;
    const QDateTime base(QDate(2026, 12, 10), QTime(9, 0));
    // Setting historyLastSeen is what makes a row an earlier one; rows straight from dest leave it
    // unset and count as live. The minutes are added to 09:00.
    auto earlier = [&](const QString &host, int minutes) {
        auto d = dest(host);
        d.historyLastSeen = base.addSecs(minutes * 60);
        return d;
    };
    // This call is made for its effect on the order: it puts b.zoom ahead of a.zoom, and the next
    // call gives them the other way round.
    order.hosts(card("Zoom", 0, 0, {dest("b.zoom"), dest("a.zoom")}));
    const auto rows = order.hosts(
        card("Zoom", 0, 0, {earlier("old.zoom", 1), dest("c.zoom"), dest("a.zoom"), earlier("new.zoom", 30), dest("b.zoom")}));
    // b and a keep their places from the first call and c joins them as a new live host. The
    // earlier rows follow by time, 09:30 before 09:01, although the input has the older one first.
    EXPECT_EQ(hostNames(rows), (QStringList{"b.zoom", "a.zoom", "c.zoom", "new.zoom", "old.zoom"}));
    // Another card has an order of its own.
    EXPECT_EQ(hostNames(order.hosts(card("Slack", 0, 0, {dest("a.zoom"), dest("b.zoom")}))),
              (QStringList{"a.zoom", "b.zoom"}));
}

TEST(MonitorOrder, BlockedAppsWithoutTrafficGetEmptyCardsBeforeOthers)
{
    // Zoom is blocked but has a card already, so it gets no second one. The other two come out by
    // name, not in the order given here.
    const auto cards = _withBlockedApps({card("Zoom", 1, 1, {dest("zoom.us")}), card("Others", 1, 1, {dest("x.test")})},
                                        {"zeta", "alpha", "Zoom"});
    EXPECT_EQ(names(cards), (QStringList{"Zoom", "alpha", "zeta", "Others"}));
    EXPECT_TRUE(cards[1].destinations.isEmpty());
    EXPECT_EQ(cards[1].iconKey, QStringLiteral("globe"));
    // Adding the two counts is enough here, because neither is expected to be negative.
    EXPECT_EQ(cards[1].upBytes + cards[1].downBytes, 0);
    // Nothing missing: the list as given.
    EXPECT_EQ(names(_withBlockedApps(cardsNamed({"Others", "A"}), {"A"})), (QStringList{"Others", "A"}));
}

TEST(MonitorTexts, ByteCounts)
{
    // KB is shown without decimals, MB with one and GB with two. The unit is picked before
    // rounding: 1048575 is still below 1 MB, so its 1023.999 KB is written as 1024 KB. GB is the
    // largest unit, hence 2^60 bytes become 2^30 GB, and a negative count stays in plain bytes.
    const std::vector<std::pair<qint64, const char *>> cases{
        {0, "0 B"},          {1023, "1023 B"},         {1024, "1 KB"},          {1536, "2 KB"},
        {1048575, "1024 KB"}, {1048576, "1.0 MB"},      {1073741824, "1.00 GB"}, {5368709120, "5.00 GB"},
        {-5, "-5 B"},         {qint64(1) << 60, "1073741824.00 GB"},
    };
    for (const auto &[count, text] : cases)
        EXPECT_EQ(_bytes(count), QString::fromUtf8(text)) << count;
    // The same text as the quotient formatted as a double, ties (x.5 KB) included.
    std::mt19937_64 random(21);
    // The generator has a fixed seed, so a failing count turns up again on the next run.
    std::vector<qint64> counts;
    // Steps of half a KB make every second count a tie, such as 1536 / 1024 = 1.5.
    for (qint64 c = 1024; c < 1048576; c += 512)
        counts.push_back(c);
    // The upper bound cycles from 2^21 to 2^50, so small and large counts both get their share.
    // Adding 1048576 keeps each of them out of the KB range, which the loop above covers.
    for (int i = 0; i < 20000; ++i)
        counts.push_back(qint64(random() % (quint64(1) << (21 + i % 30))) + 1048576);
    for (const qint64 c : counts) {
        // The shift gives both the divisor and the decimals: 10, 20 and 30 lead to 0, 1 and 2
        // places.
        const int shift = c < 1048576 ? 10 : c < 1073741824 ? 20 : 30;
        const int places = shift / 10 - 1;
        const QString unit = shift == 10 ? "KB" : shift == 20 ? "MB" : "GB";
        const QString expected = QString::number(double(c) / double(qint64(1) << shift), 'f', places) + ' ' + unit;
        // ASSERT stops at the first mismatch; a wrong rounding rule could otherwise print
        // thousands of failures.
        ASSERT_EQ(_bytes(c), expected) << c;
    }
    EXPECT_EQ(monitorArrowBytes(u'↑', 1536), QStringLiteral("↑ 2 KB"));
    EXPECT_EQ(monitorArrowBytes(u'↓', qint64(1) << 60), QStringLiteral("↓ 1073741824.00 GB"));
    // The two halves must match the joined text, 1.0 MB, for views that show number and unit
    // apart.
    EXPECT_EQ(_bytesValue(1048576), QStringLiteral("1.0"));
    EXPECT_EQ(_bytesUnit(1048576), QStringLiteral("MB"));
}

TEST(MonitorTexts, BlockedCell)
{
    // The destination part is written even at zero, while the app part appears from one app on.
    // Each part picks its own singular.
    EXPECT_EQ(monitorBlockedText(0, 0), QStringLiteral("0 dests"));
    EXPECT_EQ(monitorBlockedText(1, 0), QStringLiteral("1 dest"));
    EXPECT_EQ(monitorBlockedText(1, 2), QStringLiteral("1 dest · 2 apps"));
    EXPECT_EQ(monitorBlockedText(3, 1), QStringLiteral("3 dests · 1 app"));
}

TEST(MonitorTexts, LabelLinesAndAddresses)
{
    // The host is an IP address here, which matters for monitorDestinationLabel further down.
    auto row = [](const QString &proto, int port) {
        auto d = dest(QStringLiteral("203.0.113.7"));
        d.proto = proto;
        d.port = port;
        return d;
    };
    // Label and protocol are joined by the dot. With one of them missing the separator goes as
    // well, and an empty protocol drops the port even though 443 is set. When nothing is left the
    // result is nullopt, not an empty string.
    EXPECT_EQ(monitorIpRowLine(QStringLiteral("Example Net · NL"), row("TCP", 443)), QStringLiteral("Example Net · NL · TCP/443"));
    EXPECT_EQ(monitorIpRowLine(QString(), row("TCP", 443)), QStringLiteral("TCP/443"));
    EXPECT_EQ(monitorIpRowLine(QStringLiteral("Example Net"), row("", 443)), QStringLiteral("Example Net"));
    EXPECT_EQ(monitorIpRowLine(QString(), row("UDP", 0)), std::nullopt);
    // No tables loaded: an IP host still gets its protocol and port, a name gets nothing.
    EXPECT_EQ(monitorDestinationLabel(nullptr, nullptr, row("TCP", 443)), QStringLiteral("TCP/443"));
    // Protocol and port are the same as in the check before, so the missing label comes from the
    // host being a name.
    auto named = row("TCP", 443);
    named.host = QStringLiteral("unknown.example");
    EXPECT_EQ(monitorDestinationLabel(nullptr, nullptr, named), std::nullopt);

    // Surrounding blanks are trimmed before the text is judged. Anything that is not an IPv4 or
    // IPv6 address gives nullopt, the empty string included.
    EXPECT_EQ(_shownIp(QStringLiteral(" 203.0.113.7 ")), QStringLiteral("203.0.113.7"));
    EXPECT_EQ(_shownIp(QStringLiteral("2606:4700::1111")), QStringLiteral("2606:4700::1111"));
    EXPECT_EQ(_shownIp(QStringLiteral("zoom.us")), std::nullopt);
    EXPECT_EQ(_shownIp(QString()), std::nullopt);
}

TEST(MonitorTexts, LastSeenIsTimeTodayElseDate)
{
    // The current time is passed in, so the result does not depend on the day the test runs.
    const QDateTime now(QDate(2026, 12, 10), QTime(18, 0));
    EXPECT_EQ(monitorLastSeenText(QDateTime(QDate(2026, 12, 10), QTime(9, 5)), now), QStringLiteral("09:05"));
    // The date is month then day, without leading zeros, whereas the hour above is padded to 09.
    EXPECT_EQ(monitorLastSeenText(QDateTime(QDate(2026, 3, 8), QTime(9, 5)), now), QStringLiteral("3/8"));
}

TEST(MonitorTexts, ServiceGlyphs)
{
    // A known glyph keeps its name, apple.logo is mapped to a shorter one, and a name without a
    // glyph falls back to globe.
    EXPECT_EQ(monitorServiceGlyph(QStringLiteral("message")), QStringLiteral("message"));
    EXPECT_EQ(monitorServiceGlyph(QStringLiteral("apple.logo")), QStringLiteral("apple"));
    EXPECT_EQ(monitorServiceGlyph(QStringLiteral("film.fill")), QStringLiteral("globe"));
    EXPECT_EQ(monitorServiceGlyph(QStringLiteral("globe")), QStringLiteral("globe"));
}

// Smallest row type that can fill MonitorKeyedRows. The key tells which row it is and v stands for
// its content; the defaulted comparison covers both, so equal keys with another v make a changed
// row.
struct KeyedRow {
    // Starting above Qt::UserRole keeps these roles clear of the ones Qt defines itself.
    enum Role { KeyRole = Qt::UserRole + 1, ValueRole };
    QString key;
    int v = 0;
    bool operator==(const KeyedRow &) const = default;
    QVariant value(int role) const { return role == KeyRole ? QVariant(key) : role == ValueRole ? QVariant(v) : QVariant(); }
    static QHash<int, QByteArray> roleNames() { return {{KeyRole, "key"}, {ValueRole, "v"}}; }
};

TEST(MonitorRowsModel, UpdatesByDifference)
{
    MonitorKeyedRows<KeyedRow> model;
    // The first fill comes before the spies are attached, so its insertions are not in the counts
    // below.
    model.update({{"a", 1}, {"b", 1}, {"c", 1}});
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy counted(&model, &MonitorRowsModel::countChanged);

    // Same rows: nothing is signalled.
    model.update({{"a", 1}, {"b", 1}, {"c", 1}});
    EXPECT_EQ(inserted.size() + removed.size() + moved.size() + changed.size(), 0);

    // Same keys in place: only the changed row.
    model.update({{"a", 1}, {"b", 5}, {"c", 1}});
    // ASSERT because the next line reads changed[0], which must exist.
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 1);
    EXPECT_EQ(inserted.size() + removed.size() + moved.size() + counted.size(), 0);
    // The other spies are still at zero; this one is emptied so that the next step counts its own
    // signals.
    changed.clear();

    // b goes, d comes, c moves to the front and changes.
    model.update({{"c", 2}, {"a", 1}, {"d", 1}});
    // From a, b, c to c, a, d takes one removal, one insertion and one move. The single change is
    // c going from 1 to 2, since a is untouched and d arrives with its value.
    EXPECT_EQ(model.keys(), (QStringList{"c", "a", "d"}));
    EXPECT_EQ(removed.size(), 1);
    EXPECT_EQ(inserted.size(), 1);
    EXPECT_EQ(moved.size(), 1);
    EXPECT_EQ(changed.size(), 1);
    // A reset would make a view drop its delegates and scroll position, so the model must get
    // there by single steps.
    EXPECT_EQ(reset.size(), 0);
    EXPECT_EQ(model.data(model.index(0), KeyedRow::ValueRole).toInt(), 2);
    EXPECT_EQ(model.data(model.index(0), KeyedRow::KeyRole).toString(), QStringLiteral("c"));
    EXPECT_EQ(model.roleNames().value(KeyedRow::ValueRole), QByteArray("v"));

    model.update({});
    EXPECT_EQ(model.count(), 0);
    // The swap of b for d left three rows, so the one countChanged of the whole test comes from
    // emptying the model.
    EXPECT_EQ(counted.size(), 1);
}

// Rows that keep their key reuse what the tick before worked out; every input of that must
// still reach the row.
TEST(MonitorPanelLists, RowsFollowTheirHostAddressPortAndBans)
{
    // The fields up to blocked go in; the rest is what the row must show for them.
    struct Step {
        const char *what;
        const char *ip;
        int port;
        QSet<QString> blocked;
        const char *shownIp;
        const char *labelLine;
        bool banned;
    };
    // After the first two, each step changes one input of the step before it. A result wrongly
    // reused for that input would keep its old value and fail there.
    const std::vector<Step> steps{
        {"first", "203.0.113.9", 443, {}, "203.0.113.9", "TCP/443", false},
        {"same", "203.0.113.9", 443, {}, "203.0.113.9", "TCP/443", false},
        {"port", "203.0.113.9", 80, {}, "203.0.113.9", "TCP/80", false},
        {"address", "not an address", 80, {}, "", "TCP/80", false},
        {"banned", "not an address", 80, {"203.0.113.9"}, "", "TCP/80", true},
        {"unbanned", "not an address", 80, {}, "", "TCP/80", false},
    };
    MonitorOrder order;
    MonitorPanelLists lists;
    MonitorRowContext context;
    int tick = 0;
    for (const Step &step : steps) {
        // The tick also serves as byte count, so the traffic differs at each step, even where
        // nothing else does.
        ++tick;
        // The host stays the same throughout, so all steps update one row instead of replacing it.
        auto row = testing::dest(QStringLiteral("203.0.113.9"), tick, tick, QString::fromUtf8(step.ip));
        row.proto = QStringLiteral("TCP");
        row.port = step.port;
        context.blockedDomains = step.blocked;
        lists.update(order.cards({testing::card(QStringLiteral("Others"), tick, tick, {row})}), order, context);
        MonitorDestinationRows *rows = lists.hostsOf(QStringLiteral("Others"));
        // The list may be null or empty; stopping here protects the access to the first row.
        ASSERT_TRUE(rows && rows->count() == 1) << step.what;
        const MonitorDestinationItem &item = rows->rows()[0];
        // An ip that is no address is shown as empty text, while the label line still depends on
        // protocol and port.
        EXPECT_EQ(item.ip, QString::fromUtf8(step.shownIp)) << step.what;
        EXPECT_EQ(item.labelLine, QString::fromUtf8(step.labelLine)) << step.what;
        EXPECT_EQ(item.banned, step.banned) << step.what;
        EXPECT_EQ(item.blocked, step.banned) << step.what;
        // The ban goes by the host: it works in the step where the ip is unusable, and the target
        // never changes.
        EXPECT_EQ(item.banTarget, QStringLiteral("203.0.113.9")) << step.what;
        EXPECT_EQ(item.upText, QStringLiteral("↑ %1 B").arg(tick)) << step.what;
    }
}

// The panel shows every card as one list: each header, then its destinations; the card's
// last row closes its frame and only a card before another is followed by the gap. A tick
// with new bytes on one destination changes that row and its card's header only.
TEST(MonitorPanelLists, TheCardsAreOneListOfRows)
{
    MonitorOrder order;
    MonitorPanelLists lists;
    MonitorRowContext context;
    // Just the Zoom card and its first destination depend on the argument. The other rows are
    // equal from feed to feed and must not be signalled.
    const auto feed = [&](qint64 zoomBytes) {
        lists.update(order.cards({testing::card(QStringLiteral("Zoom"), zoomBytes, 1,
                                                {testing::dest(QStringLiteral("zoom.us"), zoomBytes, 1),
                                                 testing::dest(QStringLiteral("cdn.zoom.us"), 1, 1)}),
                                  testing::card(QStringLiteral("Slack"), 0, 0, {}),
                                  testing::card(QStringLiteral("Others"), 2, 2, {testing::dest(QStringLiteral("a.example"), 2, 2)})}),
                     order, context);
    };
    feed(5);
    // Each row becomes its name, a space and then its flags. A flag starts with a space of its
    // own, which explains the double spaces and the trailing blanks in the expected list.
    QStringList shown;
    for (const MonitorPanelRow &row : lists.rows()->rows())
        shown.append(QStringLiteral("%1 %2%3%4")
                         .arg(row.header ? row.card.key : row.destination.host, row.closes ? QStringLiteral(" closes") : QString(),
                              row.gapAfter ? QStringLiteral(" gap") : QString(), row.header && !row.hasHosts ? QStringLiteral(" empty") : QString()));
    // Slack has no destinations, so its header is also its last row: it closes the frame and
    // carries the gap. Others is the last card and gets no gap.
    EXPECT_EQ(shown, (QStringList{"Zoom ", "zoom.us ", "cdn.zoom.us  closes gap", "Slack  closes gap empty", "Others ",
                                  "a.example  closes"}));
    // Roles are looked up by name, so the test does not depend on their numbers. Row 0 is the Zoom
    // header and row 1 its first destination.
    const QHash<int, QByteArray> roles = lists.rows()->roleNames();
    EXPECT_EQ(lists.rows()->data(lists.rows()->index(1), roles.key("destination")).toMap().value("host").toString(), "zoom.us");
    EXPECT_EQ(lists.rows()->data(lists.rows()->index(0), roles.key("card")).toMap().value("label").toString(), "Zoom");

    QSignalSpy changed(lists.rows(), &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(lists.rows(), &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(lists.rows(), &QAbstractItemModel::modelReset);
    feed(9);
    EXPECT_EQ(inserted.size() + reset.size(), 0);
    ASSERT_EQ(changed.size(), 1);
    // The two arguments are the first and last index of the range. Header and destination are
    // neighbours, so one signal covers rows 0 to 1.
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 0);
    EXPECT_EQ(changed[0][1].value<QModelIndex>().row(), 1);
}

// A rebuild that brings many destinations not seen before leaves their facts to the pool: the
// list keeps what it showed until every row is known, and a rebuild that comes meanwhile is
// what then shows. A few new destinations are worked out at once.
TEST(MonitorPanelLists, ManyNewDestinationsShowOnceTheirFactsAreKnown)
{
    // Host and ip are the same address, so the facts of a row can be checked against its own host.
    const auto blockedCard = [](int count, int from) {
        QList<vpn::VpnTrafficDestination> rows;
        for (int i = from; i < from + count; ++i)
            rows.append(testing::dest(QStringLiteral("10.0.%1.%2").arg(i / 250).arg(i % 250), 0, 0,
                                      QStringLiteral("10.0.%1.%2").arg(i / 250).arg(i % 250)));
        return testing::card(QStringLiteral("Others"), 0, 0, rows);
    };
    // A card without a list yet counts as zero hosts, so the helper can be polled.
    const auto hostCount = [](MonitorPanelLists &lists) {
        MonitorDestinationRows *rows = lists.hostsOf(QStringLiteral("Others"));
        return rows ? rows->count() : 0;
    };
    MonitorOrder order;
    MonitorPanelLists lists;
    MonitorRowContext context;
    // Bans cover the indices 0 to 4999; the two rows added at the end lie just outside.
    for (int i = 0; i < 5000; ++i)
        context.blockedDomains.insert(QStringLiteral("10.0.%1.%2").arg(i / 250).arg(i % 250));

    lists.update(order.cards({blockedCard(1, 0)}), order, context);
    EXPECT_EQ(hostCount(lists), 1);
    lists.update(order.cards({blockedCard(3000, 0)}), order, context);
    // 2999 of these rows are new, too many to work out at once, so the one row from before is
    // still shown.
    EXPECT_EQ(hostCount(lists), 1);
    lists.update(order.cards({blockedCard(5000, 0)}), order, context);
    // This rebuild arrives while the one before may still be pending, and must not show half-known
    // rows either.
    EXPECT_EQ(hostCount(lists), 1);
    // Waiting this way runs the event loop, which lets the results from the pool arrive. The count
    // has to reach that of the latest rebuild, within ten seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return hostCount(lists) == 5000; }, 10000));
    for (const MonitorDestinationItem &item : lists.hostsOf(QStringLiteral("Others"))->rows()) {
        ASSERT_TRUE(item.banned && item.blocked) << item.host.toStdString();
        ASSERT_EQ(item.banTarget, item.host);
        ASSERT_EQ(item.ip, item.host);
    }
    lists.update(order.cards({blockedCard(5002, 0)}), order, context);
    // Only two rows are new, so they must be there right after the call, with no wait.
    EXPECT_EQ(hostCount(lists), 5002);
    const MonitorDestinationItem &added = lists.hostsOf(QStringLiteral("Others"))->rows().back();
    // The last row has index 5001: 5001 / 250 is 20 and the remainder is 1.
    EXPECT_EQ(added.ip, QStringLiteral("10.0.20.1"));
    EXPECT_FALSE(added.banned);
}

QDateTime at(int year, int month, int day) { return QDateTime(QDate(year, month, day), QTime(12, 0)); }

// Moves the time to midnight, so callers may pass any time of the day.
UsageDay usageDay(const QDateTime &day, qint64 up, qint64 down, QList<UsageApp> services = {})
{
    return UsageDay{QDateTime(day.date(), QTime(0, 0)), up, down, std::move(services)};
}

TEST(UsageMonth, DaysLeftTotalsAverageAndProjection)
{
    struct Case {
        QDateTime now;
        int daysLeft;
        int daysInMonth;
    };
    // Today is not counted as left: on 1 February 2028 there are 29 - 1 = 28 days to go, and on
    // the last day none.
    const std::vector<Case> cases{
        {at(2026, 12, 31), 0, 31},
        {at(2028, 2, 1), 28, 29},  // leap year
        {at(2026, 2, 14), 14, 28},
    };
    for (const Case &c : cases) {
        const UsageMonth month = UsageMonth::from({}, c.now);
        EXPECT_EQ(month.daysLeft(), c.daysLeft) << c.now.toString().toStdString();
        EXPECT_EQ(month.daysInMonth, c.daysInMonth);
    }

    // Days of other months are ignored; a later day of the same date replaces the earlier.
    const UsageMonth month = UsageMonth::from(
        {usageDay(at(2026, 11, 30), 999, 999), usageDay(at(2026, 12, 1), 10, 20), usageDay(at(2026, 12, 3), 1, 1),
         usageDay(at(2026, 12, 3), 50, 50)},
        at(2026, 12, 4));
    EXPECT_EQ(month.days.size(), 2u);
    // 30 bytes from the 1st and 100 from the 3rd. Had the two entries for the 3rd been added up,
    // this would be 132.
    EXPECT_EQ(month.total(), 130);
    EXPECT_EQ(month.dayTotal(3), 100);
    EXPECT_EQ(month.dayTotal(2), 0);
    EXPECT_EQ(month.busiestDay(), 100);
    // The divisor is the day of the month, days without data included: 130 / 4.
    EXPECT_EQ(month.averageOf(130), 33);  // 32.5 rounds away from zero
    // The projection multiplies the rounded average, giving 1023; working from 32.5 would give
    // 1007.5.
    EXPECT_EQ(month.projectedOf(130), 33 * 31);
    EXPECT_FALSE(month.hasApps);

    // On the 1st the average is the used bytes and the projection a whole month of them.
    const UsageMonth first = UsageMonth::from({}, at(2026, 12, 1));
    EXPECT_EQ(first.averageOf(700), 700);
    EXPECT_EQ(first.projectedOf(700), 700 * 31);
    // A month without any days must yield zero instead of looking for a maximum in an empty list.
    EXPECT_EQ(UsageMonth::from({}, at(2026, 12, 1)).busiestDay(), 0);
}

TEST(UsageMonth, PerAppDaysGiveOthersTheRemainderAndSortLast)
{
    const QDateTime now = at(2026, 12, 5);
    const UsageMonth month = UsageMonth::from(
        {usageDay(at(2026, 12, 1), 500, 500, {{"Zoom", 300, 100}, {"Slack", 200, 100}}),  // 300 left for Others
         usageDay(at(2026, 12, 2), 10, 10, {{"Zoom", 20, 20}}),                         // nothing left
         usageDay(at(2026, 12, 3), 5000, 5000, {{"Slack", 1, 0}})},                     // Others is the largest
        now);
    ASSERT_TRUE(month.hasApps);
    QStringList order;
    for (const auto &app : month.apps)
        order.append(app.name + QLatin1Char('=') + QString::number(app.total));
    // Others gets what a day's total leaves after its apps: 1000 - 700 = 300 on the 1st and 10000
    // - 1 = 9999 on the 3rd. Named apps go by size, and Others stays last although it is the
    // largest.
    EXPECT_EQ(order, (QStringList{"Zoom=440", "Slack=301", "Others=10299"}));
    EXPECT_EQ(month.apps[2].perDay.value(1), 300);
    // On the 2nd Zoom alone has 40 bytes against a total of 20. The remainder is negative, so the
    // day has no entry at all.
    EXPECT_FALSE(month.apps[2].perDay.contains(2));
}

TEST(UsageMonth, AccountCapAndPercent)
{
    const qint64 gb = qint64(1) << 30;
    api::VpnUsage usage;
    usage.bytesUsed = 12 * gb;
    usage.quotaBytes = 10 * gb;
    auto account = UsageMonthAccount::from(usage, 0);
    ASSERT_TRUE(account);
    // The percentage may pass 100, while the ratio stops at 1.0.
    EXPECT_EQ(account->percent(), 120);
    EXPECT_DOUBLE_EQ(account->ratio(), 1.0);

    // A quota of zero counts as none, so the cap falls back to the throttle limit.
    usage.bytesUsed = gb;
    usage.quotaBytes = 0;
    usage.bytesThrottleAt = 50 * gb;
    account = UsageMonthAccount::from(usage, 512);
    EXPECT_EQ(account->cap, 50 * gb);
    // The second argument is added to the bytes the account reports.
    EXPECT_EQ(account->used, gb + 512);

    usage.bytesThrottleAt = 0;
    account = UsageMonthAccount::from(usage, 0);
    // With neither limit there is no cap, and the percentage is 0 instead of a division by zero.
    // Without any usage there is no account, even if extra bytes are given.
    EXPECT_EQ(account->cap, std::nullopt);
    EXPECT_EQ(account->percent(), 0);
    EXPECT_EQ(UsageMonthAccount::from(std::nullopt, 100), std::nullopt);
}

TEST(UsageMonth, ShortAndCapByteTexts)
{
    // Values below 100 keep one decimal unless it is zero; from 100 on there is none. A value that
    // would round to 1000 moves to the next unit: 1023488 / 1024 is 999.5, hence 1 MB. TB is the
    // last unit and may grow past 1000.
    const std::vector<std::pair<qint64, const char *>> shortCases{
        {1023, "1023 B"},   {1024, "1 KB"},        {1536, "1.5 KB"},     {102348, "99.9 KB"}, {102400, "100 KB"},
        {1023487, "999 KB"}, {1023488, "1 MB"},    {123456789, "118 MB"}, {qint64(1) << 50, "1024 TB"},
    };
    for (const auto &[bytes, text] : shortCases)
        EXPECT_EQ(usageBytesShort(bytes), QString::fromUtf8(text)) << bytes;
    const qint64 gb = qint64(1) << 30;
    // Whole amounts have no decimals, others have one. Rounding does not change the unit here: one
    // byte below 1 GB reads 1024.0 MB.
    const std::vector<std::pair<qint64, const char *>> capCases{
        {100 * gb, "100 GB"}, {50 * gb + gb / 2, "50.5 GB"}, {(qint64(3) << 40) / 2, "1.5 TB"}, {gb - 1, "1024.0 MB"},
    };
    for (const auto &[bytes, text] : capCases)
        EXPECT_EQ(_capBytes(bytes), QString::fromUtf8(text)) << bytes;
}

TEST(UsageMonth, BarsWeightsAndAxisLabels)
{
    const qint64 tenGb = 10 * (qint64(1) << 30);
    // All-zero days: no division by zero, bars drawn at their floor.
    EXPECT_EQ(usageDayBarHeight(0, 0), 0.0);
    // The busiest day sets the scale and gets the full height of 64.
    EXPECT_DOUBLE_EQ(usageDayBarHeight(tenGb, tenGb), 64.0);
    EXPECT_LT(usageDayBarHeight(1, tenGb), 2.0);  // drawn at 2 px
    // One byte in ten GB would round to a weight of 0 and vanish, so a used segment gets at least
    // 1 of 1000.
    EXPECT_EQ(usageSegmentWeight(1, tenGb), 1);
    EXPECT_EQ(usageSegmentWeight(tenGb, tenGb), 1000);
    EXPECT_EQ(usageSegmentWeight(300, 1000), 300);

    struct Case {
        double width;
        int today;
        std::vector<std::pair<int, double>> labels;
    };
    // The offsets fit labels 60 wide, centred on their day and held inside the chart. With 20 days
    // on 300, a day is 15 wide: day 8 is centred at 7.5 * 15 = 112.5 and starts at 82.5, while day
    // 20 would start at 262.5 and is held at 240. At 150 the labels for 8 and 15 are left out.
    // Today comes first, and on the 1st it is not listed twice.
    const std::vector<Case> cases{
        {300, 20, {{20, 240}, {1, 0}, {8, 82.5}, {15, 187.5}}},
        {150, 20, {{20, 90}, {1, 0}}},
        {300, 1, {{1, 120}}},
        {40, 5, {{5, 0}}},  // narrower than a label
    };
    for (const Case &c : cases) {
        std::vector<std::pair<int, double>> got;
        for (const auto &label : usageAxisLabels(c.width, c.today))
            got.emplace_back(label.day, label.left);
        EXPECT_EQ(got, c.labels) << c.width << " " << c.today;
    }
    // Seven apps: the seventh takes the first colour again.
    EXPECT_EQ(_palette().size(), 6);
    // The index wraps by the palette size, so 6 % 6 leads back to entry 0.
    EXPECT_EQ(_palette()[6 % 6], QStringLiteral("#FF4200"));
}

TEST(PingPanels, HintRunsAndSummaryParts)
{
    const auto plain = emptyHintRuns(QStringLiteral("No markers here"));
    // Text is split into one run per word, even without markers.
    ASSERT_EQ(plain.size(), 3);
    for (const auto &run : plain)
        EXPECT_FALSE(run.toMap().value("bold").toBool());
    QStringList bold;
    QString whole;
    for (const auto &run : emptyHintRuns(QStringLiteral("Tap **Ping** or **Trace now** <b>x</b>"))) {
        whole += run.toMap().value("text").toString();
        if (run.toMap().value("bold").toBool())
            bold.append(run.toMap().value("text").toString());
    }
    // The markers are gone, the spaces survive, and the HTML tag stays ordinary text instead of
    // being interpreted.
    EXPECT_EQ(whole, QStringLiteral("Tap Ping or Trace now <b>x</b>"));
    // A bold phrase is split by word too, and each run keeps the space after it, so joining the
    // runs restores the sentence.
    EXPECT_EQ(bold, (QStringList{"Ping", "Trace ", "now"}));

    // The value is cut at the space, which belongs to neither part; without a space the rest is
    // empty.
    EXPECT_EQ(summaryValueParts(QStringLiteral("12 ms")).value("head").toString(), QStringLiteral("12"));
    EXPECT_EQ(summaryValueParts(QStringLiteral("12 ms")).value("rest").toString(), QStringLiteral("ms"));
    EXPECT_EQ(summaryValueParts(QStringLiteral("3")).value("rest").toString(), QString());

    const auto dashes = dashedEdge(20);
    // Dashes are 4 long with gaps of 3, so they start at 0, 7 and 14. On an edge of 16 the third
    // one is cut off at the end instead of running on to 18.
    EXPECT_EQ(dashes, (std::vector<std::pair<double, double>>{{0, 4}, {7, 11}, {14, 18}}));
    EXPECT_EQ(dashedEdge(16).back(), (std::pair<double, double>{14, 16}));
}

}  // namespace
}  // namespace ostrel::network
