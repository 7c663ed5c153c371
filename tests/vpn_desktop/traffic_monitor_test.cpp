/*
 * Feeds hand-built connection lists to a traffic monitor and checks the service cards it makes of
 * them. A reply goes in through ingest() with a time chosen by the test, so no real clock is
 * involved, and snapshot() hands back the cards. Byte totals in a reply are running counts per
 * connection id, so the order and the times of the ingest() calls decide what each one adds. The
 * first tests check the host classifier without a monitor, and the last one reads a card from
 * loosely typed JSON.
 */
#include "desktop_traffic_monitor.h"
#include "service_classifier.h"
#include "traffic_cards.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>

using namespace ostrel::vpn;

namespace {

// Builds one entry of a connection list. The byte totals are Json rather than integers so that a
// test can pass a number, a numeric string or a negative value. By default the entry is proxied:
// the rule is "Match" and the chain is "PROXY".
Json connection(const std::string &id, const std::string &host, const std::string &ip, Json upload, Json download,
                const std::string &rule = "Match", Json chains = Json::array({"PROXY"}))
{
    Json metadata = Json::object();
    // Without a host the key is left out altogether, which is how the tests make a connection
    // known by its IP alone.
    if (!host.empty())
        metadata["host"] = host;
    metadata["destinationIP"] = ip;
    metadata["network"] = "tcp";
    // The port goes in as text; the grouping test expects it back as the number 443.
    metadata["destinationPort"] = "443";
    Json c = Json::object();
    c["id"] = id;
    c["upload"] = std::move(upload);
    c["download"] = std::move(download);
    c["rule"] = rule;
    c["rulePayload"] = "";
    c["chains"] = std::move(chains);
    c["metadata"] = std::move(metadata);
    return c;
}

// An empty list still gives a "connections" array. That makes it a valid reply in which every
// connection is absent, unlike a reply without the key, which the monitor ignores.
Json reply(std::initializer_list<Json> connections)
{
    Json data = Json::object();
    data["connections"] = Json::array();
    for (const Json &c : connections)
        data["connections"].push_back(c);
    return data;
}

// The result points into the caller's list, so that list must outlive the pointer; a temporary
// snapshot lasts only to the end of its full expression. Gives nullptr if no card has the name.
const VpnTrafficService *card(const QList<VpnTrafficService> &cards, const char *name)
{
    for (const auto &c : cards) {
        if (c.name == QLatin1String(name))
            return &c;
    }
    return nullptr;
}

}  // namespace

TEST(ServiceClassifier, TableHas69RowsWithDistinctLabels)
{
    const auto rules = ServiceClassifier::rules();
    // Fatal, because front(), back() and the fixed index below need a table of this length.
    ASSERT_EQ(rules.size(), 69u);
    // A set drops duplicates, so 69 labels for 69 rows means that no two rows share one.
    QSet<QString> labels;
    for (const auto &rule : rules) {
        EXPECT_FALSE(rule.needles.isEmpty()) << rule.label.toStdString();
        for (const QString &needle : rule.needles)
            EXPECT_EQ(needle, needle.toLower()) << rule.label.toStdString();
        labels.insert(rule.label);
    }
    EXPECT_EQ(labels.size(), 69);
    EXPECT_EQ(rules.front().label, QStringLiteral("YouTube"));
    // The first, the 35th and the last row are pinned, so a row added or moved across one of them
    // shows up here.
    EXPECT_EQ(rules[34].label, QStringLiteral("Ostrel"));
    EXPECT_EQ(rules.back().label, QStringLiteral("Cloudflare"));
}

