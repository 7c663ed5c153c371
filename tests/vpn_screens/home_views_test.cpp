// The home screen's pure rules: place labels and the location shown, the live timer, byte
// texts, the headline by tone, the usage bar, the egress row and the details drawer.

#include "auth_test_support.h"

#include "features/vpn/application/tunnel_ping.h"
#include "features/vpn/presentation/vpn_connect_flows.h"
#include "features/vpn/presentation/vpn_home_views.h"

using namespace ostrel;
using namespace ostrel::vpn;
using namespace ostrel::vpn::home;

namespace {

// Feeds fixed inputs to the functions behind the home screen and compares the texts, colour names
// and flags they return. A label or plan title first becomes a place, resolveLocation turns the
// candidates into a LocationView, and egressRow turns such a view into display texts. Usage,
// headline and drawer views are built from plain values in the same way, and times are passed in
// as arguments. The last two tests cover the ping, uptime and rekey arithmetic and the choice of a
// subscription for a service. The tests share constants and one node builder, so they can run in
// any order.
const QString kDash = QStringLiteral("\u2014");
const QString kGlobe = QStringLiteral("\U0001F310");
const QString kUsFlag = QStringLiteral("\U0001F1FA\U0001F1F8");

// Just the remark varies between nodes, so a different result from resolveLocation comes from the
// remark and not from the host, port or link.
VpnNode nodeNamed(const QString &remark)
{
    return VpnNode{remark, QStringLiteral("vless"), QStringLiteral("h.example.net"), 443,
                   QStringLiteral("vless://u@h.example.net:443#x"), VpnProtocolKind::vless};
}

}  // namespace

TEST(HomeLabels, HelpersReadPlacesOutOfLabels)
{
    struct Row {
        const char *label;
        const char *bestCity;
        // An empty optional means the label names no known country. ccFromPlan reports the same
        // case with a dash instead, so the two results can't be swapped without a conversion.
        std::optional<QString> ccFromLabel;
    };
    // Labels are split at the bar. In the first row the protocol part is passed over and the city
    // wins over the state before it; in the second the trailing " #12" is cut off.
    const Row rows[] = {
        {"California|San Francisco|vmess+tls+ws", "San Francisco", QStringLiteral("US")},
        // A protocol word and a city with a number sign and digits.
        {"vless reality|Frankfurt #12", "Frankfurt", std::nullopt},
        // Only protocol words: the last part.
        {"vmess|vless", "vless", std::nullopt},
        {"Los Angeles", "Los Angeles", QStringLiteral("US")},
        {"california", "california", std::nullopt},  // the US names are case-sensitive
    };
    for (const Row &row : rows) {
        // The expectations below are shared by the rows, so the trace is what tells which label
        // failed.
        SCOPED_TRACE(row.label);
        EXPECT_EQ(bestCity(QString::fromUtf8(row.label)), QString::fromUtf8(row.bestCity));
        EXPECT_EQ(ccFromLabel(QString::fromUtf8(row.label)), row.ccFromLabel);
    }

    // A plan title is read up to its number: "Germany 2" gives the city text "Germany", and the
    // country code comes from the same name.
    EXPECT_EQ(ccFromPlan(QStringLiteral("Germany 2")), "DE");
    EXPECT_EQ(cityFromPlan(QStringLiteral("Germany 2")), "Germany");
    // The country name may stand anywhere in the title, and the next check shows that its case
    // doesn't matter, unlike the US names in labels.
    EXPECT_EQ(ccFromPlan(QStringLiteral("Plan for the United States")), "US");
    EXPECT_EQ(ccFromPlan(QStringLiteral("JAPAN")), "JP");
    EXPECT_EQ(ccFromPlan(QStringLiteral("Ostrel Plus")), kDash);
    EXPECT_EQ(cityFromPlan(QStringLiteral("30 days")), "30 days");  // begins with a digit: its own title
    EXPECT_EQ(cityFromPlan(QStringLiteral("Ostrel Plus")), "Ostrel Plus");

    // The code is accepted in lower case. A flag is built from exactly two letters, so the dash,
    // an absent code and the three-letter "USA" fall back to the globe.
    EXPECT_EQ(flagForCc(QStringLiteral("us")), kUsFlag);
    EXPECT_EQ(flagForCc(kDash), kGlobe);
    EXPECT_EQ(flagForCc(std::nullopt), kGlobe);
    EXPECT_EQ(flagForCc(QStringLiteral("USA")), kGlobe);
}

