/*
 * Checks how a generated text tree answers, on a sample catalogue, through typed accessors and
 * through lookup by key path. Each text is sought in the tree's overrides first, and the English
 * text is used when the override is absent, of the wrong kind or cannot be resolved. Placeholders
 * are filled from the arguments, and references to other texts are followed inside the same tree.
 * The lookup returns a variant: a string, a function that takes named arguments, or nothing. The
 * helpers turn that variant into a plain string, so that a wrong kind shows up as a readable
 * mismatch.
 */
#include "gen/translations/sample_texts.h"

#include <gtest/gtest.h>

using namespace ostrel::l10n;
using ostrel::l10n::sample::SampleTranslations;

namespace {

// No catalogue goes to fromFlatMap, so list keys in these maps must run from 0 without a gap. To
// override a single item, a test fills the store by hand.
std::shared_ptr<SampleTranslations> treeWith(const QMap<QString, QString> &texts, AppLocale locale = AppLocale::en)
{
    return SampleTranslations::create(locale, std::make_shared<const OverrideStore>(OverrideStore::fromFlatMap(texts)));
}

QString text(const LookupResult &result)
{
    const auto *s = std::get_if<QString>(&result);
    return s ? *s : QStringLiteral("<not a text>");
}

// Two different markers keep apart a lookup that gave no function and a function that refused its
// arguments.
QString call(const LookupResult &result, const QVariantMap &args)
{
    const auto *f = std::get_if<TextFunction>(&result);
    if (!f)
        return QStringLiteral("<not a function>");
    return (*f)(args).value_or(QStringLiteral("<wrong arguments>"));
}

// Expected wherever a list override is ignored.
const QStringList kEnglishMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

TEST(TextTree, EnglishTextsWithoutOverrides)
{
    const auto tree = SampleTranslations::create();
    EXPECT_EQ(tree->mail().title(), "Mail");
    EXPECT_EQ(tree->agents().manage().revoked("Bot"), "Revoked Bot");
    EXPECT_EQ(tree->esim().order().bar().buyMany(3, "$9"), "Buy 3 eSIMs · $9");
    // The first argument is a QVariant and is written in its text form; the minus sign belongs to
    // the text, not to the price.
    EXPECT_EQ(tree->esim().order().promo().applied(QVariant("SAVE"), "$2"), QString::fromUtf8("SAVE applied · \u2212$2"));
    EXPECT_EQ(tree->esim().order().review().payApple(QVariant(5.5)), QString(QChar(0xF8FF)) + " Pay · 5.5");
    EXPECT_EQ(tree->mail().newAliasPage().errTooShort(1234567), "At least 1234567 characters");  // no grouping
    EXPECT_EQ(tree->account().months(), kEnglishMonths);
    EXPECT_EQ(tree->sample().minutes(1), "1 minute");
    // English uses the singular for 1 only, so 0 takes the other form.
    EXPECT_EQ(tree->sample().minutes(0), "0 minutes");
}

TEST(TextTree, FixedArgumentsReachTheOverrideToo)
{
    const auto english = SampleTranslations::create();
    // The accessor takes no arguments. It fills refund with the character 1 and terms with the
    // character 2, so that a caller can find where each part goes in the finished text.
    const QString agree = english->esim().order().review().agreeRich();
    EXPECT_EQ(agree.indexOf(QChar(1)), QString("By paying you agree to the ").size());
    // " and " has five characters and starts one after the first marker, so the second marker is
    // six after it.
    EXPECT_EQ(agree.mid(agree.indexOf(QChar(1)) + 1, 5), " and ");
    EXPECT_EQ(agree.at(agree.indexOf(QChar(1)) + 6), QChar(2));
    // The count is fixed at 1 by the accessor, and only the device is passed in.
    EXPECT_EQ(english->settings().devicesOtherSessionsOne("Laptop"), "Laptop · 1 other session");

    const auto tree = treeWith({{"esim.order.review.agreeRich", "Mit {terms} und {refund}"},
                                {"settings.devicesOtherSessionsOne", "{device}: {count} Sitzung"}});
    // The override names the two in the other order, and the markers move with their names: 2
    // comes before 1.
    EXPECT_EQ(tree->esim().order().review().agreeRich(), QString("Mit ") + QChar(2) + " und " + QChar(1));
    EXPECT_EQ(tree->settings().devicesOtherSessionsOne("Laptop"), "Laptop: 1 Sitzung");
    // Through the lookup the markers are ordinary arguments.
    EXPECT_EQ(call((*english)["esim.order.review.agreeRich"], {{"refund", "refunds"}, {"terms", "terms"}}),
              "By paying you agree to the refunds and terms. An eSIM can be refunded for a limited time after purchase, until it is installed.");
}

TEST(TextTree, OverridesWinAndFallBack)
{
    // The accessor's argument is matched to the override by its name, so the translation may put
    // {name} first.
    const auto tree = treeWith({{"mail.title", "Post"}, {"agents.manage.revoked", "{name} widerrufen"}});
    EXPECT_EQ(tree->mail().title(), "Post");
    EXPECT_EQ(tree->agents().manage().revoked("Bot"), "Bot widerrufen");
    EXPECT_EQ(tree->account().title(), "Account");  // not overridden
    // A placeholder the English text does not have stays as written.
    EXPECT_EQ(treeWith({{"mail.title", "Post {box}"}})->mail().title(), "Post {box}");
    // A new map without the key gives the English text again.
    EXPECT_EQ(treeWith({{"account.title", "Konto"}})->mail().title(), "Mail");
}

TEST(TextTree, OverridesOfTheWrongKindAreIgnored)
{
    // Filled with insert, which takes a node of any kind under any key, so each one here can clash
    // with what its accessor asks for.
    auto store = std::make_shared<OverrideStore>();
    OverrideNode list;
    list.kind = OverrideNode::Kind::List;
    list.items.assign(12, OverrideTemplate::parse("x"));
    store->insert("mail.title", list);                                     // list where a text is asked
    store->insert("account.months", OverrideNode::makeText("Jan-Dec"));  // text where a list is asked
    store->insert("sample.minutes", OverrideNode::makeText("{n} Minuten"));  // text where a plural is asked
    const auto tree = SampleTranslations::create(AppLocale::en, store);
    EXPECT_EQ(tree->mail().title(), "Mail");
    EXPECT_EQ(tree->account().months(), kEnglishMonths);
    EXPECT_EQ(tree->sample().minutes(2), "2 minutes");
    // This key has no override at all; it shows that the other nodes do not disturb the English
    // plural.
    EXPECT_EQ(call((*tree)["settings.liveActivitySummaryHours"], {{"n", 3}, {"hours", 3}}), "Past 3 hours");
}

TEST(TextTree, ListOverrides)
{
    QMap<QString, QString> months;
    for (int i = 0; i < 12; ++i)
        months.insert(QString("account.months.%1").arg(i), QString("M%1").arg(i + 1));
    const auto whole = treeWith(months);
    EXPECT_EQ(whole->account().months().front(), "M1");
    EXPECT_EQ(whole->account().months().back(), "M12");
    // An override of the whole list also answers for its single items. The reverse does not hold:
    // an item's own override leaves the list accessor alone.
    EXPECT_EQ(text((*whole)["account.months.11"]), "M12");

    // Lists of another length than the English one are ignored: readers index by month.
    QMap<QString, QString> shorter = {{"account.months.0", "A"}, {"account.months.1", "B"}};
    // Two and thirteen items, one set on each side of the twelve that English has.
    QMap<QString, QString> longer = months;
    longer.insert("account.months.12", "M13");
    for (const auto &map : {shorter, longer}) {
        const auto tree = treeWith(map);
        EXPECT_EQ(tree->account().months(), kEnglishMonths);
        // The item lookup ignores the list too: the shorter map would give B here and the longer
        // one M2.
        EXPECT_EQ(text((*tree)["account.months.1"]), "Feb");
    }

    // A list holding a group is ignored as a whole.
    QMap<QString, QString> nested = months;
    // The text must go first, because a map with both a text and a group at the same path is
    // refused.
    nested.remove("account.months.3");
    nested.insert("account.months.3.x", "?");
    EXPECT_EQ(treeWith(nested)->account().months(), kEnglishMonths);

    // An override of one item's own key path changes only that item.
    auto store = std::make_shared<OverrideStore>();
    store->insert("vpn.usage.months.3", OverrideNode::makeText("Avr"));
    const auto items = SampleTranslations::create(AppLocale::en, store);
    // Item 3 has an override of its own; item 4 beside it stays English.
    EXPECT_EQ(text((*items)["vpn.usage.months.3"]), "Avr");
    EXPECT_EQ(text((*items)["vpn.usage.months.4"]), "May");
}

TEST(TextTree, PluralOverridesFollowTheTreesLocale)
{
    // All six plural categories are given, each with a text of its own, so the result shows which
    // one the locale's rule chose.
    const QMap<QString, QString> forms = {
        {"settings.liveActivitySummaryHours.zero", "none"},
        {"settings.liveActivitySummaryHours.one", "one"},
        {"settings.liveActivitySummaryHours.two", "two"},
        {"settings.liveActivitySummaryHours.few", "few {hours}"},
        {"settings.liveActivitySummaryHours.many", "many {hours}"},
        {"settings.liveActivitySummaryHours.other", "other {hours}"},
    };
    const auto arabic = treeWith(forms, AppLocale::arSa);
    const auto english = treeWith(forms, AppLocale::en);
    const auto russian = treeWith(forms, AppLocale::ruRu);
    const auto hours = [](const std::shared_ptr<SampleTranslations> &tree, double n) {
        // The same number goes in twice: n chooses the form, and hours fills the placeholder.
        return call((*tree)["settings.liveActivitySummaryHours"], {{"n", n}, {"hours", n}});
    };
    EXPECT_EQ(hours(arabic, 0), "none");
    EXPECT_EQ(hours(arabic, 2), "two");
    // In Arabic 3 to 10 are few and 11 to 99 are many.
    EXPECT_EQ(hours(arabic, 3), "few 3");
    EXPECT_EQ(hours(arabic, 11), "many 11");
    EXPECT_EQ(hours(russian, 5), "many 5");
    // Russian goes by the last digits: 21 ends in 1 but not in 11, so it takes the form one, while
    // 5 and 0 take many.
    EXPECT_EQ(hours(russian, 21), "one");
    // "zero" only where the locale's rule has that category: not in English or Russian.
    EXPECT_EQ(hours(english, 0), "other 0");
    // English has no category two, so the form given for it is not used and other answers.
    EXPECT_EQ(hours(english, 2), "other 2");
    EXPECT_EQ(hours(russian, 0), "many 0");

    // Without an override: the English rule, whatever the tree's locale.
    const auto plain = SampleTranslations::create(AppLocale::ruRu);
    EXPECT_EQ(hours(plain, 1), "Past hour");
    // The singular has no placeholder, so the value of hours does not show, yet it is passed
    // because the function declares it.
    EXPECT_EQ(call((*plain)["settings.liveActivitySummaryHours"], {{"n", 1}, {"hours", "ignored"}}), "Past hour");
    EXPECT_EQ(hours(plain, 0), "Past 0 hours");
    // By the Russian rule 21 would be singular; the English text must follow the English rule.
    EXPECT_EQ(hours(plain, 21), "Past 21 hours");
    // Missing forms fall back to other.
    EXPECT_EQ(hours(treeWith({{"settings.liveActivitySummaryHours.other", "{hours} h"}}, AppLocale::ruRu), 1), "1 h");
}

TEST(TextTree, LookupByKeyPath)
{
    const auto tree = treeWith({{"moreHub.vault.title", "Tresor"}});
    EXPECT_EQ(text((*tree)["mail.title"]), tree->mail().title());
    EXPECT_EQ(text((*tree)["moreHub.heroTitle"]), "More.");
    EXPECT_EQ(text((*tree)["moreHub.vault.title"]), "Tresor");
    EXPECT_EQ(text((*tree)["vpn.usage.months.0"]), "Jan");
    EXPECT_EQ(text((*tree)["vpn.usage.months.11"]), "Dec");
    // A fixed wording with a count in it, not a plural: 3 does not change the noun.
    EXPECT_EQ(call((*tree)["support.activeCountOne"], {{"count", 3}}), "3 ACTIVE TICKET");
    EXPECT_EQ(call((*tree)["moreHub.footerVersion"], {{"version", "2.1"}, {"build", 77}}), "OSTREL ONE · v2.1 · BUILD 77");

    const LookupResult stepsResult = (*tree)["help.stepsOther"];
    ASSERT_TRUE(std::holds_alternative<TextFunction>(stepsResult));
    // The names come in the order in which the text declares them. The call below passes them by
    // name, so their order in the map does not matter.
    EXPECT_EQ(std::get<TextFunction>(stepsResult).parameterNames(), QStringList({"steps", "minutes"}));
    EXPECT_EQ(call(stepsResult, {{"minutes", 10}, {"steps", 4}}), "4 steps · 10 min");

    // Key paths must match exactly. Refused are another case, a trailing space, an empty path,
    // groups, a whole list, an index past the end, a leading zero and an unknown name.
    for (const char *nothing : {"Mail.title", "mail.title ", "", "mail", "moreHub.vault", "vpn.usage.months",
                                "vpn.usage.months.12", "vpn.usage.months.01", "mail.nope"})
        EXPECT_TRUE(std::holds_alternative<std::monostate>((*tree)[QString::fromUtf8(nothing)])) << nothing;
}

TEST(TextTree, FunctionsCheckTheirArguments)
{
    // The temporary tree's own pointer is gone after this line; the function keeps the tree alive
    // for the calls below.
    const LookupResult revoked = (*SampleTranslations::create())["agents.manage.revoked"];
    EXPECT_EQ(call(revoked, {{"name", "Bot"}}), "Revoked Bot");
    // The arguments must be exactly the declared ones: a missing name, an extra one and a null
    // value are each refused, not filled in with something.
    EXPECT_EQ(call(revoked, {}), "<wrong arguments>");
    EXPECT_EQ(call(revoked, {{"name", "Bot"}, {"extra", 1}}), "<wrong arguments>");
    EXPECT_EQ(call(revoked, {{"name", QVariant()}}), "<wrong arguments>");
    // n must be a number, because it chooses the plural form.
    EXPECT_EQ(call((*SampleTranslations::create())["settings.liveActivitySummaryHours"], {{"n", "many"}, {"hours", 1}}),
              "<wrong arguments>");
}

TEST(TextTree, FunctionKeepsItsTree)
{
    auto before = treeWith({{"agents.manage.revoked", "old {name}"}});
    // Taken before the tree is replaced, so the call below shows whether the function holds on to
    // its tree.
    const LookupResult early = (*before)["agents.manage.revoked"];
    before = treeWith({{"agents.manage.revoked", "new {name}"}});  // the old tree is dropped
    EXPECT_EQ(call(early, {{"name", "x"}}), "old x");
    // A lookup in the new tree gives the new wording, so only the earlier function still reads the
    // old one.
    EXPECT_EQ(call((*before)["agents.manage.revoked"], {{"name", "x"}}), "new x");
}

TEST(TextTree, References)
{
    // References are followed through each other: mail.title leads to account.title, whose own
    // reference to months.2 gives Mar.
    const auto tree = treeWith({
        {"mail.title", "Post of @:account.title"},
        {"account.title", "Konto @:nowhere.text @:vpn.usage.months.2 @:vpn.usage.months"},
        {"esim.order.bar.buyMany", "{price} / @:support.activeCountOne"},
        {"support.activeCountOne", "{count} Ticket"},
        {"help.stepsOther", "@:{sample.minutes} in {steps}"},
        {"sample.minutes.other", "{n} Min."},
    });
    // A path that names no text (or a whole list) stays as written.
    EXPECT_EQ(tree->mail().title(), "Post of Konto @:nowhere.text Mar @:vpn.usage.months");
    // A reference to a text with arguments takes those of the current ones it declares.
    EXPECT_EQ(tree->esim().order().bar().buyMany(2, "$1"), "$1 / 2 Ticket");
    // Called directly, the referenced text takes its count from the caller; inside buyMany above
    // it got the 2 from there, and the price it does not declare was left out.
    EXPECT_EQ(call((*tree)["support.activeCountOne"], {{"count", 2}}), "2 Ticket");
}

TEST(TextTree, ReferencesNeedingArgumentsNotAtHandGiveTheEnglishText)
{
    // One reference that cannot be filled drops the whole override, not just that piece: the first
    // text here could resolve heroTitle and name, but has no count for the third.
    const auto tree = treeWith({
        {"agents.manage.revoked", "@:{moreHub.heroTitle} {name} @:support.activeCountOne"},  // no count
        {"help.stepsOther", "@:{sample.minutes} in {steps}"},                                 // no n
        {"esim.order.bar.buyMany", "@:vpn.home.pingMs {price}"},                               // no ms
    });
    EXPECT_EQ(tree->agents().manage().revoked("Bot"), "Revoked Bot");
    // minutes is at hand, but sample.minutes declares n, and an argument is not passed on under
    // another name.
    EXPECT_EQ(call((*tree)["help.stepsOther"], {{"steps", 4}, {"minutes", 9}}), "4 steps · 9 min");
    EXPECT_EQ(tree->esim().order().bar().buyMany(2, "$1"), "Buy 2 eSIMs · $1");

    QMap<QString, QString> months;  // list items have no arguments at all
    for (int i = 0; i < 12; ++i)
        months.insert(QString("account.months.%1").arg(i), i == 0 ? "@:agents.manage.revoked" : "m");
    const auto list = treeWith(months);
    // One item that cannot be resolved makes the accessor give the whole English list, so
    // translated and English months do not mix.
    EXPECT_EQ(list->account().months(), kEnglishMonths);
    EXPECT_EQ(text((*list)["account.months.0"]), "Jan");
    // Looked up singly, each item stands for itself: item 1 resolves and keeps its override, while
    // item 0 falls back alone.
    EXPECT_EQ(text((*list)["account.months.1"]), "m");
}

TEST(TextTree, ReferenceCyclesGiveTheEnglishText)
{
    // The text refers to itself, so following it would not end. The whole override is dropped,
    // including the "A " before the reference.
    const auto self = treeWith({{"mail.title", "A @:mail.title"}});
    EXPECT_EQ(self->mail().title(), "Mail");
    EXPECT_EQ(text((*self)["mail.title"]), "Mail");

    // A ring of three: each text comes back to itself after two others, so each of them falls back
    // to its own English text, wherever the reading starts.
    const auto ring = treeWith({{"mail.title", "@:account.title"},
                                {"account.title", "@:{moreHub.heroTitle}"},
                                {"moreHub.heroTitle", "x @:mail.title"}});
    EXPECT_EQ(ring->mail().title(), "Mail");
    EXPECT_EQ(ring->account().title(), "Account");
    EXPECT_EQ(text((*ring)["moreHub.heroTitle"]), "More.");

    QMap<QString, QString> months;
    // Only item 5 refers to itself; the other eleven are plain.
    for (int i = 0; i < 12; ++i)
        months.insert(QString("account.months.%1").arg(i), i == 5 ? "@:account.months.5" : "m");
    const auto listCycle = treeWith(months);
    // As with missing arguments, the one bad item costs the accessor the whole list, while the
    // lookup of item 5 gives its own English text.
    EXPECT_EQ(listCycle->account().months(), kEnglishMonths);
    EXPECT_EQ(text((*listCycle)["account.months.5"]), "Jun");
}

TEST(TextTree, NonBaseTreeTakesItsOwnOverrides)
{
    // The store holds only the texts it was given, so a French tree is French for mail.title and
    // English for the rest.
    const auto french = treeWith({{"mail.title", "Courrier"}}, AppLocale::frFr);
    EXPECT_EQ(french->locale(), AppLocale::frFr);
    EXPECT_EQ(french->mail().title(), "Courrier");
    EXPECT_EQ(text((*french)["mail.title"]), "Courrier");
    EXPECT_EQ(french->account().title(), "Account");  // not translated: English
}

}  // namespace
