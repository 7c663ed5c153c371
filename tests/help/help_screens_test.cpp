/*
 * Drives the help list and article models directly against the test backend, then checks the
 * functions that shape their text. The models read their data through providers in a container, so
 * what one model loaded may still be there for the next, and several tests count requests to see
 * whether it was. Typing delays run on a manual clock and move only with advance(), while answers
 * come over HTTP and are awaited with waitUntil(). Navigation and opened addresses are recorded
 * instead of carried out.
 */
#include "help_test_support.h"
#include "row_signals.h"

#include "features/help/presentation/help_article_model.h"
#include "features/help/presentation/help_block_pieces.h"
#include "features/help/presentation/help_licenses_model.h"
#include "features/help/presentation/help_screen_model.h"
#include "ui/ostrel/primitives/ostrel_licenses.h"

#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QThread>

using namespace ostrel::help;
using namespace ostrel::help::test;
using ostrel::testing::ManualClock;
namespace ui = ostrel::ui;

namespace {

// The models are locals of the test bodies, so they are destroyed before these members, whose
// container, clock and `visited` they use.
class HelpScreensTest : public HelpBackendTest {
protected:
    void SetUp() override
    {
        HelpBackendTest::SetUp();
        // A fatal failure in the base SetUp() returns from that function only; without this check
        // the container would be built on a half-made fixture.
        if (HasFatalFailure())
            return;
        container = makeContainer(std::nullopt);
    }

    core::PageNavigation navigation()
    {
        // The callbacks capture the fixture and read `canPop` when called, so a test can set it at
        // any time before the move. The three kinds of move share one list and differ by form: a
        // bare location is a push, "pop" a pop, and "go " marks a replacement. This keeps their
        // order checkable too.
        return core::PageNavigation{
            .push = [this](const QString &location) { visited.push_back(location); },
            .pop = [this] { visited.push_back(QStringLiteral("pop")); },
            .canPop = [this] { return canPop; },
            .go = [this](const QString &location) { visited.push_back(QStringLiteral("go ") + location); },
            .currentPath = [] { return QStringLiteral("/settings/help"); },
        };
    }
    std::unique_ptr<HelpScreenModel> screen()
    {
        // The clock's timers stand in for real ones, so no search leaves before a test calls
        // advance().
        return std::make_unique<HelpScreenModel>(*container, navigation(), clock.timers());
    }
    // A path ending in a slash counts what lies below it, so "/api/help/articles/" counts requests
    // for any slug.
    int requestCount(const std::string &path) { return int(requestsTo(path).size()); }