TEST(HomeLocation, TheServerWinsThenDeveloperServerThenService)
{
    // The service, the developer server and the nodes below name different places, so the
    // resulting title shows which source won.
    const MobileService service{0, QStringLiteral("Germany 30 days")};
    const DevTestServer dev{-1, QStringLiteral("vless"), QStringLiteral("vless://u@d:1"), QStringLiteral("vless|San Jose #3"),
                            QStringLiteral("d")};

    // A remark that reads as a place: title, code and flag of the place; auto follows the flag.
    LocationView placed = resolveLocation(dev, service, nodeNamed(QStringLiteral("US \u00b7 New York")), true);
    EXPECT_EQ(placed.title, QStringLiteral("New York"));
    EXPECT_EQ(placed.countryCode, QStringLiteral("US"));
    EXPECT_EQ(placed.flag, kUsFlag);
    // Presence alone is checked here, so the wording of the country name isn't pinned.
    EXPECT_TRUE(placed.countryName.has_value());
    EXPECT_TRUE(placed.hasSelection);
    EXPECT_TRUE(placed.isAuto);

    // A place with a code but no city still uses the place: the country name as title.
    LocationView countryOnly = resolveLocation(std::nullopt, std::nullopt, nodeNamed(QStringLiteral("DE \u00b7 vless")), false);
    // "vless" is a protocol word and no city, so the code DE is what remains of the remark and the
    // title is filled from the country name.
    EXPECT_EQ(countryOnly.countryCode, QStringLiteral("DE"));
    EXPECT_EQ(countryOnly.title, countryOnly.countryName);

    // A remark that is no place: the label helpers, never auto.
    LocationView labelled =
        resolveLocation(dev, service, nodeNamed(QStringLiteral("California|San Francisco|vmess+tls+ws")), true);
    EXPECT_EQ(labelled.title, QStringLiteral("San Francisco"));
    EXPECT_EQ(labelled.countryCode, QStringLiteral("US"));
    EXPECT_EQ(labelled.flag, kUsFlag);
    // The caller passed true for auto, yet the view reports false: a server whose remark is no
    // place counts as a manual choice.
    EXPECT_FALSE(labelled.isAuto);
    EXPECT_FALSE(labelled.countryName);

    // With no server the developer server comes before the service, so the title is San Jose and
    // not Germany. The country follows from the city, as its label holds no code.
    LocationView fromDev = resolveLocation(dev, service, std::nullopt, true);
    EXPECT_EQ(fromDev.title, QStringLiteral("San Jose"));
    EXPECT_EQ(fromDev.countryCode, QStringLiteral("US"));

    // "Germany 30 days" is cut at the number, as in cityFromPlan.
    LocationView fromService = resolveLocation(std::nullopt, service, std::nullopt, false);
    EXPECT_EQ(fromService.title, QStringLiteral("Germany"));
    EXPECT_EQ(fromService.countryCode, QStringLiteral("DE"));

    LocationView nothing = resolveLocation(std::nullopt, std::nullopt, std::nullopt, true);
    // With nothing to show the flag is the dash, not the globe. The globe stands for a place whose
    // country is unknown.
    EXPECT_EQ(nothing.flag, kDash);
    EXPECT_FALSE(nothing.hasSelection);
    EXPECT_TRUE(nothing.isAuto);
    EXPECT_FALSE(nothing.title);
}

