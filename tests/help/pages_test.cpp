/*
 * Shows the help pages as real QML in an offscreen harness and drives them through their view
 * models and simulated keys. The first test's SetUp builds one container and the screen objects,
 * and later tests reuse them, so account and provider state carry over from test to test. A test
 * waits for the model to reach a state, then usually for a frame, before it looks up items by
 * name. Each ends by requiring that its harnesses collected no QML warnings.
 */
#include "help_test_support.h"
#include "qml_harness.h"

#include "features/help/presentation/help_screens.h"
#include "features/support/presentation/support_screens.h"

#include <QQuickItem>
#include <QSignalSpy>

using namespace ostrel::help;
using namespace ostrel::help::test;
namespace support = ostrel::support;

namespace {

// The help pages built offscreen against the test back end: every state loads without a single
// QML warning; screenshots land in screens/ of the working directory.
class HelpPagesTest : public HelpBackendTest {
public:
    // The order matters: the engine goes first because its QML uses the registered screen objects,
    // then the screens, which were built on a reference to the container, then the container, and
    // last the back end it talks to.
    static void TearDownTestSuite()
    {
        QmlHarness::shutdownEngine();
        helpScreens.reset();
        supportScreens.reset();
        shared.reset();
        HelpBackendTest::TearDownTestSuite();
    }

protected:
    void SetUp() override
    {
        HelpBackendTest::SetUp();
        // Without this check a failed back end would still lead to building a container on it.
        if (HasFatalFailure())
            return;
        // The singletons serve one engine for the run, so they keep one container.
        if (!shared) {
            // The account is named after whichever test runs first, and the later ones are signed
            // in as that same user.
            shared = makeContainer(freshBundle());
            // Navigation is only written down: a push or go adds its location to visited(), a pop
            // adds "pop". canPop answers false and the path is fixed, so the pages behave as if
            // opened directly.
            const core::PageNavigation navigation{
                .push = [](const QString &location) { visited().push_back(location); },
                .pop = [] { visited().push_back(QStringLiteral("pop")); },
                .canPop = [] { return false; },
                .go = [](const QString &location) { visited().push_back(location); },
                .currentPath = [] { return QStringLiteral("/settings/help"); },
            };
            // The registration calls below take raw pointers, so the static members must own both
            // objects until the engine is shut down.
            supportScreens = std::make_unique<support::SupportScreens>(*shared, navigation, lifecycle());
            support::registerSupportQmlTypes(supportScreens.get());
            helpScreens = std::make_unique<HelpScreens>(*shared, navigation);
            registerHelpQmlTypes(helpScreens.get());
        }
        // The list is static and would otherwise still hold the locations of the test before.
        visited().clear();
    }

    // A function's static, made on first use and kept to the end of the process, so it outlives
    // the screens that were given a reference to it.
    static platform::AppLifecycle &lifecycle()
    {
        static platform::AppLifecycle states;
        return states;
    }
    // Static because the navigation lambdas capture nothing and outlive the test object whose
    // SetUp made them.
    static std::vector<QString> &visited()
    {
        static std::vector<QString> locations;
        return locations;
    }
    // The help centre with its guides in.
    static QQuickItem *openHelp(QmlHarness &harness)
    {
        QQuickItem *page = harness.showPage(helpScreenUrl(), {}, QSize(400, 900));
        EXPECT_TRUE(page) << harness.warnings().join('\n').toStdString();
        // The null result stands for a missing model or for sections that did not load in time;
        // callers assert on it, as a helper cannot end their test.
        auto *vm = pageModel<HelpScreenModel>(page);
        if (!vm || !waitUntil([&] { return vm->sectionsView() == QStringLiteral("data"); }))
            return nullptr;
        return page;
    }
    static void screenshot(QmlHarness &harness, const QString &name) { EXPECT_TRUE(harness.saveScreenshot(QStringLiteral("help_") + name)); }