TEST(ServiceClassifier, ClassifiesHosts)
{
    struct Case {
        const char *host;
        const char *rule;
        const char *label;
        const char *icon;
    };
    const Case cases[] = {
        {"rr3---sn-4g5e6nzz.googlevideo.com", "", "YouTube", "play.rectangle.fill"},
        {"youtu.be", "", "YouTube", "play.rectangle.fill"},
        {"drive.google.com", "", "Google Drive", "folder.fill"},
        {"www.google.com", "", "Google", "magnifyingglass.circle.fill"},
        {"teams.microsoft.com", "", "Microsoft Teams", "person.3.fill"},
        {"outlook.live.com", "", "Hotmail", "envelope.fill"},
        {"login.microsoftonline.com", "", "Microsoft", "window.horizontal.closed"},
        {"v.qq.com", "", "Tencent Video", "tv.fill"},
        {"wx.qq.com", "", "WeChat", "message"},
        {"www.qq.com", "", "Tencent", "bubble.left.and.bubble.right.fill"},
        {"atv-ps.primevideo.com", "", "Prime Video", "film.fill"},
        {"images.amazon.com", "", "Amazon", "shippingbox.fill"},
        {"api.twilio.com", "", "Ostrel", "shield.fill"},
        {"IPV4-C001.NFLXVIDEO.NET", "", "Netflix", "film.fill"},
        {"1.1.1.1", "", "Cloudflare", "cloud.fill"},
        {"2606:4700:4700::1001", "", "Cloudflare", "cloud.fill"},
        // A dotted needle names whole labels: "t.me" is not inside "at.mention.example".
        {"at.mention.example", "", "Others", "ellipsis.circle"},
        {"unknown.example", "GEOSITE/wechat", "WeChat", "message"},
        {"unknown.example", "DOMAIN-SUFFIX/Tencent-cdn", "Tencent", "bubble.left.and.bubble.right.fill"},
        {"unknown.example", "Match", "Others", "ellipsis.circle"},
        // Letters outside ASCII lower-case as the text does: the Kelvin sign becomes "k".
        {"\u212Aakao.com", "", "KakaoTalk", "bubble.left.fill"},
        {"t\u00E9l\u00E9gram.example", "WEIXIN", "WeChat", "message"},
    };
    for (const Case &c : cases) {
        // Hosts are decoded as UTF-8 because two cases hold letters outside ASCII; the labels and
        // icons below are plain ASCII, so Latin-1 is enough for them.
        const ServiceClass got = ServiceClassifier::classify(QString::fromUtf8(c.host), QString::fromUtf8(c.rule));
        EXPECT_EQ(got.label, QString::fromLatin1(c.label)) << c.host;
        EXPECT_EQ(got.iconKey, QString::fromLatin1(c.icon)) << c.host;
    }
}