    std::unique_ptr<core::ProviderContainer> container;
    ManualClock clock;
    std::vector<QString> visited;
    // Decides how a page leaves: with false, back() ends in "go /settings", and with true the
    // article page pops.
    bool canPop = false;
};

TEST_F(HelpScreensTest, SearchWaitsForTwoCharactersAndAPause)
{
    auto model = screen();
    model->setSearch(QStringLiteral("v"));
    EXPECT_FALSE(model->searching());
    // A single character starts no timer at all, so there is nothing to cancel later.
    EXPECT_FALSE(clock.pending());

    model->setSearch(QStringLiteral("vp"));
    EXPECT_TRUE(model->searching());
    EXPECT_EQ(clock.delay(), HelpScreenModel::kDebounce);
    EXPECT_EQ(model->resultsView(), "loading");  // the first search: a spinner while waiting
    // The spinner already shows here, but the request waits for the timer.
    EXPECT_EQ(requestCount("/api/help/search"), 0);

    model->setSearch(QStringLiteral("v"));  // back to one character: the sections at once
    EXPECT_FALSE(model->searching());
    EXPECT_FALSE(clock.pending());
    model->setSearch(QStringLiteral("  v"));  // blanks do not count
    EXPECT_FALSE(model->searching());

    model->setSearch(QStringLiteral("leaks"));
    // Fires the pending timer, which sends the query; the answer still needs a round trip, hence
    // the wait.
    clock.advance();
    ASSERT_TRUE(waitUntil([&] { return model->resultsView() == QStringLiteral("data"); }));
    EXPECT_EQ(model->results().first().toMap().value("slug").toString(), "kill-switch");

    // A new query shows the old results until its own wait is over.
    model->setSearch(QStringLiteral("roaming"));
    EXPECT_EQ(model->resultsView(), "data");
    EXPECT_EQ(model->results().first().toMap().value("slug").toString(), "kill-switch");
    clock.advance();
    // The view already reads "data" from the old results, so waiting for that alone would end at
    // once with "kill-switch" still first. The slug tells that the new answer has arrived.
    ASSERT_TRUE(waitUntil([&] {
        return model->resultsView() == QStringLiteral("data") &&
               model->results().first().toMap().value("slug") == QStringLiteral("esim-no-service");
    }));

    model->setSearch(QStringLiteral("nothing like this"));
    clock.advance();
    ASSERT_TRUE(waitUntil([&] { return model->resultsView() == QStringLiteral("empty"); }));
    // Only the three sections: the labs guide is found but not shown.
    model->setSearch(QStringLiteral("labs"));
    clock.advance();
    ASSERT_TRUE(waitUntil([&] { return model->resultsView() == QStringLiteral("empty"); }));
}

TEST_F(HelpScreensTest, AQueryLeftIsAskedAgain)
{
    auto model = screen();
    model->setSearch(QStringLiteral("vpn"));
    clock.advance();
    ASSERT_TRUE(waitUntil([&] { return model->resultsView() == QStringLiteral("data"); }));
    model->setSearch(QStringLiteral("v"));  // the results leave the screen
    model->setSearch(QStringLiteral("vpn"));
    clock.advance();
    ASSERT_TRUE(waitUntil([&] { return model->resultsView() == QStringLiteral("data"); }));
    // Two requests for one query: the first answer was dropped when its results left the screen. A
    // kept one would leave the count at 1.
    EXPECT_EQ(requestCount("/api/help/search"), 2);
}

TEST_F(HelpScreensTest, SectionsAreKeptAfterSuccessOnly)
{
    auto first = screen();
    EXPECT_EQ(first->sectionsView(), "loading");
    ASSERT_TRUE(waitUntil([&] { return first->sectionsView() == QStringLiteral("data"); }));
    const QVariantList sections = first->sections();
    ASSERT_EQ(sections.size(), 3);
    EXPECT_EQ(sections[0].toMap().value("label").toString(), "VPN");
    EXPECT_EQ(sections[2].toMap().value("label").toString(), "Billing");
    const QVariantMap firstRow = sections[0].toMap().value("rows").toList().first().toMap();
    EXPECT_EQ(firstRow.value("subtitle").toString(), "3 steps · 4 min");
    // The model has to be gone before the next one is made, so that what the next shows can come
    // only from the container.
    first.reset();

    // Back within the hold: shown at once, no new request.
    auto again = screen();
    // Checked without waiting: a new request would show "loading" first.
    EXPECT_EQ(again->sectionsView(), "data");
    again.reset();
    EXPECT_EQ(requestCount("/api/help/categories"), 1);

    // A failure is never kept.
    container->invalidate(helpCategoriesProvider);
    ASSERT_GE(backend->addFault(json{{"path", "/api/help/categories"}, {"mode", "status"}, {"status", 500}}), 0);
    auto failing = screen();
    ASSERT_TRUE(waitUntil([&] { return failing->sectionsView() == QStringLiteral("error"); }));
    failing.reset();
    backend->clearFaults();
    auto recovered = screen();
    // "loading" and not "error": the failure went with its model, so the new one starts a fresh
    // load.
    EXPECT_EQ(recovered->sectionsView(), "loading");
    ASSERT_TRUE(waitUntil([&] { return recovered->sectionsView() == QStringLiteral("data"); }));
    // The spy is connected before refresh(), and wait() runs the event loop until the signal comes
    // or ten seconds pass.
    QSignalSpy refreshed(recovered.get(), &HelpScreenModel::refreshFinished);
    recovered->refresh();
    ASSERT_TRUE(refreshed.wait(10000));
}

TEST_F(HelpScreensTest, TheListShowsTheSectionsOrTheResultsRowByRow)
{
    auto model = screen();
    const auto *rows = model->rows();
    ASSERT_TRUE(waitUntil([&] { return model->sectionsView() == QStringLiteral("data"); }));
    // Each section: its caption, then its card, whose first and last rows are marked.
    const QVariantList sections = model->sections();
    ASSERT_EQ(sections.size(), 3);
    // Index of the current section's caption in the flat list. A section with two articles takes
    // three rows: caption at 0, articles at 1 and 2, next caption at 3. After the loop it equals
    // the expected row count, so surplus rows would show as well.
    int at = 0;
    for (const QVariant &section : sections) {
        const QVariantList articles = section.toMap().value("rows").toList();
        // The bounds are fatal checks because the lines after them index into the rows.
        ASSERT_LT(at, rows->rowCount());
        EXPECT_TRUE(rows->rows()[at].header);
        EXPECT_EQ(rows->rows()[at].label, section.toMap().value("label").toString());
        for (qsizetype i = 0; i < articles.size(); ++i) {
            ASSERT_LT(at + 1 + i, rows->rowCount());
            const HelpListRow &row = rows->rows()[at + 1 + i];
            EXPECT_FALSE(row.header);
            EXPECT_EQ(row.slug, articles[i].toMap().value("slug").toString());
            EXPECT_EQ(row.subtitle, articles[i].toMap().value("subtitle").toString());
            // Both marks are computed apart, so a section's lone article carries the two of them.
            EXPECT_EQ(row.first, i == 0);
            EXPECT_EQ(row.last, i == articles.size() - 1);
        }
        at += 1 + int(articles.size());
    }
    EXPECT_EQ(rows->rowCount(), at);
    EXPECT_FALSE(model->sectionsEmpty());

    // A refresh that brings the same guides changes no row.
    ostrel::testing::RowSignals changes(model->rows());
    QSignalSpy refreshed(model.get(), &HelpScreenModel::refreshFinished);
    model->refresh();
    ASSERT_TRUE(refreshed.wait(10000));
    EXPECT_EQ(changes.all(), 0);

    // While searching the list holds the results only, from the end of the wait.
    model->setSearch(QStringLiteral("leaks"));
    // The sections leave as soon as the query is long enough, before the wait ends, and there are
    // no older results to show in their place.
    EXPECT_EQ(rows->rowCount(), 0);
    clock.advance();
    ASSERT_TRUE(waitUntil([&] { return model->resultsView() == QStringLiteral("data"); }));
    ASSERT_EQ(rows->rowCount(), int(model->results().size()));
    EXPECT_EQ(rows->rows().first().slug, "kill-switch");
    // The results form one card without a caption, so the marks sit on the first and last rows of
    // the whole list.
    EXPECT_TRUE(rows->rows().first().first);
    EXPECT_TRUE(rows->rows().last().last);
    model->setSearch(QStringLiteral("l"));
    // One character ends the search, and the same number of section rows is back without a wait.
    EXPECT_EQ(rows->rowCount(), at);
}

TEST_F(HelpScreensTest, ArticleSubtitlesAndSectionLabels)
{
    const auto row = [](qint64 steps) { return api::HelpArticleSummary{"s", "t", "vpn", steps, 4}; };
    // Zero steps leave out the whole part with its separator instead of printing "0 steps"; one
    // step takes the singular.
    EXPECT_EQ(helpArticleSubtitle(row(0)), "4 min");
    EXPECT_EQ(helpArticleSubtitle(row(1)), "1 step · 4 min");
    EXPECT_EQ(helpArticleSubtitle(row(3)), "3 steps · 4 min");
    // For a section the app knows, its own label wins over the answer's name "x"; an unknown slug
    // falls back to the name.
    EXPECT_EQ(helpSectionLabel(QStringLiteral("esim"), QStringLiteral("x")), "eSIM");
    EXPECT_EQ(helpSectionLabel(QStringLiteral("labs"), QStringLiteral("Labs")), "Labs");
}

// Licence texts wrapped for a wide terminal flow to the page's width; list items keep their lines.
TEST(HelpLicences, AParagraphFlowsWithoutItsHardLineBreaks)
{
    // Line ends, indents and trailing blanks shrink to one space unless the next line opens a list
    // item. In the third case "   of conditions;" has no marker, so it joins item 2, while "1.",
    // "2.", "-" and "*" each begin a line. "(a)" counts as a marker as well.
    const struct {
        const char *paragraph;
        const char *flowed;
    } cases[] = {
        {"Permission is hereby granted, free of charge, to any person obtaining a copy\nof this software",
         "Permission is hereby granted, free of charge, to any person obtaining a copy of this software"},
        {"the conditions:\r\n  indented   \nend", "the conditions: indented end"},
        {"Redistribution requires:\n1. the notice;\n2. this list\n   of conditions;\n- a dash item\n* a star item",
         "Redistribution requires:\n1. the notice;\n2. this list of conditions;\n- a dash item\n* a star item"},
        {"(a) first\n(b) second", "(a) first\n(b) second"},
        {"one line", "one line"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(flowLicenceParagraph(QString::fromUtf8(c.paragraph)), QString::fromUtf8(c.flowed)) << c.paragraph;
}

// A licence's own structure stays: its title and section headings with their rule lines, and
// each numbered clause, start lines of their own; blank lines still part paragraphs.
TEST(HelpLicences, HeadingsRuleLinesAndNumberedClausesKeepTheirLines)
{
    // Two rules need care here. A number opens a clause only when a dot or bracket closes it:
    // "10.2. Second" and "3.1.4) deep" do, "1.1 or earlier" does not. And nothing in "Exhibit A"
    // itself marks a heading; the rule line below it does, so the text before it cannot be joined
    // until the following line is known. "* * * * *" is kept as a rule although it begins like a
    // star item.
    const struct {
        const char *paragraph;
        const char *flowed;
    } cases[] = {
        // a title underlined by a rule line, then a section heading underlined
        {"Mozilla Public License Version 2.0\n==================================\n\n1. Definitions\n--------------",
         "Mozilla Public License Version 2.0\n==================================\n\n1. Definitions\n--------------"},
        // clauses numbered "1.1." each start a line; a clause's wrapped text flows into it
        {"1.1. \"Contributor\"\n    means each individual or legal entity that creates, contributes to\n    the creation of, or owns Covered Software.\n\n1.2. \"Contributor Version\"\n    means the combination",
         "1.1. \"Contributor\" means each individual or legal entity that creates, contributes to the creation of, or owns Covered Software.\n\n1.2. \"Contributor Version\" means the combination"},
        {"of the notice.\n10.2. Second clause\n3.1.4) deep clause", "of the notice.\n10.2. Second clause\n3.1.4) deep clause"},
        // a heading right after text, underlined: both the heading and its rule stand alone
        {"end of the last section.\nExhibit A - Source Code Form License Notice\n-------------------------------------------\n  This Source Code Form is subject to",
         "end of the last section.\nExhibit A - Source Code Form License Notice\n-------------------------------------------\nThis Source Code Form is subject to"},
        // rule lines of other marks, and a lone rule between two texts
        {"first part\n* * * * *\nsecond part\n________\nthird", "first part\n* * * * *\nsecond part\n________\nthird"},
        // a number inside a wrapped sentence is no clause
        {"terms of version\n1.1 or earlier of the License", "terms of version 1.1 or earlier of the License"},
        // several blank lines part two paragraphs once
        {"one\n\n\n \ntwo", "one\n\ntwo"},
    };
    // Compared as std::string so that a failure prints readable text.
    for (const auto &c : cases)
        EXPECT_EQ(flowLicenceParagraph(QString::fromUtf8(c.paragraph)).toStdString(), c.flowed) << c.paragraph;
}

TEST_F(HelpScreensTest, LegalRowsVersionLineAndRoutes)
{
    // The registry is shared by the whole process, so earlier entries have to go for the package
    // count below to hold.
    ui::LicenseRegistry::clearForTesting();
    ui::LicenseRegistry::addLicense([] {
        // Both entries name "engine": three names in all, but two distinct packages, which is what
        // the row must say.
        return std::vector<ui::LicenseEntry>{{{"engine", "font"}, {"text"}}, {{"engine"}, {"more"}}};
    });
    auto model = screen();
    // The dates and the package count come from different sources and can arrive in either order,
    // so each is awaited before the rows are read.
    ASSERT_TRUE(waitUntil([&] { return !model->legalRows()[0].toMap().value("subtitle").toString().isEmpty(); }));
    ASSERT_TRUE(waitUntil([&] { return !model->legalRows()[5].toMap().value("subtitle").toString().isEmpty(); }));
    const QVariantList rows = model->legalRows();
    EXPECT_EQ(rows[0].toMap().value("subtitle").toString(), "Updated Mar 2025");
    EXPECT_EQ(rows[1].toMap().value("subtitle").toString(), "Updated Feb 2025");
    EXPECT_EQ(rows[3].toMap().value("subtitle").toString(), "");  // no "acceptable_use" in the answer
    EXPECT_EQ(rows[4].toMap().value("subtitle").toString(), "H2 2025");
    EXPECT_EQ(rows[5].toMap().value("subtitle").toString(), "2 packages");
    EXPECT_TRUE(model->versionLine().startsWith(QStringLiteral("OSTREL ")));
    EXPECT_TRUE(model->versionLine().endsWith(QStringLiteral(" · LINUX"))) << model->versionLine().toStdString();

    model->openLegal(2);
    ASSERT_TRUE(waitUntil([&] { return !opened.empty(); }));
    EXPECT_EQ(opened.back().toString(), backend->origin().toString() + QStringLiteral("/terms#s5"));
    QSignalSpy licences(model.get(), &HelpScreenModel::licencesRequested);
    // The licences row opens no address; it emits a signal and leaves the page to the listener.
    model->openLegal(5);
    EXPECT_EQ(licences.count(), 1);

    model->openArticle(QStringLiteral("guides/set up"));
    model->openSupport();
    model->back();
    // The slug is encoded as one path segment, since a bare slash would split it into two parts of
    // the route. The last entry is a "go" because `canPop` is false in this test.
    EXPECT_EQ(visited, (std::vector<QString>{"/settings/help/guides%2Fset%20up", "/settings/support", "go /settings"}));
    // The month follows the given locale while the word "Updated" stays English.
    EXPECT_EQ(helpUpdatedOn(QDateTime(QDate(2025, 3, 1), QTime(0, 0), Qt::UTC), QStringLiteral("fr_FR")),
              "Updated mars 2025");
    ui::LicenseRegistry::clearForTesting();
}

TEST_F(HelpScreensTest, TheSupportCardShowsUnreadReplies)
{
    // The container is replaced before the model is made, because the model is built on the
    // container it finds.
    container = makeContainer(freshBundle());
    auto model = screen();
    // A fresh account's desk holds one unread staff reply.
    ASSERT_TRUE(waitUntil([&] { return model->supportBadge(); }));
}

TEST_F(HelpScreensTest, TheArticleIsParsedOnceAndTalksToSupport)
{
    canPop = true;
    HelpArticleModel model(*container, navigation(), QStringLiteral("vpn-wont-connect"));
    EXPECT_EQ(model.view(), "loading");
    ASSERT_TRUE(waitUntil([&] { return model.view() == QStringLiteral("data"); }));
    EXPECT_EQ(model.kicker(), "TROUBLESHOOTING · VPN · 4 MIN");
    EXPECT_EQ(model.title(), "VPN won't connect");
    EXPECT_EQ(model.parseCount(), 1);
    const auto *blocks = model.blockRows();
    // Index 1 is read next, so the list must hold at least two blocks; the first step comes after
    // an opening block and is numbered "01".
    ASSERT_GT(blocks->rowCount(), 1);
    const QModelIndex step = blocks->index(1);
    EXPECT_EQ(step.data(HelpBlockRow::KindRole).toString(), "step");
    EXPECT_EQ(step.data(HelpBlockRow::NumberRole).toString(), "01");
    EXPECT_EQ(step.data(HelpBlockRow::TitleRole).toString(), "Check the network");

    // The same body again changes no block.
    QSignalSpy resets(blocks, &QAbstractItemModel::modelReset);
    QSignalSpy changed(blocks, &QAbstractItemModel::dataChanged);
    container->invalidate(helpArticleProvider(QStringLiteral("vpn-wont-connect")));
    // The view can stay at "data" during a reload, so the provider's own loading flag tells when
    // the new answer is in.
    ASSERT_TRUE(waitUntil([&] { return model.view() == QStringLiteral("data") && !container->read(
                                           helpArticleProvider(QStringLiteral("vpn-wont-connect"))).isLoading(); }));
    EXPECT_EQ(model.parseCount(), 1);  // the same body is not parsed again
    EXPECT_EQ(resets.size() + changed.size(), 0);

    QSignalSpy contact(&model, &HelpArticleModel::contactRequested);
    model.contactSupport(true);
    // takeFirst() removes the emission it reads, so the same call after the next contactSupport()
    // reads the new one. With true the subject carries the article's title, with false it is
    // empty.
    EXPECT_EQ(contact.takeFirst().at(0).toString(), "Help: VPN won't connect");
    model.contactSupport(false);
    EXPECT_EQ(contact.takeFirst().at(0).toString(), "");
    model.contactFinished(false);
    model.contactFinished(true);
    QSignalSpy toasts(&model, &HelpArticleModel::toast);
    model.sayThanks();
    EXPECT_EQ(toasts.takeFirst().at(0).toString(), "Glad it helped.");
    EXPECT_EQ(visited, (std::vector<QString>{"/settings/support", "pop"}));

    // Refused links return false: a script address has the wrong scheme, and a relative path has
    // neither scheme nor host.
    EXPECT_FALSE(model.openLink(QStringLiteral("javascript:alert(1)")));
    EXPECT_FALSE(model.openLink(QStringLiteral("/docs/notes")));
    EXPECT_TRUE(model.openLink(QStringLiteral("https://status.example.com/vpn")));
    ASSERT_TRUE(waitUntil([&] { return !opened.empty(); }));
}

TEST_F(HelpScreensTest, ALongArticleIsParsedOffTheWindowsThread)
{
    std::string markdown;
    // Grows the text past 409,600 bytes, so that parsing takes long enough to be moved to another
    // thread.
    for (int i = 0; markdown.size() < 400 * 1024; ++i)
        markdown += "1. **Step " + std::to_string(i) + "** - do [this](https://example.com/" + std::to_string(i)
                    + ") and **that**\n\nA paragraph of text.\n\n";
    answer("/api/help/articles/long", 200,
           json{{"data", {{"slug", "long"}, {"title", "Long"}, {"body_md", markdown}}}}.dump());
    HelpArticleModel model(*container, navigation(), QStringLiteral("long"));
    // The article is there before its blocks: the window went on while they were made.
    bool arrivedBeforeItsBlocks = false;
    // The state between arrival and parsing is brief, and waitUntil() could miss it. The signal
    // handler sees it as it happens: the title is set, nothing is parsed, and the view still says
    // "loading".
    QObject::connect(&model, &HelpArticleModel::changed, [&] {
        if (model.title() == QStringLiteral("Long") && model.parseCount() == 0) {
            arrivedBeforeItsBlocks = true;
            EXPECT_EQ(model.view(), "loading");
        }
    });
    ASSERT_TRUE(waitUntil([&] { return model.view() == QStringLiteral("data"); }));
    EXPECT_TRUE(arrivedBeforeItsBlocks);
    // Checked first because a null thread would also differ from the current one and pass the next
    // line.
    ASSERT_TRUE(model.parsedOn());
    EXPECT_NE(model.parsedOn(), QThread::currentThread());
    EXPECT_EQ(model.parseCount(), 1);
    // Parses the same text again on this thread as the reference: moving the work must not change
    // the number of blocks.
    EXPECT_EQ(model.parsedBlocks().size(), parseHelpMarkdown(QString::fromStdString(markdown)).size());
    EXPECT_EQ(model.blockRows()->rowCount(), int(model.parsedBlocks().size()));
}

TEST_F(HelpScreensTest, AMissingArticleShowsTheErrorAndIsNotKept)
{
    {
        // The inner scope destroys this model before the second is made, so an error kept for it
        // would show there at once.
        HelpArticleModel model(*container, navigation(), QStringLiteral("no-such-guide"));
        ASSERT_TRUE(waitUntil([&] { return model.view() == QStringLiteral("error"); }));
        EXPECT_EQ(model.kicker(), "");
    }
    HelpArticleModel again(*container, navigation(), QStringLiteral("no-such-guide"));
    EXPECT_EQ(again.view(), "loading");
    ASSERT_TRUE(waitUntil([&] { return again.view() == QStringLiteral("error"); }));
    // One request for each model: the second asked again instead of reusing the failure.
    EXPECT_EQ(requestCount("/api/help/articles/"), 2);
}

// A failed article or list of sections says what went wrong and offers Retry, which loads
// it again: an answer the app could not read is not a lost connection.
TEST_F(HelpScreensTest, AFailedLoadSaysWhatHappenedAndOffersRetry)
{
    // 9 << 20 is 9,437,184 bytes, more than the client accepts. The malformed body stops in the
    // middle of an object, yet comes with status 200, so the fault lies in the content alone.
    const struct {
        const char *name;
        json fault;
        QString text;
    } cases[] = {
        {"too large", {{"mode", "big_body"}, {"bytes", 9 << 20}, {"contentType", "application/json"}},
         "The answer was too large to show. Try again later."},
        {"malformed", {{"mode", "status"}, {"status", 200}, {"body", R"({"data":{"slug")"}, {"contentType", "application/json"}},
         "The server sent an answer the app couldn't read. Try again later."},
        {"404", {{"mode", "status"}, {"status", 404}, {"body", R"({"error":"gone"})"}, {"contentType", "application/json"}},
         "We couldn't find that. It may have been removed."},
        {"401", {{"mode", "status"}, {"status", 401}, {"body", R"({"error":"no"})"}, {"contentType", "application/json"}},
         "You don't have access to this. Check your plan or account."},
        {"503", {{"mode", "status"}, {"status", 503}, {"body", "{}"}, {"contentType", "application/json"}},
         "Something went wrong on our side. Please try again later."},
        {"timeout", {{"mode", "delay_head"}, {"ms", 3000}}, "The server took too long to answer. Try again."},
    };
    for (const auto &c : cases) {
        for (const std::string path : {"/api/help/articles/vpn-wont-connect", "/api/help/categories"}) {
            const std::string name = std::string(c.name) + " on " + path;
            backend->clearFaults();
            // A copy, because the case is const and serves two paths, each written into its own
            // fault.
            json fault = c.fault;
            fault["path"] = path;
            // The fault stays for many requests, so a load that asks more than once still fails
            // until clearFaults().
            fault["times"] = 1000;
            ASSERT_GE(backend->addFault(fault), 0) << name;
            // A new container in each round keeps an earlier answer or error from leaking in. The
            // override gives the client 500 ms, which the 3000 ms delay of the timeout case
            // exceeds.
            container = makeContainer(std::nullopt, {ostrel::help::helpClientProvider.overrideWithValue(client(500ms))});
            if (path.find("articles") != std::string::npos) {
                HelpArticleModel model(*container, navigation(), QStringLiteral("vpn-wont-connect"));
                ASSERT_TRUE(waitUntil([&] { return model.view() == QStringLiteral("error"); })) << name;
                EXPECT_EQ(model.errorText(), c.text) << name;
                // The fault is lifted before the retry, which then gets the demo's real answer;
                // the model has to recover from its error without being rebuilt.
                backend->clearFaults();
                model.retry();
                EXPECT_TRUE(waitUntil([&] { return model.view() == QStringLiteral("data"); })) << name;
            } else {
                auto model = screen();
                ASSERT_TRUE(waitUntil([&] { return model->sectionsView() == QStringLiteral("error"); })) << name;
                EXPECT_EQ(model->sectionsError(), c.text) << name;
                backend->clearFaults();
                model->retrySections();
                EXPECT_TRUE(waitUntil([&] { return model->sectionsView() == QStringLiteral("data"); })) << name;
            }
        }
    }
}

// The lines of spans as the page's rich text lays them out at `width`.
int linesAt(const HelpSpans &spans, const QFont &font, qreal width)
{
    QTextDocument document;
    document.setDefaultFont(font);
    // QTextDocument has a margin by default, which would narrow the text and add lines the page
    // does not have.
    document.setDocumentMargin(0);
    document.setUseDesignMetrics(true);
    document.setHtml(helpSpansRichText(spans, QColor(Qt::black), QColor(Qt::blue)));
    document.setTextWidth(width);
    document.size();  // lays the whole document out
    int lines = 0;
    // Hard breaks may split the text into several blocks, so the lines of all of them are added
    // up.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        lines += block.layout()->lineCount();
    return lines;
}

// A long paragraph is drawn in pieces of whole lines: cut a little narrower than the page, as
// the article does, each piece as the page lays it out has the lines it was cut to have, so
// that stacked they read as one text, and nothing is lost or added.
TEST(HelpBlockPieces, APieceEndsWhereALineEnds)
{
    QFont font;
    font.setPixelSize(14);
    const qreal width = 368;
    // One span of at least 60,000 characters without a hard break: here the cuts must fall inside
    // a span.
    HelpSpans words{{QString(), false, std::nullopt}};
    while (words[0].text.size() < 60000)
        words[0].text += QStringLiteral("when the tunnel drops check the network first and then the status page ");
    HelpSpans marks;
    // 1500 rounds of five spans, with a hard break in every fiftieth round, 30 in all. Cuts can
    // land inside bold or link spans, which must go on in the next piece with their marks.
    for (int i = 0; i < 1500; ++i) {
        marks.push_back({QStringLiteral("when the "), false, std::nullopt});
        marks.push_back({QStringLiteral("tunnel drops"), true, std::nullopt});
        marks.push_back({QStringLiteral(" check the "), false, std::nullopt});
        marks.push_back({QStringLiteral("status page"), false, QUrl(QStringLiteral("https://status.example.com/vpn"))});
        marks.push_back({i % 50 == 0 ? QStringLiteral(" first.\nThen ") : QStringLiteral(" first and "), false, std::nullopt});
    }
    for (const HelpSpans &spans : {words, marks}) {
        // Cut at 366 pixels and laid out at 368: the two spare pixels keep a line that just fitted
        // from wrapping when the rich text is measured slightly differently.
        const QList<HelpSpans> pieces = helpBlockPieces(spans, font, width - 2);
        ASSERT_GT(pieces.size(), 10);
        QString joined;
        QString expected;
        for (const HelpSpan &span : spans)
            expected += span.text;
        qsizetype bold = 0;
        qsizetype linked = 0;
        for (const HelpSpans &piece : pieces) {
            QString text;
            for (const HelpSpan &span : piece) {
                text += span.text;
                bold += span.bold ? span.text.size() : 0;
                linked += span.link ? span.text.size() : 0;
            }
            // A piece joins its lines with line breaks, so two breaks mean three lines. One more
            // laid-out line would mean that the page wraps where the cutter did not.
            const int breaks = int(text.count(QLatin1Char('\n')));
            // Laid out on its own, a piece has the lines it was cut to have, none more.
            EXPECT_EQ(linesAt(piece, font, width), breaks + 1);
            EXPECT_LE(breaks + 1, kHelpPieceLines);
            // The blank or break at a cut is dropped; left in, a trailing break would add an empty
            // line between stacked pieces.
            EXPECT_FALSE(text.endsWith(QLatin1Char(' ')) || text.endsWith(QLatin1Char('\n')));
            // Puts one space back for the blank dropped at the cut, or the last and first words of
            // two pieces would run together.
            joined += (joined.isEmpty() ? QString() : QStringLiteral(" ")) + text;
        }
        // Breaks become spaces and runs of blanks shrink to one on both sides, so the comparison
        // looks at the words and their order, not at where the lines end.
        EXPECT_EQ(joined.replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified(),
                  QString(expected).replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified());
        qsizetype boldBefore = 0;
        qsizetype linkedBefore = 0;
        for (const HelpSpan &span : spans) {
            boldBefore += span.bold ? span.text.size() : 0;
            linkedBefore += span.link ? span.text.size() : 0;
        }
        // Only the spaces at the ends of lines go; no bold or link text is lost.
        EXPECT_GE(bold, boldBefore - qsizetype(pieces.size()) * kHelpPieceLines);
        EXPECT_GE(linked, linkedBefore - qsizetype(pieces.size()) * kHelpPieceLines);
    }
    // A short text, or no width yet, stays one piece as it is.
    EXPECT_EQ(helpBlockPieces({{QStringLiteral("short"), false, std::nullopt}}, font, width).size(), 1);
    // Without a width there are no lines to cut by, so even this long text comes back whole.
    EXPECT_EQ(helpBlockPieces(words, font, 0), QList<HelpSpans>{words});
}

TEST(HelpRichText, OutsideTextIsEscapedAndLinksAreAnchors)
{
    // Markup in plain text, markup in bold text and a quote inside an address: the three places
    // where outside text could break out of the generated HTML. In the address the quote becomes
    // %22, so it cannot close the href attribute.
    const HelpSpans spans{{QStringLiteral("<img src=x> & \"q\""), false, std::nullopt},
                          {QStringLiteral("bold<b>"), true, std::nullopt},
                          {QStringLiteral("link"), false, QUrl(QStringLiteral("https://e.com/a?b=\"c\""))}};
    const QString html = helpSpansRichText(spans, QColor(Qt::red), QColor(Qt::green));
    EXPECT_FALSE(html.contains(QStringLiteral("<img")));
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;img src=x&gt; &amp; &quot;q&quot;")));
    EXPECT_TRUE(html.contains(QStringLiteral("bold&lt;b&gt;</span>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<a href=\"https://e.com/a?b=%22c%22\" style=\"color:#00ff00; text-decoration:underline\">link</a>")));
    // Padding reaches two digits and cuts nothing: 9 becomes "09", while 100 keeps its three.
    EXPECT_EQ(helpStepNumber(9), "09");
    EXPECT_EQ(helpStepNumber(10), "10");
    EXPECT_EQ(helpStepNumber(100), "100");
}

}  // namespace