TEST(HomeTimer, CountsWholeSecondsWithinItsBounds)
{
    // The current time is an argument, so the results don't depend on the clock of the machine.
    const QDateTime start(QDate(2026, 1, 5), QTime(9, 0, 0));
    EXPECT_EQ(liveTimerText(std::nullopt, start), "00:00:00");
    EXPECT_EQ(liveTimerText(start, start.addMSecs(-5000)), "00:00:00");  // never negative
    EXPECT_EQ(liveTimerText(start, start.addMSecs(1999)), "00:00:01");   // truncated
    // 3723 is 3600 + 2 * 60 + 3, hence 01:02:03.
    EXPECT_EQ(liveTimerText(start, start.addSecs(3723)), "01:02:03");
    // 359999 seconds is 99 * 3600 + 59 * 60 + 59, the largest value with two hour digits. Longer
    // times stay there instead of widening the text.
    EXPECT_EQ(liveTimerText(start, start.addSecs(359999)), "99:59:59");
    EXPECT_EQ(liveTimerText(start, start.addSecs(400000)), "99:59:59");
}

TEST(HomeBytes, UsageAndSessionByteTexts)
{
    constexpr qint64 kGiB = 1LL << 30;
    constexpr qint64 kTiB = 1LL << 40;
    // KB are rounded to whole numbers: 1600 / 1024 is about 1.56 and gives 2. GB and TB keep one
    // decimal below 10 and drop it when it is zero, so 10.7 GB shows as 11 GB. The fractions
    // multiply before dividing, because 107 / 10 in integers would already be 10.
    const std::pair<qint64, const char *> usage[] = {
        {0, "0 B"},           {1023, "1023 B"},           {1024, "1 KB"},          {1600, "2 KB"},
        {5 * kGiB, "5 GB"},   {kGiB * 107 / 10, "11 GB"}, {kGiB * 25 / 10, "2.5 GB"}, {kTiB * 25 / 10, "2.5 TB"},
        {3 * kTiB, "3 TB"},
    };
    for (const auto &[bytes, text] : usage)
        EXPECT_EQ(fmtBytes(bytes), QString::fromUtf8(text)) << bytes;

    // Number and unit come back apart, and KB keep a decimal here: 1536 bytes is 1.5, where
    // fmtBytes would round. TB is the largest unit, so 5 * 2^50 bytes becomes 5 * 1024 = 5120 TB.
    const std::tuple<qint64, const char *, const char *> session[] = {
        {0, "0", "B"},           {1023, "1023", "B"},    {1536, "1.5", "KB"},
        {150 * 1024, "150", "KB"}, {5LL << 50, "5120", "TB"},
    };
    for (const auto &[bytes, number, unit] : session) {
        EXPECT_EQ(formatSessionBytes(bytes), std::make_pair(QString::fromUtf8(number), QString::fromUtf8(unit))) << bytes;
    }
}

TEST(HomeHeadline, EyebrowAndToneHeadline)
{
    EXPECT_EQ(eyebrowText(true, false, false, std::nullopt), "ENCRYPTED");
    // A ping of 0 is a real sample and is shown; an absent one drops the whole suffix.
    EXPECT_EQ(eyebrowText(true, false, false, 0), "ENCRYPTED \u00b7 0MS");
    // The ping of 40 is ignored, as the suffix belongs to the connected state.
    EXPECT_EQ(eyebrowText(false, true, false, 40), "CONNECTING");
    EXPECT_EQ(eyebrowText(false, false, true, std::nullopt), "NETWORK LOCKED");
    EXPECT_EQ(eyebrowText(false, false, false, std::nullopt), "NO TUNNEL");

    using Runs = QList<HeadlineRun>;
    const QString city = QStringLiteral("Berlin");
    // While connecting, the tone changes the third field of the run and not its text or colour.
    EXPECT_EQ(toneHeadline(false, true, false, Tone::editorial, city), (Runs{{"Connecting\u2026", "accent", true}}));
    EXPECT_EQ(toneHeadline(false, true, false, Tone::technical, city), (Runs{{"Connecting\u2026", "accent", false}}));
    EXPECT_EQ(toneHeadline(false, false, true, Tone::bold, city), (Runs{{"Network locked.", "danger", false}}));
    // The spaces between words belong to the runs themselves, so trimming a run would glue the
    // words together.
    EXPECT_EQ(toneHeadline(true, false, false, Tone::editorial, city),
              (Runs{{"Your traffic is ", "ink", false}, {"yours.", "accent", true}}));
    EXPECT_EQ(toneHeadline(false, false, false, Tone::editorial, city),
              (Runs{{"You are on the ", "ink", false}, {"open", "danger", true}, {" internet.", "ink", false}}));
    EXPECT_EQ(toneHeadline(true, false, false, Tone::bold, city), (Runs{{"PROTECTED.", "accent", false}}));
    EXPECT_EQ(toneHeadline(false, false, false, Tone::bold, city), (Runs{{"EXPOSED.", "danger", false}}));
    // The city is a run of its own with a leading space. Without a city the run is left out, so no
    // stray space remains.
    EXPECT_EQ(toneHeadline(true, false, false, Tone::technical, city),
              (Runs{{"Protected.", "accent", false}, {" Berlin.", "ink", false}}));
    EXPECT_EQ(toneHeadline(true, false, false, Tone::technical, std::nullopt), (Runs{{"Protected.", "accent", false}}));
    // The city is passed but not shown, since there is no tunnel to place it in.
    EXPECT_EQ(toneHeadline(false, false, false, Tone::technical, city), (Runs{{"Not connected.", "danger", false}}));
}

