/*
 * Checks how a flat map of key paths becomes a store of override nodes, and how an override text
 * is cut into pieces. Keys are nested by their dots, then folded into text, list or plural nodes;
 * a map whose keys do not fit together is refused as a whole with OverrideMapError. When a
 * catalogue is passed, item keys of its lists may also stand alone, and the tests follow such
 * items through to the tree's lookup and list accessor.
 */
#include "l10n/override_store.h"
#include "l10n/translations.h"
#include "qt_print.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace ostrel::l10n;

namespace {

using Kind = OverrideNode::Kind;
using PieceKind = OverrideTemplate::PieceKind;

TEST(OverrideStore, NestsAndFlattensTextsListsAndPlurals)
{
    // Five keys fold into three nodes: one text, one list from the numbers 0 and 1, and one plural
    // from the forms one and other.
    const auto store = OverrideStore::fromFlatMap({
        {"mail.title", "Courrier"},
        {"account.months.0", "janv."},
        {"account.months.1", "févr."},
        {"settings.liveActivitySummaryHours.one", "Dernière heure"},
        {"settings.liveActivitySummaryHours.other", "{hours} dernières heures"},
    });
    ASSERT_EQ(store.nodes().size(), 3);
    EXPECT_EQ(store.find("mail.title")->kind, Kind::Text);
    const OverrideNode *months = store.find("account.months");
    ASSERT_NE(months, nullptr);
    EXPECT_EQ(months->kind, Kind::List);
    EXPECT_EQ(months->items.size(), 2u);
    EXPECT_TRUE(months->itemsArePlain);
    EXPECT_EQ(store.find("account.months.0"), nullptr);  // a list stays one node
    const OverrideNode *hours = store.find("settings.liveActivitySummaryHours");
    ASSERT_NE(hours, nullptr);
    EXPECT_EQ(hours->kind, Kind::Plural);
    // Forms are indexed by PluralForm, and one the map does not give stays empty, so that a reader
    // can tell it from an empty text and fall back.
    EXPECT_TRUE(hours->forms[int(PluralForm::One)].has_value());
    EXPECT_FALSE(hours->forms[int(PluralForm::Few)].has_value());
}

TEST(OverrideStore, ListOfGroupsIsNotPlain)
{
    // Item 0 is a group with the key a, while item 1 is a text. The numbers still make it a list,
    // but no longer one of plain texts.
    const auto store = OverrideStore::fromFlatMap({{"account.months.0.a", "x"}, {"account.months.1", "y"}});
    EXPECT_FALSE(store.find("account.months")->itemsArePlain);
}

TEST(OverrideStore, EmptyMapGivesEmptyStore)
{
    EXPECT_TRUE(OverrideStore::fromFlatMap({}).isEmpty());
}

TEST(OverrideStore, MalformedMapsFail)
{
    // No catalogue is passed here, so the numbers of a list must run from 0 without a gap.
    const QMap<QString, QString> malformed[] = {
        {{"account.months.0", "a"}, {"account.months.2", "c"}},          // gap at 1
        {{"account.months.1", "b"}},                                      // does not start at 0
        {{"account.months.00", "a"}, {"account.months.1", "b"}},         // not plain decimal
        {{"mail.title", "a"}, {"mail.title.sub", "b"}},                  // text and group
        {{"account.months.0", "a"}, {"account.months.x", "b"}},          // list where a map is needed
        {{"mail..title", "a"}},                                           // empty segment
        {{"0", "a"}},                                                     // list at the root
    };
    for (const auto &map : malformed)
        EXPECT_THROW(OverrideStore::fromFlatMap(map), OverrideMapError) << map.firstKey().toStdString();
}

TEST(OverrideStore, ItemKeysOfACatalogueListThatAreNotTheWholeListStayItems)
{
    // Items 0 and 2 leave a gap, which fails without a catalogue. With it, account.months is known
    // as a list, so each key becomes a text node of its own and no node stands for the list.
    const auto store = OverrideStore::fromFlatMap({{"account.months.0", "a"}, {"account.months.2", "c"}, {"mail.title", "M"}},
                                                  &baseTextCatalogue());
    EXPECT_EQ(store.find("account.months"), nullptr);
    ASSERT_NE(store.find("account.months.2"), nullptr);
    EXPECT_EQ(store.find("account.months.2")->kind, Kind::Text);
    EXPECT_EQ(store.find("mail.title")->kind, Kind::Text);
    // The whole list is still one list; a path that is no item of a list still fails.
    QMap<QString, QString> whole;
    // The map sorts its keys as strings, so 10 and 11 come before 2; the items must still be taken
    // in number order to make a full list.
    for (int i = 0; i < 12; ++i)
        whole.insert(QStringLiteral("account.months.%1").arg(i), QString::number(i));
    EXPECT_EQ(OverrideStore::fromFlatMap(whole, &baseTextCatalogue()).find("account.months")->kind, Kind::List);
    // The English list has 12 items, so 11 is the last index. In the next two, mail.extra is no
    // catalogue list, and an item has nothing below it.
    EXPECT_THROW(OverrideStore::fromFlatMap({{"account.months.12", "x"}}, &baseTextCatalogue()), OverrideMapError);
    EXPECT_THROW(OverrideStore::fromFlatMap({{"mail.extra.1", "x"}}, &baseTextCatalogue()), OverrideMapError);
    EXPECT_THROW(OverrideStore::fromFlatMap({{"account.months.3.x", "x"}}, &baseTextCatalogue()), OverrideMapError);
}

// Any subset of a catalogue list's item keys overrides those items, runs from 0 included; only
// a list of the catalogue's length replaces the whole list.
TEST(OverrideStore, EverySubsetOfACatalogueListsItemsApplies)
{
    const QStringList english = Translations::create()->account().months();
    // {0} and {0, 1, 2} look like complete short lists by their numbers alone. They must still
    // count as single items, since only the last subset has all 12.
    const std::vector<std::vector<int>> subsets = {{0}, {0, 1, 2}, {3}, {0, 11}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}};
    for (const auto &subset : subsets) {
        QMap<QString, QString> texts;
        for (int i : subset)
            texts.insert(QStringLiteral("account.months.%1").arg(i), QStringLiteral("m%1").arg(i));
        const auto tree = Translations::create(
            AppLocale::en, std::make_shared<const OverrideStore>(OverrideStore::fromFlatMap(texts, &baseTextCatalogue())));
        const bool whole = subset.size() == 12;
        for (int i = 0; i < 12; ++i) {
            // Only the items named in the subset should change; the others keep the English month.
            const bool overridden = std::find(subset.begin(), subset.end(), i) != subset.end();
            const QString want = overridden ? QStringLiteral("m%1").arg(i) : english[i];
            // Kept in a local, because get_if below points into it.
            const LookupResult result = (*tree)[QStringLiteral("account.months.%1").arg(i)];
            const auto *got = std::get_if<QString>(&result);
            ASSERT_NE(got, nullptr) << i;
            EXPECT_EQ(*got, want) << "subset of " << subset.size() << ", item " << i;
            // The list accessor reads only an override of the whole list. With the subset {3}, the
            // lookup of item 3 gives m3 while months()[3] is still the English month.
            EXPECT_EQ(tree->account().months()[i], whole ? want : english[i]) << "subset of " << subset.size();
        }
    }
}

