// Spot checks of the base texts, written by hand: the shape of the catalogue, texts with
// arguments, fixed arguments, the month lists, the plural, the span markers and the texts
// that name build settings.
#include "l10n/translations.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace ostrel::l10n;
using namespace Qt::StringLiterals;

namespace {

// Serves both as the expected value of the month accessors and as the source of the upper-case
// overrides, so its order must be January first: the index is the last part of the key path.
const QStringList kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// An English tree whose texts are replaced where `texts` has their full key path, such as
// "devices.months.0"; a key path not in the map keeps its base text.
std::shared_ptr<Translations> treeWith(const QMap<QString, QString> &texts)
{
    return Translations::create(AppLocale::en, std::make_shared<const OverrideStore>(OverrideStore::fromFlatMap(texts)));
}

// Looks a text up by key path as the tree does at run time. A lookup without a result becomes
// "<nothing>", which keeps it apart from a text that is found but empty.
QString lookupText(const Translations &tree, const QString &keyPath, const QVariantMap &arguments = {})
{
    return tree.text(keyPath, arguments).value_or(QStringLiteral("<nothing>"));
}

TEST(BaseTextCases, NamespacesHoldTheirTexts)
{
    // `withAccessor` is a part of `texts`, not an addition to it: vpn has 230 texts, 178 with an
    // accessor, so 52 are reached by key path only.
    struct Count {
        int texts;
        int withAccessor;
    };
    // Namespace: texts, texts with an accessor (the rest are reached by key path only).
    const std::map<QString, Count> expected = {
        {"common", {39, 39}},         {"onboarding", {41, 30}},       {"auth", {48, 39}},
        {"vpn", {230, 178}},          {"esim", {263, 198}},           {"esimLive", {286, 215}},
        {"checkout", {55, 7}},        {"settings", {121, 71}},        {"account", {18, 18}},
        {"accountDeletion", {27, 26}}, {"subscription", {11, 5}},     {"profile", {42, 6}},
        {"devices", {61, 58}},        {"support", {25, 20}},          {"notifications", {38, 22}},
        {"affiliate", {220, 207}},    {"network", {134, 112}},        {"identity", {26, 25}},
        {"moreHub", {29, 0}},         {"drive", {86, 78}},            {"mail", {102, 90}},
        {"vault", {67, 64}},          {"agents", {57, 21}},           {"update", {12, 11}},
        {"featureUnavailable", {2, 2}}, {"invoices", {34, 33}},       {"help", {28, 28}},
        {"killSwitchPage", {29, 15}}, {"autoConnectPage", {37, 34}},  {"call", {297, 274}},
    };
    std::map<QString, Count> counted;
    int keyPathOnly = 0;
    QStringList lists;
    QStringList plurals;
    // Namespaces in the order they are met. A name is added only when it differs from the one
    // before, so a namespace split in two places would be listed twice and fail the comparison at
    // the end.
    QStringList order;
    for (const TextEntry &e : baseTextCatalogue().entries()) {
        // The namespace is what stands before the first dot, so "vpn.usage.months" counts for vpn,
        // however deep the key path goes.
        const QString ns = e.keyPath.left(e.keyPath.indexOf(u'.')).toString();
        if (order.isEmpty() || order.last() != ns)
            order.append(ns);
        // The first use of a name creates its entry with both counts at zero.
        auto &c = counted[ns];
        ++c.texts;
        c.withAccessor += e.hasAccessor ? 1 : 0;
        keyPathOnly += e.hasAccessor ? 0 : 1;
        // A list is one entry with twelve forms, so it adds 1 to its namespace's count, not 12,
        // although each month can be looked up under a key path of its own.
        if (e.kind == TextKind::List) {
            lists.append(e.keyPath.toString());
            EXPECT_EQ(e.formCount, 12) << e.keyPath.toString().toStdString();
        }
        if (e.kind == TextKind::Plural)
            plurals.append(e.keyPath.toString());
    }
    // Reading counted[ns] also creates an entry for a namespace the catalogue does not have, which
    // then fails as 0 against the expected count.
    for (const auto &[ns, count] : expected) {
        EXPECT_EQ(counted[ns].texts, count.texts) << ns.toStdString();
        EXPECT_EQ(counted[ns].withAccessor, count.withAccessor) << ns.toStdString();
    }
    // After the loop above `counted` holds every expected name, so the sizes differ only when the
    // catalogue has a namespace that the table does not.
    EXPECT_EQ(counted.size(), expected.size());
    EXPECT_EQ(baseTextCatalogue().size(), 2465);
    // Follows from the table: the accessor counts add up to 1926, and 2465 - 1926 = 539. Giving a
    // text an accessor therefore changes its namespace's row and this number together.
    EXPECT_EQ(keyPathOnly, 539);
    // The comparison is by order too: the lists and the plurals must come in the order of the
    // catalogue.
    EXPECT_EQ(lists, QStringList({"vpn.usage.months", "account.months", "subscription.months", "devices.months"}));
    EXPECT_EQ(plurals, QStringList({"settings.liveActivitySummaryHours", "devices.revokeOthersBody"}));
    // The catalogue order: every namespace stands together, in this order.
    EXPECT_EQ(order, QStringList({"common", "onboarding", "auth", "vpn", "esim", "esimLive", "checkout", "settings",
                                  "account", "accountDeletion", "subscription", "profile", "devices", "support",
                                  "notifications", "affiliate", "network", "identity", "moreHub", "drive", "mail",
                                  "vault", "agents", "update", "featureUnavailable", "invoices", "help",
                                  "killSwitchPage", "autoConnectPage", "call"}));
}

TEST(BaseTextCases, AccessorsPutTheirArgumentsInPlace)
{
    const auto t = Translations::create();
    // The read is kept as a function so that accessors with different arguments fit one table; it
    // runs only in the loop below, where a failure can name its case.
    struct Case {
        const char *name;
        std::function<QString()> read;
        QString english;
    };
    // One and Other in an accessor's name are the caller's choice, not worked out from the count:
    // activeCountOne(3) puts 3 into the singular and reads "3 ACTIVE TICKET". The lambdas hold `t`
    // by reference, so the tree has to outlive the table.
    const Case cases[] = {
        {"errTooShort", [&] { return t->mail().newAliasPage().errTooShort(3); }, "Use at least 3 characters."},
        {"sendCount", [&] { return t->mail().composeScreen().sendCount(4, 20); }, u"Send · 4/20 today"_s},
        {"sentBody", [&] { return t->mail().composeScreen().sentBody("a@x.test", "me@x.test"); },
         u"Delivered to a@x.test from me@x.test. Your real address wasn\u2019t shared."_s},
        {"autoSentence", [&] { return t->call().wallet().autoSentence("$5", "$20", u"Visa •••• 1234"_s, "$21"); },
         u"When your balance drops below $5, we charge $20 to Visa •••• 1234 and add $21 to your balance."_s},
        {"signalValue", [&] { return t->network().signal().signalValue(-61, 3); }, u"-61 dBm · 3/4 bars"_s},
        {"probing", [&] { return t->network().ping().probing(3); }, u"Probing\u2026 3/10"_s},
        {"stepsOther", [&] { return t->help().stepsOther(4, 10); }, u"4 steps · 10 min"_s},
        {"spent", [&] { return t->invoices().spent(2025); }, u"Spent · 2025"_s},  // no digit grouping
        {"refundWindowPassed", [&] { return t->esimLive().manage().refundWindowPassed(14); },
         "The 14-day refund window has passed."},
        {"iccidMasked", [&] { return t->esimLive().detail().iccidMasked("1234"); }, u"ICCID ····1234"_s},
        {"deleteTitle", [&] { return t->vpn().byoManage().deleteTitle(QVariant("Home")); }, "Delete \"Home\"?"},
        {"noMatch", [&] { return t->call().search().noMatch("Toronto"); }, u"No numbers for \u201cToronto\u201d"_s},
        {"technicalOnCity", [&] { return t->vpn().home().headline().technicalOnCity("Oslo"); }, " Oslo."},
        {"applied", [&] { return t->esim().order().promo().applied(QVariant("SAVE10"), "$2.00"); },
         u"SAVE10 applied · \u2212$2.00"_s},
        {"payApple", [&] { return t->esim().order().review().payApple(QVariant("$9.99")); },
         u"\uF8FF Pay · $9.99"_s},
        {"activeCountOne", [&] { return t->support().activeCountOne(3); }, "3 ACTIVE TICKET"},
        // Fixed arguments: the accessor passes them itself.
        {"qrOnlyTitle", [&] { return t->esim().compat().qrOnlyTitle(); }, "QR-install only on Windows"},
        {"devicesOtherSessionsOne", [&] { return t->settings().devicesOtherSessionsOne(QVariant("Laptop")); },
         u"Laptop · 1 other session"_s},
        {"blocklistCount", [&] { return t->vpn().blocklist().count(7); }, "7 / 1000"},
        {"blocklistFull", [&] { return t->vpn().blocklist().full(); },
         "Your blocklist is full (1000 domains). Unblock some to add more."},
        {"nameTooLong", [&] { return t->vpn().byoManage().nameTooLong(); }, "Use 32 characters or fewer."},
        {"destinationOne", [&] { return t->network().monitor().destinationOne(); }, "1 destination"},
        // Line breaks, blanks and bold markers belong to the texts.
        {"boldLine1", [&] { return t->onboarding().welcome().hero().bold().line1(); }, "STAY\nUNKNOWN"},
        {"editorialPart2", [&] { return t->onboarding().welcome().trust().editorial().part2(); }, " trust."},
        {"healthCheck", [&] { return t->vault().healthCheck(); }, u" · run a health check"_s},
        {"browseMore", [&] { return t->esim().list().browseMore(); }, u"Browse marketplace  \u203a"_s},
        {"emptyHint", [&] { return t->network().ping().emptyHint(); },
         "Tap **Ping** to send 10 ICMP probes and measure round-trip latency."},
    };
    // Compared as UTF-8 strings, character for character: the two blanks before the mark in
    // browseMore and the leading blank of " trust." count.
    for (const Case &c : cases)
        EXPECT_EQ(c.read().toStdString(), c.english.toStdString()) << c.name;
}

TEST(BaseTextCases, KeyPathOnlyTextsAnswerTheLookup)
{
    const auto t = Translations::create();
    // Arguments go by name here, not by position as with the accessors, and numbers and strings
    // may be mixed in one map.
    struct Case {
        const char *keyPath;
        QVariantMap arguments;
        QString english;
    };
    // For the plural, `n` picks the form and `hours` is only put into the text: hours 9 with n 1
    // gives "Past hour", without the 9. List items are found by their exact index, so 0 to 11
    // answer, while 12, "01" and the list's own key path give nothing.
    const Case cases[] = {
        {"moreHub.heroTitle", {}, "More."},
        {"moreHub.footerVersion", {{"build", 34}, {"version", "1.2"}}, u"OSTREL ONE · v1.2 · BUILD 34"_s},
        {"identity.lastSeen", {{"time", "2h"}, {"version", "3.1"}}, u"Last seen 2h · v3.1"_s},
        {"profile.fieldError", {{"label", "Company"}, {"error", "Required."}}, "Company, error: Required."},
        {"agents.detail.spent", {}, u"SPENT · "_s},
        {"vpn.byo.heroPrefix", {}, "Add your personal\n"},
        {"call.confirmCall.title", {{"name", "Ada"}}, "Call Ada?"},
        {"update.check.available", {}, "An update is available."},
        // Through the lookup a fixed argument is an ordinary one.
        {"esim.compat.qrOnlyTitle", {{"platform", "Linux"}}, "QR-install only on Linux"},
        {"settings.devicesOtherSessionsOne", {{"device", "Laptop"}, {"count", 2}}, u"Laptop · 2 other session"_s},
        {"esim.order.review.agreeRich", {{"refund", "refunds"}, {"terms", "terms"}},
         "By paying you agree to the refunds and terms. An eSIM can be refunded for a limited time after purchase, "
         "until it is installed."},
        // The plural: form one for 1, form other for every other count, 0 included.
        {"settings.liveActivitySummaryHours", {{"hours", 9}, {"n", 1}}, "Past hour"},
        {"settings.liveActivitySummaryHours", {{"hours", 5}, {"n", 5}}, "Past 5 hours"},
        {"settings.liveActivitySummaryHours", {{"hours", 0}, {"n", 0}}, "Past 0 hours"},
        // List items, each under its own key path.
        {"vpn.usage.months.0", {}, "Jan"},
        {"vpn.usage.months.11", {}, "Dec"},
        {"account.months.3", {}, "Apr"},
        {"subscription.months.11", {}, "Dec"},
        {"devices.months.0", {}, "Jan"},
        // Names of no text.
        {"vpn.usage.months", {}, "<nothing>"},
        {"vpn.usage.months.12", {}, "<nothing>"},
        {"devices.months.01", {}, "<nothing>"},
        {"moreHub", {}, "<nothing>"},
        {"moreHub.vault", {}, "<nothing>"},
        {"common.friendlyError", {}, "<nothing>"},
        // Billing texts that no screen reads answer through the lookup all the same.
        {"subscription.sectionBilling", {}, "Billing"},
        {"subscription.sectionInvoices", {{"count", 3}}, u"Invoices · 3"_s},
        {"subscription.paymentMethod", {}, "Payment method"},
        {"subscription.noSavedCard", {}, "No saved card"},
        {"subscription.invoicesEmpty", {}, "No invoices for this plan yet."},
        {"subscription.invoicesNone", {}, "No invoices yet."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(lookupText(*t, c.keyPath, c.arguments).toStdString(), c.english.toStdString()) << c.keyPath;
}

TEST(BaseTextCases, MonthListsAreWholeLists)
{
    const auto t = Translations::create();
    // The accessor gives all twelve items at once, where the lookup answers only for one item at a
    // time.
    EXPECT_EQ(t->account().months(), kMonths);
    EXPECT_EQ(t->devices().months(), kMonths);
    EXPECT_EQ(t->subscription().months(), kMonths);

    // Overrides go item by item: the loop makes twelve keys, from devices.months.0 with "JAN" to
    // devices.months.11 with "DEC".
    QMap<QString, QString> upper;
    for (int i = 0; i < kMonths.size(); ++i)
        upper.insert(QString("devices.months.%1").arg(i), kMonths[i].toUpper());
    const auto overridden = treeWith(upper);
    EXPECT_EQ(overridden->devices().months().first(), "JAN");
    EXPECT_EQ(overridden->devices().months().last(), "DEC");
    EXPECT_EQ(overridden->account().months(), kMonths);  // another list of its own
}

TEST(BaseTextCases, SpanMarkersMarkTheTappableParts)
{
    const auto t = Translations::create();
    // Each tappable part is a single control character in the text, 1 for the refund part and 2
    // for the terms, so the text can be cut there and the parts put in.
    const QString agree = t->esim().order().review().agreeRich();
    const QStringList pieces = agree.split(QRegularExpression("[\\x{1}\\x{2}]"));
    // Two markers cut the text into three pieces. This has to stop the test on failure, because
    // the lines below index all three.
    ASSERT_EQ(pieces.size(), 3);
    EXPECT_EQ(pieces[0], "By paying you agree to the ");
    // Splitting drops the markers, so which one stood where is read from the whole text: the first
    // piece has 27 characters, which puts marker 1 at index 27, and marker 2 follows at 27 + 1 + 5
    // = 33.
    EXPECT_EQ(agree.at(pieces[0].size()), QChar(1));
    EXPECT_EQ(pieces[1], " and ");
    EXPECT_EQ(agree.at(pieces[0].size() + 1 + pieces[1].size()), QChar(2));
    EXPECT_TRUE(pieces[2].startsWith(". An eSIM can be refunded"));

    // Marker numbers belong to one text: 1 is the link here and the refund part in the text above.
    const QString scan = t->devices().link().scanBody();
    EXPECT_EQ(scan, QString("Open ") + QChar(1) + " or the Ostrel app on your computer or tablet, then point this camera at the code.");

    // An override receives the markers under the same names, wherever it puts them.
    const auto translated = treeWith({{"esim.order.review.agreeRich", "{terms} / {refund}"},
                                      {"devices.link.scanBody", "Ouvrez {link}."},
                                      {"vpn.blocklist.full", "max {max}"}});
    // The override names the terms first, so marker 2 now comes before marker 1. A reader of the
    // text must go by the character, not by its position.
    EXPECT_EQ(translated->esim().order().review().agreeRich(), QString(QChar(2)) + " / " + QChar(1));
    EXPECT_EQ(translated->devices().link().scanBody(), QString("Ouvrez ") + QChar(1) + ".");
    // The accessor passes its fixed argument to an override as well, so "{max}" becomes 1000
    // without the caller giving it.
    EXPECT_EQ(translated->vpn().blocklist().full(), "max 1000");
}

TEST(BaseTextCases, AddressesComeFromTheBuildSettings)
{
    const auto t = Translations::create();
    const QString texts[] = {
        t->call().greeting().needRecording(), t->call().claim().proof(),       t->call().claim().openWebsite(),
        t->devices().link().tipBody(),        t->affiliate().home().step2Body(), t->auth().emailPlaceholder(),
    };
    for (const QString &text : texts) {
        // A setting that was not put in would leave its "${" or its OSTREL_ name in the text. The
        // search is case-sensitive, so the "Ostrel" in tipBody does not trip it.
        EXPECT_FALSE(text.contains("${")) << text.toStdString();
        EXPECT_FALSE(text.contains("OSTREL_")) << text.toStdString();
    }
    // The address is taken from the text itself, as what follows the five characters of "Open ",
    // so the checks below hold for whichever address the build sets and ask only that the texts
    // agree on it.
    const QString host = t->call().claim().openWebsite().mid(QString("Open ").size());
    // mid() gives an empty string when nothing follows "Open ", and the two comparisons below
    // could then match texts with no address in them.
    EXPECT_FALSE(host.isEmpty());
    EXPECT_EQ(t->call().claim().proof(),
              "This country needs proof of address. Upload it at " + host + ", then come back.");
    EXPECT_EQ(t->call().greeting().needRecording(), "Record or upload a custom greeting at " + host + " first.");
    // Only the words around the address are compared, since the part between them depends on the
    // build.
    EXPECT_TRUE(t->devices().link().tipBody().startsWith("Go to "));
    EXPECT_TRUE(t->devices().link().tipBody().endsWith(", or open Ostrel on Mac, Windows or iPad and choose Sign in with phone."));
    EXPECT_TRUE(t->affiliate().home().step2Body().endsWith(u"/r/\u2026 built by the server."_s));
    EXPECT_TRUE(t->auth().emailPlaceholder().contains(u'@'));
}

}  // namespace
