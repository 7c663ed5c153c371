/*
 * Opens the support screens in real QML windows, drives them through their models or with
 * simulated keys and clicks, and checks the items that result. The tests share one container, one
 * SupportScreens and one signed-in account, built by the first SetUp that succeeds, so tickets and
 * drafts made in one test are still there for the next. Pages load asynchronously, which is why a
 * test waits for the model to report its data before it looks up items. A harness's QML warnings
 * are checked at the end of a test, to cover all that happened before.
 */
#include "help_test_support.h"
#include "qml_harness.h"

using namespace ostrel::help::test;
#include "features/support/application/support_providers.h"
#include "features/support/presentation/support_screens.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <functional>

using namespace ostrel::support;

namespace {

// The support pages and the reply banner built offscreen against the test back end, without a
// single QML warning; screenshots land in screens/ of the working directory.
class SupportPagesTest : public HelpBackendTest {
public:
    // Takes the shared objects down with the dependents first: the engine that shows the pages,
    // then the screens, which were built on a reference to the container, then the container, and
    // after it the directory it writes to. The base suite goes last. Changing this order would
    // leave something alive whose support is already gone.
    static void TearDownTestSuite()
    {
        QmlHarness::shutdownEngine();
        screens.reset();
        shared.reset();
        sharedPrefsDir.reset();
        HelpBackendTest::TearDownTestSuite();
    }

protected:
    void SetUp() override
    {
        // An ASSERT that fails inside the base SetUp returns from that function alone, so the
        // check after it keeps this one from building on a half-made fixture.
        HelpBackendTest::SetUp();
        if (HasFatalFailure())
            return;
        // gtest makes a new fixture object for each test, so what must outlive a test is held in
        // statics and built once. The account in the bundle belongs to that first build too, and
        // later tests keep using it.
        if (!shared) {
            bundle = freshBundle();
            shared = makeContainer(bundle);
            sharedPrefsDir = prefsDir;  // the container writes there after this test
            // Navigation does nothing here: push and go are swallowed, there is never a page to
            // pop, and the current path stays /home, so a page under test stays where it is.
            screens = std::make_unique<SupportScreens>(
                *shared,
                core::PageNavigation{.push = [](const QString &) {},
                                     .pop = [] {},
                                     .canPop = [] { return false; },
                                     .go = [](const QString &) {},
                                     .currentPath = [] { return QStringLiteral("/home"); }},
                lifecycle());
            // Hands over a bare pointer while the static keeps ownership, so the screens have to
            // stay alive for as long as the engine can show pages.
            registerSupportQmlTypes(screens.get());
        }
    }
    static platform::AppLifecycle &lifecycle()
    {
        // A local static is destroyed at program exit, after the suite's teardown, so the
        // reference given to the screens stays valid throughout.
        static platform::AppLifecycle states;
        return states;
    }
    static void screenshot(QmlHarness &harness, const QString &name) { EXPECT_TRUE(harness.saveScreenshot(QStringLiteral("support_") + name)); }