TEST(ServiceHostRule, MatchesFragmentsInsideLabelsAndDottedNeedlesAsWholeLabels)
{
    // One needle of each sort: "abc" has no dot and may sit inside a label, while "x.y.z" has to
    // cover three whole labels in a row.
    const ServiceHostRule rule{QStringLiteral("T"), QStringLiteral("i"), {QStringLiteral("abc"), QStringLiteral("x.y.z")}, {}};
    const auto labels = [](const char *host) { return ServiceClassifier::labels(QString::fromLatin1(host)); };
    EXPECT_TRUE(rule.matches(labels("www.xabcx.com")));
    EXPECT_TRUE(rule.matches(labels("a.x.y.z.b")));
    // Two labels can't hold a needle of three.
    EXPECT_FALSE(rule.matches(labels("x.y")));
    // As text "xx.y.z" contains "x.y.z", but its first label is "xx", so a plain substring search
    // would wrongly accept it.
    EXPECT_FALSE(rule.matches(labels("xx.y.z")));
    // Leading, doubled and trailing dots leave no empty labels, so a fully qualified name with its
    // final dot splits like one without.
    EXPECT_EQ(labels("..a..b."), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

TEST(DesktopTrafficMonitor, CountsDeltasAndRestartedCounters)
{
    DesktopTrafficMonitor monitor;
    monitor.ingest(reply({connection("c1", "www.netflix.com", "203.0.113.1", 1000, 10)}), 1);
    // Same id with higher totals: only the growth is added, 500 up and 20 down. The download comes
    // as a string this time and counts like a number.
    monitor.ingest(reply({connection("c1", "www.netflix.com", "203.0.113.1", 1500, "30")}), 2);
    auto cards = monitor.snapshot();
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(cards[0].upBytes, 1500);
    EXPECT_EQ(cards[0].downBytes, 30);

    monitor.ingest(reply({connection("c1", "www.netflix.com", "203.0.113.1", 300, 30)}), 3);  // a new counter
    cards = monitor.snapshot();
    // 300 is below the 1500 seen before, so the counter is taken as restarted and its whole value
    // is added: 1500 + 300 = 1800. The download stayed at 30 and adds nothing.
    EXPECT_EQ(cards[0].upBytes, 1800);
    EXPECT_EQ(cards[0].downBytes, 30);

    // A reply without a connection list changes nothing.
    monitor.ingest(Json::object(), 4);
    // Here the key is present but holds a string instead of an array.
    monitor.ingest(Json::parse(R"({"connections": "none"})"), 5);
    EXPECT_EQ(monitor.snapshot()[0].upBytes, 1800);

    monitor.reset();
    EXPECT_TRUE(monitor.snapshot().isEmpty());
}

// Totals come from the core as they stand: ones at the ends of 64 bits add up to the largest
// count instead of wrapping, and a total below zero counts as none.
TEST(DesktopTrafficMonitor, TotalsAtTheEndsOf64BitsStayInRange)
{
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    DesktopTrafficMonitor monitor;
    // "a" and "b" share host and IP, so their sum already overflows within one destination; "c"
    // has another IP, so the card's sum over its destinations has to hold at the limit as well.
    monitor.ingest(reply({connection("a", "www.netflix.com", "203.0.113.1", kMax, "9223372036854775807"),
                          connection("b", "www.netflix.com", "203.0.113.1", kMax, kMax),
                          connection("c", "www.netflix.com", "203.0.113.2", kMax, 1),
                          connection("d", "example.org", "198.51.100.1", -5, std::numeric_limits<qint64>::min())}),
                   1);
    // "d" goes from -5 to the largest value: subtracting the raw -5 would overflow, so the earlier
    // total has to be remembered as 0. "a" falls to -1, which counts as a restart at 0 and adds
    // nothing.
    monitor.ingest(reply({connection("a", "www.netflix.com", "203.0.113.1", -1, kMax),
                          connection("d", "example.org", "198.51.100.1", kMax, -1)}),
                   2);
    const auto cards = monitor.snapshot();
    const VpnTrafficService *netflix = card(cards, "Netflix");
    ASSERT_NE(netflix, nullptr);
    EXPECT_EQ(netflix->upBytes, kMax);
    EXPECT_EQ(netflix->downBytes, kMax);
    for (const auto &c : cards) {
        EXPECT_GE(c.upBytes, 0) << c.name.toStdString();
        EXPECT_GE(c.downBytes, 0) << c.name.toStdString();
        for (const auto &d : c.destinations) {
            EXPECT_GE(d.upBytes, 0) << d.host.toStdString();
            EXPECT_GE(d.downBytes, 0) << d.host.toStdString();
        }
    }
}

// The service trims long connection lists, so a connection can miss a poll and come back.
TEST(DesktopTrafficMonitor, AConnectionThatComesBackContinues)
{
    DesktopTrafficMonitor monitor;
    // One connection to one destination with its upload as the only variable, so each expected sum
    // below follows from the uploads alone.
    const auto netflix = [](Json upload) { return connection("c1", "www.netflix.com", "203.0.113.1", upload, 0); };
    monitor.ingest(reply({netflix(1000)}), 1000);
    monitor.ingest(reply({connection("c2", "www.netflix.com", "203.0.113.1", 5, 0)}), 2000);  // c1 left out
    monitor.ingest(reply({}), 3000);
    monitor.ingest(reply({netflix(1200)}), 4000);
    EXPECT_EQ(monitor.snapshot()[0].upBytes, 1205);  // 1000 + 5 + 200, not 1000 + 5 + 1200

    // Two entries of one id in a reply both count from the previous reply.
    monitor.ingest(reply({netflix(1300), netflix(1250)}), 5000);
    // The growth is 1300 - 1200 = 100 and 1250 - 1200 = 50. Measured against the 1300 just before
    // it, 1250 would look like a restarted counter and add all of its 1250 bytes.
    EXPECT_EQ(monitor.snapshot()[0].upBytes, 1205 + 100 + 50);

    // Gone for longer than the monitor remembers: a new connection with that id.
    monitor.ingest(reply({}), 6000);
    // "c1" was last seen at 5000, so by now it has been away longer than kRememberAbsentMs and its
    // 1400 bytes count in full.
    monitor.ingest(reply({netflix(1400)}), 6000 + DesktopTrafficMonitor::kRememberAbsentMs + 20000);
    EXPECT_EQ(monitor.snapshot()[0].upBytes, 1205 + 150 + 1400);
    // Only the "c1" just added is left; "c2", last seen at 2000, has been forgotten too.
    EXPECT_EQ(monitor.rememberedConnectionCount(), 1u);
}

// "a" and "b" become one destination, since case and a trailing dot in the host don't matter; "c"
// has the same host on another IP and stays apart. The entry without an id and "f", with neither
// host nor IP, must be left out: either would lead the "Others" card with its 18 bytes and, being
// proxied, fail the isDirect() check there.
TEST(DesktopTrafficMonitor, GroupsDestinationsByNameIpAndService)
{
    DesktopTrafficMonitor monitor;
    monitor.ingest(reply({
                       connection("a", "WWW.Netflix.com.", "203.0.113.1", 10, 100),
                       connection("b", "www.netflix.com", "203.0.113.1", 10, 100),
                       connection("c", "www.netflix.com", "203.0.113.2", 5, 5),
                       connection("d", "", "1.1.1.1", 1, 1, "Direct"),
                       connection("e", "plain.example", "192.0.2.9", 1, 1, "Match", Json::array({"DIRECT"})),
                       connection("", "skipped.example", "192.0.2.1", 9, 9),
                       connection("f", "", "", 9, 9),
                   }),
                   1000);
    const auto cards = monitor.snapshot();
    ASSERT_EQ(cards.size(), 3);
    const auto *netflix = card(cards, "Netflix");
    ASSERT_TRUE(netflix);
    EXPECT_EQ(netflix->iconKey, QStringLiteral("film.fill"));
    ASSERT_EQ(netflix->destinations.size(), 2);
    EXPECT_EQ(netflix->destinations[0].host, QStringLiteral("www.netflix.com"));
    EXPECT_EQ(netflix->destinations[0].downBytes, 200);
    EXPECT_EQ(netflix->destinations[0].proto, QStringLiteral("TCP"));
    EXPECT_EQ(netflix->destinations[0].port, 443);
    EXPECT_EQ(netflix->destinations[1].ip, QStringLiteral("203.0.113.2"));
    EXPECT_FALSE(netflix->destinations[0].isDirect());

    const auto *cloudflare = card(cards, "Cloudflare");
    ASSERT_TRUE(cloudflare);
    EXPECT_EQ(cloudflare->iconKey, QStringLiteral("cloud.fill"));
    // With no host given, the IP stands in for it, both for display and for finding the service.
    EXPECT_EQ(cloudflare->destinations[0].host, QStringLiteral("1.1.1.1"));
    // Direct because of the rule "Direct"; "plain.example" below is direct because of its chain,
    // although its rule is "Match".
    EXPECT_TRUE(cloudflare->destinations[0].isDirect());

    const auto *others = card(cards, "Others");
    ASSERT_TRUE(others);
    EXPECT_EQ(others->iconKey, QStringLiteral("ellipsis.circle"));
    EXPECT_TRUE(others->destinations[0].isDirect());
    EXPECT_EQ(cards.last().name, QStringLiteral("Others"));
}

TEST(DesktopTrafficMonitor, KeepsTwelveCardsWithOthersLast)
{
    const char *hosts[] = {"netflix.com", "tiktok.com", "twitch.tv", "spotify.com", "hulu.com", "soundcloud.com",
                           "telegram.org", "whatsapp.net", "discord.gg", "instagram.com", "twitter.com",
                           "facebook.com", "reddit.com", "linkedin.com"};
    // Each call uses a new monitor, so the second build doesn't add to the bytes of the first.
    const auto build = [&](bool withOthers) {
        DesktopTrafficMonitor monitor;
        Json data = reply({});
        // Bytes fall by one per host, from 1000 for netflix.com to 987 for linkedin.com, so the
        // order of the array is the ranking of the cards.
        int bytes = 1000;
        for (const char *host : hosts)
            data["connections"].push_back(connection(host, host, "192.0.2.1", bytes--, 0));
        if (withOthers)
            data["connections"].push_back(connection("o", "tiny.example", "192.0.2.2", 1, 0));
        monitor.ingest(data, 5);
        return monitor.snapshot();
    };
    auto cards = build(false);
    ASSERT_EQ(cards.size(), 12);
    EXPECT_EQ(cards.first().name, QStringLiteral("Netflix"));
    // The twelfth host. The two ranked after it, reddit.com and linkedin.com, get no card.
    EXPECT_EQ(cards.last().name, QStringLiteral("Facebook"));

    cards = build(true);
    ASSERT_EQ(cards.size(), 12);
    // "Others" takes one of the twelve places although it has a single byte, so X in eleventh
    // place is now the last named service and Facebook drops out.
    EXPECT_EQ(cards[10].name, QStringLiteral("X"));
    EXPECT_EQ(cards.last().name, QStringLiteral("Others"));
}

TEST(DesktopTrafficMonitor, CardsHoldTheBusiestDestinations)
{
    DesktopTrafficMonitor monitor;
    Json data = reply({});
    // 25 destinations for each of the two cards, more than either may show; a named card is cut to
    // 6 and "Others" to 20. Connection i carries i bytes, so the busiest is number 24.
    for (int i = 0; i < 25; ++i) {
        const std::string n = std::to_string(i);
        data["connections"].push_back(connection("n" + n, "n" + n + ".netflix.com", "192.0.2.1", i, 0));
        data["connections"].push_back(connection("o" + n, "o" + n + ".example", "192.0.2.1", i, 0));
    }
    monitor.ingest(data, 5);
    const auto cards = monitor.snapshot();
    ASSERT_EQ(cards.size(), 2);
    ASSERT_EQ(card(cards, "Netflix")->destinations.size(), 6);
    EXPECT_EQ(card(cards, "Netflix")->destinations[0].upBytes, 24);
    EXPECT_EQ(card(cards, "Others")->destinations.size(), 20);
}

TEST(DesktopTrafficMonitor, DropsTheOldestInactiveDestinationsPast300)
{
    // h0, h150 and h200 carry more bytes than the others, so that the "Others" card shows them.
    const auto bytesOf = [](int i) { return i == 0 ? 50 : i == 150 ? 40 : i == 200 ? 30 : 1; };
    // Builds a reply with the 300 known hosts except the absent ones, plus a new host on request.
    // Totals stay the same from poll to poll, so repeated polls refresh when a host was last seen
    // but add no bytes.
    const auto poll = [&](std::initializer_list<int> absent, bool withNew) {
        Json data = reply({});
        for (int i = 0; i < 300; ++i) {
            if (std::find(absent.begin(), absent.end(), i) == absent.end())
                data["connections"].push_back(connection("c" + std::to_string(i), "h" + std::to_string(i) + ".example",
                                                         "192.0.2.1", bytesOf(i), 0));
        }
        if (withNew)
            data["connections"].push_back(connection("new", "new.example", "192.0.2.1", 1, 0));
        return data;
    };
    // Copies the upload of each destination shown on the "Others" card, so the map stays valid
    // after the snapshot is gone. It expects that card to exist.
    const auto shown = [](const DesktopTrafficMonitor &monitor) {
        std::map<std::string, qint64> hosts;
        const auto cards = monitor.snapshot();
        for (const auto &dest : card(cards, "Others")->destinations)
            hosts[dest.host.toStdString()] = dest.upBytes;
        return hosts;
    };
    DesktopTrafficMonitor monitor;
    monitor.ingest(poll({}, false), 100);
    monitor.ingest(poll({150, 200}, false), 150);  // both inactive since 100
    monitor.ingest(poll({150}, false), 170);       // h200 seen again at 170
    // One too many: of the inactive ones the one seen longest ago goes, not the first made
    // (h0, active) nor the later inactive one (h200).
    monitor.ingest(poll({150, 200}, true), 200);
    EXPECT_EQ(monitor.destinationCount(), 300);
    auto hosts = shown(monitor);
    // Uses count() since operator[] would insert the missing host.
    EXPECT_EQ(hosts.count("h150.example"), 0u);
    EXPECT_EQ(hosts["h0.example"], 50);
    EXPECT_EQ(hosts["h200.example"], 30);
    // h150 is gone: seen again under a new connection, it starts from that connection's total.
    monitor.ingest(reply({connection("again", "h150.example", "192.0.2.1", 7, 0)}), 300);
    EXPECT_EQ(monitor.destinationCount(), 300);
    hosts = shown(monitor);
    // Just the 7 bytes of the new connection: the 40 counted earlier went away with the dropped
    // destination.
    EXPECT_EQ(hosts["h150.example"], 7);
}

// With more than 300 live destinations, the ones made first go first: those seen before,
// then the new ones.
TEST(DesktopTrafficMonitor, PastThreeHundredLiveTheEarliestMadeGo)
{
    const auto poll = [](int factor) {
        Json data = reply({});
        for (int i = 0; i < 400; ++i)
            data["connections"].push_back(connection("c" + std::to_string(i), "h" + std::to_string(i) + ".example",
                                                     "192.0.2.1", factor * (i + 1), 0));
        return data;
    };
    const auto sum = [](int from, int to, int factor) {
        qint64 total = 0;
        for (int i = from; i < to; ++i)
            total += factor * (i + 1);
        return total;
    };
    DesktopTrafficMonitor monitor;
    monitor.ingest(poll(1), 1000);  // keeps h100..h399
    EXPECT_EQ(monitor.destinationCount(), 300);
    // The card counts only the destinations that were kept: 101 + 102 + ... + 400 = 75150.
    EXPECT_EQ(card(monitor.snapshot(), "Others")->upBytes, sum(100, 400, 1));
    // h100..h399 go on, h0..h99 come back new after them; h100..h199 are the first made.
    monitor.ingest(poll(2), 2000);
    EXPECT_EQ(monitor.destinationCount(), 300);
    const auto cards = monitor.snapshot();
    const auto *others = card(cards, "Others");
    ASSERT_TRUE(others);
    // h200..h399 were kept throughout and stand at twice their first total. h0..h99 are new
    // destinations, but their connections are still remembered from the first poll, so they add
    // only the growth, 2(i+1) - (i+1) = i+1. That makes 120200 + 5050 = 125250.
    EXPECT_EQ(others->upBytes, sum(200, 400, 2) + sum(0, 100, 1));
    EXPECT_EQ(others->destinations[0].host, QStringLiteral("h399.example"));
    EXPECT_EQ(others->destinations[0].port, 443);
    EXPECT_EQ(others->destinations[0].proto, QStringLiteral("TCP"));
}

// Odd values fall back to a default instead of failing the read. A missing name becomes "Unknown",
// a blank icon "globe", 3.9 bytes are cut to 3, and the 7 in the destination list is skipped
// because it isn't an object.
TEST(TrafficCards, LenientReading)
{
    const auto service = VpnTrafficService::fromJson(Json::parse(R"({"icon_key": "  ", "up_bytes": "12",
        "down_bytes": 3.9, "destinations": [7, {"host": " a ", "route": "DIRECT", "proto": "quic", "port": 70000},
        {"proto": "udp", "port": "53", "up_bytes": "x"}]})"));
    EXPECT_EQ(service.name, QStringLiteral("Unknown"));
    EXPECT_EQ(service.iconKey, QStringLiteral("globe"));
    EXPECT_EQ(service.upBytes, 12);
    EXPECT_EQ(service.downBytes, 3);
    ASSERT_EQ(service.destinations.size(), 2);
    EXPECT_EQ(service.destinations[0].host, QStringLiteral("a"));
    EXPECT_EQ(service.destinations[0].route, QStringLiteral("direct"));
    EXPECT_TRUE(service.destinations[0].isDirect());
    // "quic" isn't kept as a protocol, and port 70000 is above 65535, so both end up as unset
    // values.
    EXPECT_EQ(service.destinations[0].proto, QString());
    EXPECT_EQ(service.destinations[0].port, 0);
    // No route was given, and "proxy" is the default.
    EXPECT_EQ(service.destinations[1].route, QStringLiteral("proxy"));
    EXPECT_EQ(service.destinations[1].proto, QStringLiteral("UDP"));
    EXPECT_EQ(service.destinations[1].port, 53);
    EXPECT_EQ(service.destinations[1].upBytes, 0);
    // An object where a list is expected gives an empty list.
    EXPECT_TRUE(VpnTrafficDestination::listFromJson(Json::object()).isEmpty());
}