TEST(HomeUsageBar, LimitsThresholdsAndStates)
{
    constexpr qint64 kGiB = 1LL << 30;
    api::VpnUsage usage;
    // 3 of 10 GB gives 30%, below the warning mark of 8 GB, so the fill stays "ok".
    usage.bytesUsed = 3 * kGiB;
    usage.quotaBytes = 10 * kGiB;
    usage.bytesWarningAt = 8 * kGiB;

    UsageBarView bar = usageBar(usage, false, 0, QStringLiteral("MAY"));
    EXPECT_EQ(bar.caption, "USAGE \u00b7 MAY \u00b7 3 GB / 10 GB");
    EXPECT_EQ(bar.percent, "30%");
    EXPECT_EQ(bar.percentColor, "muted");
    EXPECT_EQ(bar.fillColor, "ok");
    EXPECT_DOUBLE_EQ(bar.fraction, 0.3);
    EXPECT_TRUE(bar.track);

    // The unreported bytes of the running connection count.
    bar = usageBar(usage, false, 6 * kGiB, QStringLiteral("MAY"));
    // 3 + 6 = 9 GB of 10 gives 90%. That is past the 8 GB warning mark, which turns both the fill
    // and the percent to the accent colour.
    EXPECT_EQ(bar.percent, "90%");
    EXPECT_EQ(bar.fillColor, "accent");
    EXPECT_EQ(bar.percentColor, "accent");

    usage.bytesUsed = 9 * kGiB;
    usage.throttleActive = true;
    bar = usageBar(usage, false, 0, QStringLiteral("MAY"));
    // The same 9 GB gave the accent colour before; active throttling takes precedence over the
    // warning.
    EXPECT_EQ(bar.fillColor, "danger");
    EXPECT_EQ(bar.throttled, QStringLiteral("Throttled \u00b7 5/1 Mbps"));

    usage.bytesUsed = 12 * kGiB;
    bar = usageBar(usage, false, 0, QStringLiteral("MAY"));
    // 12 of 10 GB would be 120%. Both the text and the fraction are capped, so the fill can't run
    // past its track.
    EXPECT_EQ(bar.percent, "100%");
    EXPECT_DOUBLE_EQ(bar.fraction, 1.0);

    // No quota: the throttle threshold is the limit; without either, unlimited.
    api::VpnUsage throttledAt;
    throttledAt.bytesUsed = kGiB;
    throttledAt.bytesWarningAt = 100 * kGiB;
    throttledAt.bytesThrottleAt = 4 * kGiB;
    // 1 of 4 GB is 25%. The warning mark of 100 GB plays no part in the limit.
    EXPECT_EQ(usageBar(throttledAt, false, 0, QStringLiteral("MAY")).percent, "25%");
    // A threshold of zero counts as no threshold. The warning mark is still set but doesn't make a
    // limit, so the bar loses its percent and track.
    throttledAt.bytesThrottleAt = 0;
    bar = usageBar(throttledAt, false, 0, QStringLiteral("MAY"));
    EXPECT_EQ(bar.caption, "USAGE \u00b7 MAY \u00b7 1 GB \u00b7 UNLIMITED");
    EXPECT_EQ(bar.percent, "");
    EXPECT_FALSE(bar.track);

    // The second argument tells missing usage that is still loading from usage that could not be
    // had; the latter is the faded caption.
    bar = usageBar(std::nullopt, true, 0, QStringLiteral("MAY"));
    EXPECT_EQ(bar.caption, "USAGE \u00b7 \u2026");
    EXPECT_EQ(bar.percent, kDash);
    EXPECT_FALSE(bar.captionFaded);
    bar = usageBar(std::nullopt, false, 0, QStringLiteral("MAY"));
    EXPECT_EQ(bar.caption, "USAGE \u00b7 USAGE UNAVAILABLE");
    EXPECT_TRUE(bar.captionFaded);
    EXPECT_EQ(bar.fraction, 0);

    const QDateTime may(QDate(2026, 5, 3), QTime(12, 0));
    EXPECT_EQ(usageMonth(std::nullopt, may, QStringLiteral("en")), "MAY");
    // The given date wins over the current one: May plus one month is June.
    EXPECT_EQ(usageMonth(may.addMonths(1), may, QString()), "JUNE");
}