    static inline std::unique_ptr<core::ProviderContainer> shared;
    static inline std::unique_ptr<SupportScreens> screens;
    static inline std::shared_ptr<QTemporaryDir> sharedPrefsDir;
    static inline api::MobileAuthBundle bundle;
};

TEST_F(SupportPagesTest, TheTicketsAndTheNewTicketSheet)
{
    QmlHarness harness;
    QQuickItem *page = harness.showPage(supportScreenUrl(), {}, QSize(400, 760));
    ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
    auto *vm = pageModel<SupportScreenModel>(page);
    ASSERT_TRUE(vm);
    // The model exists before its rows do; looking up a ticket row earlier would race with the
    // load.
    ASSERT_TRUE(waitUntil([&] { return vm->rows()->rowCount() > 0; }));
    harness.waitForFrame();
    EXPECT_TRUE(findNamedItem(page, QStringLiteral("ticket-row-1202")));
    EXPECT_TRUE(findNamedItem(page, QStringLiteral("ticket-new-reply"))->isVisible());
    screenshot(harness, QStringLiteral("tickets"));

    screens->openNewTicketSheet(page, QStringLiteral("Help: eSIM shows no service"));
    // The search starts at the window's content item rather than at the page, so it finds the
    // sheet wherever in the window it is parented.
    ASSERT_TRUE(waitUntil([&] { return findNamedItem(harness.window()->contentItem(), QStringLiteral("new-ticket-sheet")); }));
    // Finding the sheet shows that it exists, not that it has come to rest, and the screenshot
    // needs it in place.
    QTest::qWait(400);
    screenshot(harness, QStringLiteral("new_ticket"));
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

TEST_F(SupportPagesTest, AConversationAndAClosedTicket)
{
    QmlHarness harness;
    QQuickItem *page = harness.showPage(ticketDetailScreenUrl(), {{QStringLiteral("id"), 1202}}, QSize(400, 760));
    ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
    auto *vm = pageModel<TicketDetailModel>(page);
    ASSERT_TRUE(vm);
    ASSERT_TRUE(waitUntil([&] { return vm->hasTicket(); }));
    // Set through the model, without key events. The container is shared, so this text can still
    // be the draft of ticket 1202 in a later test.
    vm->setReply(QStringLiteral("Roaming was off, it works now."));
    harness.waitForFrame();
    EXPECT_TRUE(findNamedItem(page, QStringLiteral("ticket-reply-input"))->isVisible());
    screenshot(harness, QStringLiteral("conversation"));

    // A second harness gives the closed ticket its own window and its own warning list while the
    // first page stays open.
    QmlHarness closed;
    QQuickItem *done = closed.showPage(ticketDetailScreenUrl(), {{QStringLiteral("id"), 1187}}, QSize(400, 640));
    ASSERT_TRUE(done);
    ASSERT_TRUE(waitUntil([&] { return pageModel<TicketDetailModel>(done)->hasTicket(); }));
    closed.waitForFrame();
    EXPECT_TRUE(findNamedItem(done, QStringLiteral("ticket-closed-note"))->isVisible());
    screenshot(closed, QStringLiteral("closed"));
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
    EXPECT_TRUE(closed.warnings().isEmpty()) << closed.warnings().join('\n').toStdString();
}

// How many items named with the prefix the page has built, after the rows a view let go are
// deleted.
int builtNamed(QQuickItem *item, const QString &prefix)
{
    // Deferred deletions normally wait for the event loop. Flushing them here keeps rows that a
    // view has already dropped out of the count.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    int count = item->objectName().startsWith(prefix) ? 1 : 0;
    // Walks the visual tree, not the QObject one, because a view's rows are tied to it as visual
    // children. A page with 12 matching rows and no other match gives 12.
    for (QQuickItem *child : item->childItems())
        count += builtNamed(child, prefix);
    return count;
}

TEST_F(SupportPagesTest, LongListsBuildOnlyTheRowsOnScreen)
{
    const auto client = shared->read(app::ticketsClientProvider);
    // Overwritten on each pass, so it ends as the id of the last ticket created, the one that gets
    // the long conversation.
    qint64 longest = 0;
    for (int i = 0; i < 60; ++i)
        longest = waitOrThrow(client->create(bundle.tokens.accessToken, QStringLiteral("The app stops after an update."),
                                             QStringLiteral("Ticket %1").arg(i)))
                      .id;
    for (int i = 0; i < 40; ++i)
        waitOrThrow(client->reply(bundle.tokens.accessToken, longest, QStringLiteral("Still the same, try %1.").arg(i)));
    // The tickets were created straight through the client, behind the provider's back. Without
    // this the page could show a list cached by an earlier test.
    shared->invalidate(ticketsListProvider);

    QmlHarness harness;
    QQuickItem *page = harness.showPage(supportScreenUrl(), {}, QSize(400, 760));
    ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
    auto *vm = pageModel<SupportScreenModel>(page);
    // The account starts with two tickets, so 60 more make 62. The space after the number keeps a
    // count such as 620 from matching.
    ASSERT_TRUE(waitUntil([&] { return vm->countLine().startsWith(QStringLiteral("62 ")); })) << vm->countLine().toStdString();
    harness.waitForFrame();
    // A page 760 high shows about a dozen rows; the rest wait until they scroll in.
    EXPECT_GT(builtNamed(page, QStringLiteral("ticket-row-")), 5);
    // The lower bound catches a page that built nothing; this one, well under 62, catches a view
    // that builds its whole list at once.
    EXPECT_LT(builtNamed(page, QStringLiteral("ticket-row-")), 30);

    QmlHarness viewing;
    QQuickItem *ticket = viewing.showPage(ticketDetailScreenUrl(), {{QStringLiteral("id"), longest}}, QSize(400, 760));
    ASSERT_TRUE(ticket) << viewing.warnings().join('\n').toStdString();
    ASSERT_TRUE(waitUntil([&] { return pageModel<TicketDetailModel>(ticket)->hasTicket(); }));
    viewing.waitForFrame();
    EXPECT_GT(builtNamed(ticket, QStringLiteral("ticket-message-")), 3);
    // The 40 replies alone exceed this bound, so a conversation that built all its messages would
    // fail.
    EXPECT_LT(builtNamed(ticket, QStringLiteral("ticket-message-")), 25);
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
    EXPECT_TRUE(viewing.warnings().isEmpty()) << viewing.warnings().join('\n').toStdString();
}

// What is typed into a new ticket or a reply waits for the user across a close by Escape or a
// tap outside and a reopening, for the run; a sent ticket leaves no draft behind.
TEST_F(SupportPagesTest, ADraftOfANewTicketOrAReplyIsKeptAcrossACloseAndReopen)
{
    QmlHarness harness;
    QQuickItem *page = harness.showPage(supportScreenUrl(), {}, QSize(400, 760));
    ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
    QQuickWindow *window = harness.window();
    // Items get active focus, and with it the typed keys, only in an active window.
    window->requestActivate();
    // Returns null on a timeout instead of asserting, since gtest's ASSERT macros work only in
    // functions that return void. The caller asserts on the result.
    const auto openSheet = [&]() -> QQuickItem * {
        screens->openNewTicketSheet(page, QString());
        QQuickItem *sheet = nullptr;
        if (!waitUntil([&] { return (sheet = findNamedItem(window->contentItem(), QStringLiteral("new-ticket-sheet"))) != nullptr; }))
            return nullptr;
        QTest::qWait(400);  // it slides up
        return sheet;
    };
    // The named item is a wrapper; its "field" property holds the inner editor that takes focus
    // and keys.
    const auto fieldOf = [](QQuickItem *sheet, const char *name) {
        return findNamedItem(sheet, QString::fromLatin1(name))->property("field").value<QQuickItem *>();
    };
    QQuickItem *sheet = openSheet();
    ASSERT_TRUE(sheet);
    fieldOf(sheet, "support.subject")->forceActiveFocus();
    typeText(window, QStringLiteral("Roaming"));
    fieldOf(sheet, "support.message")->forceActiveFocus();
    QStringList lines;
    for (int line = 1; line <= 7; ++line) {
        if (line > 1)
            QTest::keyClick(window, Qt::Key_Return);
        typeText(window, QStringLiteral("line %1").arg(line));
        lines.append(QStringLiteral("line %1").arg(line));
    }
    const QString message = lines.join(QLatin1Char('\n'));
    const std::pair<const char *, std::function<void()>> closes[] = {
        {"escape", [&] { QTest::keyClick(window, Qt::Key_Escape); }},
        {"tap outside", [&] { QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(200, 5)); }},
    };
    for (const auto &[how, close] : closes) {
        SCOPED_TRACE(how);
        close();
        // The old sheet has to be gone before reopening, or openSheet could find it again and the
        // draft check would prove nothing.
        ASSERT_TRUE(waitUntil([&] { return !findNamedItem(window->contentItem(), QStringLiteral("new-ticket-sheet")); }));
        sheet = openSheet();
        ASSERT_TRUE(sheet);
        // The sheet is reopened with an empty string and nothing is retyped between the two
        // rounds, so the text can only come from the kept draft.
        EXPECT_EQ(fieldOf(sheet, "support.subject")->property("text").toString(), QStringLiteral("Roaming"));
        EXPECT_EQ(fieldOf(sheet, "support.message")->property("text").toString(), message);
    }

    // A reply typed on a ticket's page is there again when the page opens again.
    {
        // The inner scope destroys this harness, and its page with it, before the ticket is opened
        // again below.
        QmlHarness viewing;
        QQuickItem *ticket = viewing.showPage(ticketDetailScreenUrl(), {{QStringLiteral("id"), 1202}}, QSize(400, 760));
        ASSERT_TRUE(ticket);
        ASSERT_TRUE(waitUntil([&] { return pageModel<TicketDetailModel>(ticket)->hasTicket(); }));
        viewing.window()->requestActivate();
        findNamedItem(ticket, QStringLiteral("ticket-reply-input"))->property("field").value<QQuickItem *>()->forceActiveFocus();
        QTest::keyClick(viewing.window(), Qt::Key_A, Qt::ControlModifier);  // over what an earlier visit left
        typeText(viewing.window(), QStringLiteral("Still no service"));
    }
    QmlHarness again;
    QQuickItem *ticket = again.showPage(ticketDetailScreenUrl(), {{QStringLiteral("id"), 1202}}, QSize(400, 760));
    ASSERT_TRUE(ticket);
    again.waitForFrame();
    EXPECT_EQ(findNamedItem(ticket, QStringLiteral("ticket-reply-input"))->property("text").toString(), QStringLiteral("Still no service"));
    // Another ticket has its own.
    QmlHarness other;
    QQuickItem *closedTicket = other.showPage(ticketDetailScreenUrl(), {{QStringLiteral("id"), 1187}}, QSize(400, 760));
    ASSERT_TRUE(closedTicket);
    // An empty reply here shows that drafts are kept per ticket: 1202 holds one at this moment and
    // 1187 does not see it.
    EXPECT_EQ(pageModel<TicketDetailModel>(closedTicket)->reply(), QString());
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

// Tab and Shift+Tab leave a field of several lines as they leave any other: the new ticket's
// message and the reply take no tab character, and the reply's Send is the next stop.
TEST_F(SupportPagesTest, TabLeavesTheMessageAndTheReplyAndShiftTabComesBack)
{
    QmlHarness harness;
    QQuickItem *page = harness.showPage(supportScreenUrl(), {}, QSize(400, 760));
    ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
    QQuickWindow *window = harness.window();
    window->requestActivate();
    screens->openNewTicketSheet(page, QString());
    QQuickItem *sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = findNamedItem(window->contentItem(), QStringLiteral("new-ticket-sheet"))) != nullptr; }));
    QmlHarness viewing;
    QQuickItem *ticket = viewing.showPage(ticketDetailScreenUrl(), {{QStringLiteral("id"), 1202}}, QSize(400, 760));
    ASSERT_TRUE(ticket);
    ASSERT_TRUE(waitUntil([&] { return pageModel<TicketDetailModel>(ticket)->hasTicket(); }));
    QQuickItem *reply = findNamedItem(ticket, QStringLiteral("ticket-reply-input"));
    // The two fields live in different windows, so each row carries the window its keys must go
    // to.
    const struct {
        const char *name;
        QQuickWindow *window;
        QQuickItem *input;
        QQuickItem *next;  // the stop Tab must reach; any other than the field when null
    } fields[] = {
        {"new ticket's message", window, findNamedItem(sheet, QStringLiteral("support.message")), nullptr},
        {"reply", viewing.window(), reply, findNamedItem(ticket, QStringLiteral("ticket-reply-send"))},
    };
    for (const auto &field : fields) {
        SCOPED_TRACE(field.name);
        ASSERT_TRUE(field.input);
        auto *editor = field.input->property("field").value<QQuickItem *>();
        ASSERT_TRUE(editor);
        // Both windows are open, and the one shown last may be the active one.
        field.window->requestActivate();
        editor->forceActiveFocus();
        // Selects whatever draft an earlier test left, so that typing replaces it and the text
        // comparisons below stay exact.
        QTest::keyClick(field.window, Qt::Key_A, Qt::ControlModifier);
        typeText(field.window, QStringLiteral("No signal"));
        QTest::keyClick(field.window, Qt::Key_Tab);
        EXPECT_FALSE(editor->hasActiveFocus());
        if (field.next) {
            EXPECT_TRUE(field.next->hasActiveFocus()) << field.window->activeFocusItem();
        }
        // Had the editor taken the key as input, the text would now end in a tab character.
        EXPECT_EQ(field.input->property("text").toString(), QStringLiteral("No signal"));
        // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, so the test sends it in
        // that form.
        QTest::keyClick(field.window, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_TRUE(editor->hasActiveFocus()) << field.window->activeFocusItem();
        EXPECT_EQ(field.input->property("text").toString(), QStringLiteral("No signal"));
    }
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
    EXPECT_TRUE(viewing.warnings().isEmpty()) << viewing.warnings().join('\n').toStdString();
}