TEST(OverrideTemplate, CutsPlaceholdersAndReferences)
{
    struct Case {
        QString text;
        std::vector<std::pair<PieceKind, QString>> pieces;
    };
    // A reference path ends before a dot that no segment follows, so the full stop after
    // common.retry is literal; braces mark the end outright. A name cannot start with a digit or
    // hold spaces, so {1x} and { not } stay literal. What is not recognised is kept as written and
    // joined into one piece.
    const Case cases[] = {
        {"Revoked {name}", {{PieceKind::Literal, "Revoked "}, {PieceKind::Param, "name"}}},
        {"See @:common.retry.", {{PieceKind::Literal, "See "}, {PieceKind::Reference, "common.retry"}, {PieceKind::Literal, "."}}},
        {"@:{mail.title}!", {{PieceKind::Reference, "mail.title"}, {PieceKind::Literal, "!"}}},
        {"{ not } {1x} @: @x", {{PieceKind::Literal, "{ not } {1x} @: @x"}}},
        {"{open", {{PieceKind::Literal, "{open"}}},
    };
    for (const auto &c : cases) {
        const auto parsed = OverrideTemplate::parse(c.text);
        // ASSERT, because the loop below indexes the parsed pieces by the expected count.
        ASSERT_EQ(parsed.pieces.size(), c.pieces.size()) << c.text.toStdString();
        for (std::size_t i = 0; i < c.pieces.size(); ++i) {
            EXPECT_EQ(parsed.pieces[i].kind, c.pieces[i].first) << c.text.toStdString();
            EXPECT_EQ(parsed.pieces[i].text, c.pieces[i].second) << c.text.toStdString();
        }
    }
}

}  // namespace
