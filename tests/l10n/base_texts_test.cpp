/*
 * Checks the built-in text catalogue and the translation tree over it against each other. One test
 * counts the catalogue's entries by top-level group, one reads texts through the typed accessors
 * with and without overrides, and one looks up each catalogue key path in a tree. The trees come
 * straight from Translations::create, so no shared locale state is read or changed here.
 */
#include "l10n/locale_settings.h"

#include <gtest/gtest.h>

#include <map>

using namespace ostrel::l10n;

namespace {

TEST(BaseTexts, Namespaces)
{
    struct Count {
        int texts = 0;
        int keyPathOnly = 0;
        int withArguments = 0;
    };
    std::map<QString, Count> counts;
    for (const TextEntry &e : baseTextCatalogue().entries()) {
        // The group is the part before the first dot, so update.available.title counts under
        // update. This relies on a dot in each key path. An unseen group starts from zeros.
        auto &c = counts[e.keyPath.left(e.keyPath.indexOf(u'.')).toString()];
        ++c.texts;
        c.keyPathOnly += e.hasAccessor ? 0 : 1;
        c.withArguments += e.paramCount > 0 ? 1 : 0;
    }
    // The counts are exact: adding or removing a text in these groups means changing the numbers
    // here.
    EXPECT_EQ(counts["common"].texts, 39);
    EXPECT_EQ(counts["common"].withArguments, 3);
    EXPECT_EQ(counts["update"].texts, 12);
    EXPECT_EQ(counts["update"].keyPathOnly, 1);
    EXPECT_EQ(counts["update"].withArguments, 2);
    EXPECT_EQ(counts["featureUnavailable"].texts, 2);
}

TEST(BaseTexts, AccessorsAndOverrides)
{
    const auto english = Translations::create();
    EXPECT_EQ(english->common().loading(), QString::fromUtf8("Loading…"));
    EXPECT_EQ(english->common().friendlyError().network(), "No internet connection. Check your network and try again.");
    EXPECT_EQ(english->common().offlineSnapshot().banner("10:42"),
              QString::fromUtf8("Offline · showing data from 10:42. Actions are paused until you're back online."));
    EXPECT_EQ(english->update().available().title("2.1"), "Ostrel 2.1 is available");
    EXPECT_EQ(english->update().versions("1.0", "1.2"), QString::fromUtf8("Installed 1.0 · required 1.2"));
    EXPECT_EQ(english->featureUnavailable().title(), "Not available yet");

    // Only three keys are overridden; back() below has none and so gives the English text.
    const auto tree = Translations::create(AppLocale::en, std::make_shared<const OverrideStore>(OverrideStore::fromFlatMap({
        {"common.retry", "Nochmal"},
        {"update.available.title", "Version {version} ist da"},
        {"update.versions", "{minimum} nötig, {installed} installiert"},
    })));
    EXPECT_EQ(tree->common().retry(), "Nochmal");
    EXPECT_EQ(tree->common().back(), "Back");
    EXPECT_EQ(tree->update().available().title("2.1"), "Version 2.1 ist da");
    // Placeholders are filled by name, not by position: the second argument, 1.2, is the minimum
    // and comes first in this wording.
    EXPECT_EQ(tree->update().versions("1.0", "1.2"), QString::fromUtf8("1.2 nötig, 1.0 installiert"));
}

TEST(BaseTexts, EveryKeyPathAnswersTheLookup)
{
    const auto tree = Translations::create();
    for (const TextEntry &e : baseTextCatalogue().entries()) {
        // A Plain entry is answered with its string; the kinds left after Plain and List give a
        // function that still needs its arguments.
        const LookupResult result = tree->lookup(e.keyPath);
        if (e.kind == TextKind::Plain)
            EXPECT_EQ(std::get<QString>(result), e.forms[0].text) << e.keyPath.toString().toStdString();
        else if (e.kind == TextKind::List)  // a whole list names no text; its items do
            EXPECT_TRUE(std::holds_alternative<std::monostate>(result)) << e.keyPath.toString().toStdString();
        else
            EXPECT_TRUE(std::holds_alternative<TextFunction>(result)) << e.keyPath.toString().toStdString();
    }
    EXPECT_EQ(std::get<QString>(tree->lookup(u"update.check.available")), "An update is available.");
    EXPECT_EQ(tree->text(u"update.versions", {{"installed", "1"}, {"minimum", "2"}}), QString::fromUtf8("Installed 1 · required 2"));
}

}  // namespace