TEST_F(SupportPagesTest, TheReplyBanner)
{
    QmlHarness harness;
    QQuickItem *layer = harness.showPage(supportUnreadWatcherUrl(), {}, QSize(400, 200));
    ASSERT_TRUE(layer) << harness.warnings().join('\n').toStdString();
    auto *watcher = pageModel<SupportUnreadWatcherModel>(layer);
    ASSERT_TRUE(watcher);
    // Makes the reply through the back end's control route, for the account with this email, so it
    // reaches the app from outside as a real answer would.
    const auto reply = backend->call("POST", QStringLiteral("/__control/tickets/reply"),
                                     QByteArray::fromStdString(json{{"email", bundle.email.toStdString()}}.dump()),
                                     {{"Content-Type", "application/json"}});
    ASSERT_EQ(reply.status, 201) << reply.body.toStdString();
    // Asks for the unread state now, so the test does not depend on when the app would next look
    // by itself.
    shared->notifier(ticketsUnreadProvider)->refresh();
    ASSERT_TRUE(waitUntil([&] { return watcher->bannerShown(); }));
    // bannerShown tells the model's state; the pause gives the item time to appear before its
    // visibility and the screenshot are taken.
    QTest::qWait(300);
    EXPECT_TRUE(findNamedItem(layer, QStringLiteral("support-reply-banner"))->isVisible());
    screenshot(harness, QStringLiteral("banner"));
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

}  // namespace