TEST(HomeEgressRow, CaptionsAndMainLine)
{
    LocationView none;
    // Set by hand to match what resolveLocation returns when nothing is chosen.
    none.flag = kDash;
    EgressRowView row = egressRow(none, std::nullopt);
    EXPECT_EQ(row.eyebrow, "EGRESS");
    EXPECT_EQ(row.main, "Pick a region");
    EXPECT_TRUE(row.mainMuted);
    EXPECT_FALSE(row.ping);

    none.isAuto = true;
    // Auto without a place is a valid choice, so the line is no longer muted. The ping of 0 still
    // shows as "0ms".
    row = egressRow(none, 0);
    EXPECT_EQ(row.eyebrow, "EGRESS \u00b7 AUTO");
    EXPECT_EQ(row.main, "Auto \u00b7 Fastest");
    EXPECT_FALSE(row.mainMuted);
    EXPECT_EQ(row.ping, QStringLiteral("0ms"));

    // The values are positional: title, country code, flag, selection, country name, auto.
    // Reordering the fields of LocationView would silently swap the two booleans.
    LocationView placed{QStringLiteral("Amsterdam"), QStringLiteral("NL"), QStringLiteral("\U0001F1F3\U0001F1F1"), true,
                        QStringLiteral("Netherlands"), false};
    row = egressRow(placed, 42);
    // The country name in capitals replaces the word EGRESS when it is known.
    EXPECT_EQ(row.eyebrow, "NETHERLANDS");
    EXPECT_EQ(row.main, "Amsterdam");
    EXPECT_EQ(row.ping, QStringLiteral("42ms"));
    placed.isAuto = true;
    row = egressRow(placed, std::nullopt);
    EXPECT_TRUE(row.autoIcon);
    EXPECT_EQ(row.eyebrow, "NETHERLANDS \u00b7 AUTO");
    // The flag stands between the line's two texts as a painted badge, never inside a text.
    EXPECT_EQ(row.main, "Fastest \u00b7 Amsterdam");
    EXPECT_TRUE(row.mainFlag);
    EXPECT_EQ(row.mainBefore, "Fastest \u00b7");
    EXPECT_EQ(row.mainCountry, "NL");
    EXPECT_EQ(row.mainAfter, "Amsterdam");
    EXPECT_FALSE(row.globe);
    // Without a country code the flag is the globe icon.
    LocationView cityOnly{QStringLiteral("Atlantis"), std::nullopt, QStringLiteral("\U0001F310"), true, std::nullopt, true};
    row = egressRow(cityOnly, std::nullopt);
    EXPECT_EQ(row.main, "Fastest \u00b7 Atlantis");
    EXPECT_TRUE(row.mainFlag);
    // The badge is still wanted here, and the empty code is what marks it as the globe.
    EXPECT_EQ(row.mainCountry, "");
    placed.isAuto = false;
    cityOnly.isAuto = false;
    // With auto off no badge stands inside the line. The globe then needs a chosen place without a
    // code, so neither Amsterdam nor the empty view sets it.
    EXPECT_FALSE(egressRow(placed, std::nullopt).mainFlag);
    EXPECT_FALSE(egressRow(placed, std::nullopt).globe);
    EXPECT_TRUE(egressRow(cityOnly, std::nullopt).globe);
    EXPECT_FALSE(egressRow(none, std::nullopt).globe);
}