    static inline std::unique_ptr<core::ProviderContainer> shared;
    static inline std::unique_ptr<HelpScreens> helpScreens;
    static inline std::unique_ptr<support::SupportScreens> supportScreens;
};

TEST_F(HelpPagesTest, TheHelpScreenWithSectionsSearchAndLicences)
{
    QmlHarness harness;
    QQuickItem *page = openHelp(harness);
    ASSERT_TRUE(page);
    auto *vm = pageModel<HelpScreenModel>(page);
    // The sections being in does not mean the legal rows are: the first row's subtitle is filled
    // on its own, so it has a wait of its own.
    ASSERT_TRUE(waitUntil([&] { return !vm->legalRows()[0].toMap().value("subtitle").toString().isEmpty(); }));
    harness.waitForFrame();
    EXPECT_TRUE(findNamedItem(page, QStringLiteral("help-article-vpn-wont-connect")));
    // Absence proves something only now that the guides are loaded; before that, no article would
    // be found at all.
    EXPECT_FALSE(findNamedItem(page, QStringLiteral("help-article-labs-preview")));
    screenshot(harness, QStringLiteral("guides"));

    vm->setSearch(QStringLiteral("roaming"));
    ASSERT_TRUE(waitUntil([&] { return vm->resultsView() == QStringLiteral("data"); }, 5000));
    harness.waitForFrame();
    EXPECT_TRUE(findNamedItem(page, QStringLiteral("help-results"))->isVisible());
    screenshot(harness, QStringLiteral("search"));
    vm->setSearch(QStringLiteral("zzzz"));
    ASSERT_TRUE(waitUntil([&] { return vm->resultsView() == QStringLiteral("empty"); }, 5000));
    harness.waitForFrame();
    EXPECT_TRUE(findNamedItem(page, QStringLiteral("help-no-results"))->isVisible());
    // Ends the search before the licences are opened, and leaves none set for the tests that share
    // the container.
    vm->setSearch(QString());

    // The row is picked by its index, so a change in the order of the legal rows has to be
    // followed here.
    vm->openLegal(5);
    harness.waitForFrame();
    EXPECT_TRUE(findNamedItem(page, QStringLiteral("help-licenses")));
    screenshot(harness, QStringLiteral("licenses"));
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

// The search typed key by key: the results of the first keys replace the guides, a refresh
// lands mid-word, and the field keeps the keyboard and the whole word.
TEST_F(HelpPagesTest, TheSearchKeepsTheKeyboardWhileTheListChanges)
{
    QmlHarness harness;
    QQuickItem *page = openHelp(harness);
    ASSERT_TRUE(page);
    auto *vm = pageModel<HelpScreenModel>(page);
    harness.waitForFrame();
    // Made before the first key, so the refresh started inside the callback cannot finish unseen.
    QSignalSpy refreshed(vm, &HelpScreenModel::refreshFinished);
    const QStringList lost = typeWord(*harness.window(), findNamedItem(page, QStringLiteral("help-search")),
                                      QStringLiteral("roaming"), [&](int i) {
                                          // The index counts from 0: after r, o and a it is 2, and
                                          // the rest, "ming", is typed into a page whose list has
                                          // changed twice.
                                          if (i != 2)
                                              return;
                                          // The results of "roa" in, then a refresh.
                                          EXPECT_TRUE(waitUntil([&] { return vm->resultsView() == QStringLiteral("data"); }, 5000));
                                          harness.waitForFrame();
                                          vm->refresh();
                                          EXPECT_TRUE(waitUntil([&] { return !refreshed.isEmpty(); }, 5000));
                                      });
    EXPECT_TRUE(lost.isEmpty()) << lost.join('\n').toStdString();
    EXPECT_EQ(findNamedItem(page, QStringLiteral("help-search"))->property("text").toString(), QStringLiteral("roaming"));
    // The field and the model are compared separately, since a rebuilt field could show the word
    // while the model holds only part of it, or the reverse.
    EXPECT_EQ(vm->search(), QStringLiteral("roaming"));
    ASSERT_TRUE(waitUntil([&] { return vm->resultsView() == QStringLiteral("data"); }, 5000));
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
    vm->setSearch(QString());
}

TEST_F(HelpPagesTest, AnArticleRenderedFromItsMarkdown)
{
    QmlHarness harness;
    QQuickItem *page =
        harness.showPage(helpArticleScreenUrl(), {{QStringLiteral("slug"), QStringLiteral("vpn-wont-connect")}}, QSize(400, 1100));
    ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
    auto *vm = pageModel<HelpArticleModel>(page);
    ASSERT_TRUE(vm);
    ASSERT_TRUE(waitUntil([&] { return vm->view() == QStringLiteral("data"); }));
    harness.waitForFrame();
    EXPECT_EQ(findNamedItem(page, QStringLiteral("help-article-title"))->property("text").toString(), "VPN won't connect");
    screenshot(harness, QStringLiteral("article"));

    // A second and a third harness give each article its own window and warning list, while the
    // first page stays open for the contact step.
    QmlHarness steps;
    QQuickItem *esim =
        steps.showPage(helpArticleScreenUrl(), {{QStringLiteral("slug"), QStringLiteral("esim-no-service")}}, QSize(400, 800));
    ASSERT_TRUE(esim);
    ASSERT_TRUE(waitUntil([&] { return pageModel<HelpArticleModel>(esim)->view() == QStringLiteral("data"); }));
    screenshot(steps, QStringLiteral("article_steps"));

    QmlHarness missing;
    QQuickItem *none =
        missing.showPage(helpArticleScreenUrl(), {{QStringLiteral("slug"), QStringLiteral("no-such-guide")}}, QSize(400, 500));
    ASSERT_TRUE(none);
    // An unknown slug has to end in the error state, and the check at the end requires that it
    // does so without a QML warning.
    ASSERT_TRUE(waitUntil([&] { return pageModel<HelpArticleModel>(none)->view() == QStringLiteral("error"); }));
    missing.waitForFrame();
    EXPECT_TRUE(findNamedItem(none, QStringLiteral("help-article-error"))->isVisible());

    // Contact support opens the new-ticket sheet with the subject filled in.
    vm->contactSupport(true);
    // Searched from the window's root and not from the page, so the sheet is found wherever in the
    // window it is attached.
    ASSERT_TRUE(waitUntil([&] { return findNamedItem(harness.window()->contentItem(), QStringLiteral("new-ticket-sheet")); }));
    harness.waitForFrame();
    screenshot(harness, QStringLiteral("article_contact"));

    // Checked last, so that the first harness's list covers the contact sheet as well as the
    // article.
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
    EXPECT_TRUE(steps.warnings().isEmpty()) << steps.warnings().join('\n').toStdString();
    EXPECT_TRUE(missing.warnings().isEmpty()) << missing.warnings().join('\n').toStdString();
}

}  // namespace