TEST(HomeDetailsDrawer, CellsAndFacts)
{
    DrawerInputs in;
    in.uptime = QStringLiteral("00:01:05");
    in.connectionBytes = 1536;
    QVariantList cells = drawerCells(in);
    // Must be an ASSERT: the lines below index into the list, and a shorter one would be read past
    // its end.
    ASSERT_EQ(cells.size(), 4);
    EXPECT_EQ(cells[0].toMap()["value"], kDash);  // no ping sample yet
    EXPECT_EQ(cells[0].toMap()["unit"], "ms");
    EXPECT_TRUE(cells[0].toMap()["live"].toBool());
    EXPECT_EQ(cells[1].toMap()["label"], "EGRESS \u00b7 \u2014");
    EXPECT_EQ(cells[2].toMap()["value"], "00:01:05");
    EXPECT_EQ(cells[3].toMap()["label"], "DATA");
    EXPECT_EQ(cells[3].toMap()["value"], "1.5");
    EXPECT_EQ(cells[3].toMap()["unit"], "KB");

    // A rekey countdown replaces the data cell.
    in.rekeyIn = QStringLiteral("1:59");
    cells = drawerCells(in);
    EXPECT_EQ(cells[3].toMap()["label"], "REKEY IN");
    EXPECT_EQ(cells[3].toMap()["unit"], "auto");

    in.mtu = QStringLiteral("1420");
    QVariantList facts = drawerFacts(in);
    ASSERT_EQ(facts.size(), 1);
    EXPECT_EQ(facts[0].toMap()["label"], "MTU \u00b7 JITTER");
    // MTU and jitter share one row, so a missing jitter becomes a dash inside it instead of
    // removing the row.
    EXPECT_EQ(facts[0].toMap()["value"], "1420 \u00b7 \u2014");
    EXPECT_TRUE(facts[0].toMap()["last"].toBool());

    in.jitterMs = 3;
    in.dns = QStringLiteral("1.1.1.1");
    // False is a known state and adds a row reading "Off". While the value was unset above, there
    // was no such row.
    in.killSwitch = false;
    in.ipv6 = true;
    facts = drawerFacts(in);
    ASSERT_EQ(facts.size(), 4);
    EXPECT_EQ(facts[0].toMap()["value"], "1420 \u00b7 3 ms");
    EXPECT_EQ(facts[2].toMap()["value"], "Off \u00b7 reconnects automatically");
    EXPECT_EQ(facts[3].toMap()["value"], "On \u00b7 tunneled");
    // The kill switch row is followed by the IPv6 row, so it must not carry the mark of the last
    // one.
    EXPECT_FALSE(facts[2].toMap()["last"].toBool());
}

TEST(TunnelPing, JitterUptimeAndRekey)
{
    // Jitter is the mean step between neighbours: 10 and 20 give 15.
    EXPECT_EQ(jitterOf({100, 110, 90}), 15);
    EXPECT_EQ(jitterOf({100, 101}), 1);
    EXPECT_EQ(jitterOf({100, 101, 101}), 1);  // 0.5 rounds away from zero
    // A single sample has no neighbour, so there is no jitter rather than a jitter of 0.
    EXPECT_FALSE(jitterOf({100}));
    // Only the last 10 count.
    EXPECT_EQ(jitterOf({500, 0, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10}), 0);

    EXPECT_EQ(uptimeSeconds(QStringLiteral("01:02:03")), 3723);
    // Parts count from the right, so two parts are minutes and seconds: 5 * 60 + 7 = 307.
    EXPECT_EQ(uptimeSeconds(QStringLiteral("5:07")), 307);
    EXPECT_EQ(uptimeSeconds(QStringLiteral("42")), 42);
    EXPECT_FALSE(uptimeSeconds(QStringLiteral("1:2:3:4")));
    EXPECT_FALSE(uptimeSeconds(QStringLiteral("1:x")));
    EXPECT_FALSE(uptimeSeconds(QString()));

    // The countdown is 120 minus the seconds modulo 120: 61 leaves 59, and 120 starts a new round
    // at 2:00, so 0:00 is never shown.
    const std::pair<qint64, const char *> rekey[] = {{0, "2:00"}, {1, "1:59"}, {119, "0:01"}, {120, "2:00"}, {61, "0:59"}};
    for (const auto &[seconds, text] : rekey)
        EXPECT_EQ(wireguardRekeyIn(seconds), QString::fromUtf8(text)) << seconds;
}

TEST(SubscriptionPick, CurrentFirstThenSharedWords)
{
    // By default a subscription is enabled and not expired, so the rows below spell out just what
    // differs.
    const auto sub = [](const char *id, std::optional<QString> name, bool enabled = true, bool expired = false) {
        api::OstrelVpnSubscription s;
        s.subId = QString::fromUtf8(id);
        s.name = std::move(name);
        s.enabled = enabled;
        s.expired = expired;
        return s;
    };
    const auto pick = [](const QList<api::OstrelVpnSubscription> &list, const char *label) {
        const auto picked = pickSubscriptionForService(list, MobileService{0, QString::fromUtf8(label)});
        // Turns an empty result into a word the table can hold, so "none" must not be used as an
        // id in a row.
        return picked ? picked->subId : QStringLiteral("none");
    };
    struct Row {
        const char *why;
        QList<api::OstrelVpnSubscription> list;
        const char *label;
        const char *picked;
    };
    // Disabled entries and those without an id drop out first. A sole current one is taken at
    // once, even when expired ones match the label better. Otherwise shared words are counted:
    // "VPN Germany" and "VPN Japan" each share one word with "VPN", and the tie goes to the
    // earlier entry. List order therefore matters in these rows.
    const Row rows[] = {
        {"none enabled with an id", {sub("a", {}, false), sub("", QStringLiteral("VPN"))}, "VPN", "none"},
        {"the one current among expired ones, names unread",
         {sub("x1", QStringLiteral("VPN Germany"), true, true), sub("cur", QStringLiteral("Japan")),
          sub("x2", QStringLiteral("VPN Germany"), true, true)},
         "VPN Germany",
         "cur"},
        {"only expired ones: picked among them", {sub("e1", QStringLiteral("Japan"), true, true), sub("e2", QStringLiteral("Germany"), true, true)},
         "Germany 30 days", "e2"},
        {"a tie takes the first", {sub("g", QStringLiteral("VPN Germany")), sub("j", QStringLiteral("VPN Japan"))}, "VPN", "g"},
        {"the shared word wins", {sub("j", QStringLiteral("Japan")), sub("g", QStringLiteral("Germany premium"))}, "Germany 30 days", "g"},
        {"no word of 3 letters: the first", {sub("a", QStringLiteral("EU one")), sub("b", QStringLiteral("EU two"))}, "EU", "a"},
        {"absent and digit-only names are skipped in scoring",
         {sub("n", {}), sub("d", QStringLiteral("2024")), sub("g", QStringLiteral("Germany"))}, "Germany", "g"},
        {"but stay the first-entry fallback", {sub("n", {}), sub("d", QStringLiteral("2024"))}, "Germany", "n"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(pick(row.list, row.label), QString::fromUtf8(row.picked)) << row.why;

    // Words are lower-cased, which makes the comparison of names and labels independent of case.
    EXPECT_EQ(tokenize(QStringLiteral("VPN")), (QSet<QString>{QStringLiteral("vpn")}));
    // Two letters are too short and digits are no letters, so the set is empty and scoring has
    // nothing to go on.
    EXPECT_TRUE(tokenize(QStringLiteral("EU 2")).isEmpty());
    // Anything but a plain Latin letter splits words: the umlaut is lost and leaves "ber", the
    // digit parts "ostrel" from "go", and "go" is too short to stay.
    EXPECT_EQ(tokenize(QStringLiteral("Über-Ostrel2go")), (QSet<QString>{QStringLiteral("ber"), QStringLiteral("ostrel")}));
}
