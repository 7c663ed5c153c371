/*
 * Drives the mail pages as a user would and checks both the view models and the items drawn, which
 * are found by object name. The tests of the fixture share one QML engine, container, account and
 * log, so typed drafts, changed counts and renamed state carry over from one test to the next. A
 * test usually opens a page in a harness, waits for the model to reach a state, waits for a frame
 * so that the items catch up, and then reads them. The compose tests that need an exact alias list
 * use a container of their own with the providers overridden. Tests that reach their end check
 * that QML gave no warnings.
 */
#include "mail_test_support.h"
#include "qml_harness.h"

#include "features/mail/presentation/mail_screens.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QQmlNetworkAccessManagerFactory>
#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QTest>

#include <atomic>

using namespace ostrel::mail;
using namespace ostrel::mail::test;

namespace {

// Every request the QML engine would send; mail bodies must cause none.
std::atomic<int> g_engineRequests{0};

// Counts what goes through the QML engine's own network access. The mail client's calls go through
// its HttpClient and do not show up here.
class CountingAccessManager final : public QNetworkAccessManager {
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *data) override
    {
        // The get, post and other calls of QNetworkAccessManager all end in createRequest, so one
        // count here covers them. The request is still sent on as usual.
        ++g_engineRequests;
        return QNetworkAccessManager::createRequest(op, request, data);
    }
};

class CountingFactory final : public QQmlNetworkAccessManagerFactory {
public:
    // The QML engine may call this from more than one thread, which is why the factory holds no
    // state and the counter is atomic. The manager belongs to the parent passed in.
    QNetworkAccessManager *create(QObject *parent) override { return new CountingAccessManager(parent); }
};

// The mail pages built offscreen against the test back end, on one account for the suite:
// every state renders without a QML warning; screenshots land in screens/.
class MailPagesTest : public MailBackendTest {
public:
    static void TearDownTestSuite()
    {
        // The order follows who uses whom: the engine's pages use `screens`, `screens` was built
        // on a reference to the container, and the container's clients talk to the back end that
        // the base class takes down last.
        QmlHarness::shutdownEngine();
        screens.reset();
        shared.reset();
        MailBackendTest::TearDownTestSuite();
    }

protected:
    void SetUp() override
    {
        MailBackendTest::SetUp();
        if (HasFatalFailure())
            return;
        // The singleton serves one engine for the run, so it keeps one container.
        if (!shared) {
            // The engine does not take ownership of the factory, so it is static and outlives this
            // SetUp. It is set before the first page loads, so that no request is made by an
            // uncounted manager.
            static CountingFactory factory;
            QmlHarness::engine().setNetworkAccessManagerFactory(&factory);
            // Kept for the suite because later tests need the account's email to change its
            // overview.
            bundle = freshBundle();
            shared = makeContainer(bundle);
            // `session` is a member of this test's fixture object and goes away with it; the
            // static copy lasts as long as the shared container.
            keptSession = session;
            screens = std::make_unique<MailScreens>(*shared, recordingPlatform(log));
            registerMailQmlTypes(screens.get());
        }
        // Set for each test, as the fixture object is new each time. The shared container keeps
        // the client from the first SetUp, not the one the base class has just built for this
        // test.
        container = shared.get();
    }

    QQuickItem *open(QmlHarness &harness, const QUrl &page, const QVariantMap &arguments = {})
    {
        QQuickItem *item = harness.showPage(page, arguments, QSize(400, 780));
        // Without a page there is no frame to wait for; callers test the result and print the
        // harness's warnings.
        if (item)
            harness.waitForFrame();
        return item;
    }
    // The mail home once its aliases and overview show; null (with a failure) when they do not.
    QQuickItem *openHome(QmlHarness &harness)
    {
        QQuickItem *page = open(harness, mailScreenUrl());
        auto *vm = page ? modelOf<MailScreenModel>(page) : nullptr;
        // Aliases and overview load separately, so both have to be in before a test reads rows or
        // takes a picture.
        if (!vm || !waitUntil([&] { return vm->aliasesStatus() == "ready" && vm->overviewShown(); })) {
            // ADD_FAILURE rather than an ASSERT, which cannot be used in a function that returns a
            // value. The caller's own ASSERT on the null result ends the test.
            ADD_FAILURE() << harness.warnings().join('\n').toStdString();
            return nullptr;
        }
        harness.waitForFrame();
        return page;
    }
    static void screenshot(QmlHarness &harness, const QString &name)
    {
        // Waits once more, so a change made just before the call is in the picture.
        harness.waitForFrame();
        QDir().mkpath(QStringLiteral("screens"));
        EXPECT_TRUE(harness.grab().save(QStringLiteral("screens/mail_%1.png").arg(name)));
    }
    template <typename Model>
    static Model *modelOf(QQuickItem *page)
    {
        // Null when the page has no `vm` property or when it holds a model of another type.
        return qobject_cast<Model *>(page->property("vm").value<QObject *>());
    }
    static QQuickItem *child(QQuickItem *root, const QString &name) { return findNamedItem(root, name); }
    static QString textOf(QQuickItem *root, const QString &name)
    {
        QQuickItem *item = child(root, name);
        // A missing item gives a text that names it, so the comparison fails with a readable
        // message instead of a null dereference. An item without a `text` property reads as empty.
        return item ? item->property("text").toString() : QStringLiteral("<missing %1>").arg(name);
    }
    static void expectClean(QmlHarness &harness)
    {
        EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
    }

    // Static members last for the whole suite and are built on first use in SetUp;
    // TearDownTestSuite resets the container and the screens by hand, so that they do not wait for
    // the end of the program.
    static inline std::unique_ptr<core::ProviderContainer> shared;
    static inline std::unique_ptr<MailScreens> screens;
    static inline std::shared_ptr<auth::MagicLinkSession> keptSession;
    static inline std::shared_ptr<PlatformLog> log = std::make_shared<PlatformLog>();
    static inline api::MobileAuthBundle bundle;
    core::ProviderContainer *container = nullptr;
};

// Goes from the list to the sheet of al_2, checks the layout of its buttons in real pixels, then
// saves twice: once refused, once accepted.
TEST_F(MailPagesTest, HomeAndTheAliasSheet)
{
    QmlHarness harness;
    QQuickItem *page = openHome(harness);
    ASSERT_TRUE(page);
    auto *vm = modelOf<MailScreenModel>(page);
    EXPECT_EQ(textOf(page, QStringLiteral("mail-domain")), "@relay.ostrel.app");
    EXPECT_EQ(textOf(page, QStringLiteral("alias-toggle-al_3")), "off");
    vm->copyAlias(QStringLiteral("al_2"));
    harness.waitForFrame();
    EXPECT_TRUE(child(page, QStringLiteral("mail-copied"))->isVisible());
    screenshot(harness, QStringLiteral("home"));

    // A function written in QML takes its untyped arguments as QVariant, so the id has to be
    // passed as one for the call to match.
    QMetaObject::invokeMethod(page, "openSheet", Q_ARG(QVariant, QStringLiteral("al_2")));
    QQuickItem *sheet = nullptr;
    // Searched from the window's content item, so the sheet is found wherever in the window it is
    // placed. The assignment in the lambda keeps the item that the last poll found.
    ASSERT_TRUE(waitUntil([&] { return (sheet = child(harness.window()->contentItem(), QStringLiteral("mailAliasSheet"))); }))
        << harness.warnings().join('\n').toStdString();
    auto *sheetVm = modelOf<MailAliasSheetModel>(sheet);
    ASSERT_TRUE(sheetVm);
    EXPECT_EQ(textOf(sheet, QStringLiteral("alias-sheet-address")), "travel.bookings@relay.ostrel.app");
    QTest::qWait(400);  // the sheet's opening slide
    screenshot(harness, QStringLiteral("sheet"));
    // Delete is a button as wide as the sheet's column, as Save is: its box is drawn from edge
    // to edge of it.
    {
        QQuickItem *save = child(sheet, QStringLiteral("alias-sheet-save"));
        QQuickItem *remove = child(sheet, QStringLiteral("alias-sheet-delete"));
        ASSERT_TRUE(save && remove);
        // Both boxes are rounded to whole pixels in scene coordinates, which lets their edges be
        // compared exactly and used as positions in the grabbed image. That needs a device pixel
        // ratio of 1.
        const QRect saveBox = save->mapRectToScene(QRectF(0, 0, save->width(), save->height())).toRect();
        const QRect box = remove->mapRectToScene(QRectF(0, 0, remove->width(), remove->height())).toRect();
        EXPECT_EQ(box.left(), saveBox.left());
        EXPECT_EQ(box.width(), saveBox.width());
        const QImage shot = harness.window()->grabWindow();
        // Takes the sheet's own colour 8 pixels to the left of the button, at mid height, so the
        // sheet's margin must be wider than that.
        const QColor sheetColour = shot.pixelColor(box.left() - 8, box.center().y());
        // The first and last pixel columns of the box: with left 20 and width 360 these are 20 and
        // 379. If the button were drawn narrower than its item, one of them would show the sheet's
        // colour.
        for (const int x : {box.left(), box.left() + box.width() - 1})
            EXPECT_NE(shot.pixelColor(x, box.center().y()), sheetColour) << "no edge of the Delete button at x " << x;
    }
    // A save that is refused keeps the sheet open with the panel.
    backend->addFault({{"path", "/api/me/mail/aliases/al_2"}, {"mode", "status"}, {"status", 451},
                       {"body", R"({"type":"about:blank","title":"Unavailable","status":451,"code":"geo"})"}, {"times", 1}});
    // The fault is set for one time only, so this save gets the 451 and the same call further down
    // reaches the back end normally.
    sheetVm->save();
    ASSERT_TRUE(waitUntil([&] { return sheetVm->errorView().shown(); }));
    harness.waitForFrame();
    EXPECT_TRUE(child(sheet, QStringLiteral("alias-sheet-panel"))->isVisible());
    screenshot(harness, QStringLiteral("sheet_error"));
    sheetVm->save();
    // The sheet leaving the window is the sign that the second save went through; the limit leaves
    // time for the request and the closing.
    ASSERT_TRUE(waitUntil([&] { return !child(harness.window()->contentItem(), QStringLiteral("mailAliasSheet")); }, 5000));
    expectClean(harness);
}

// Tab round the mail home: every stop's focus ring is drawn whole, inside whatever clips the
// control (the alias card), the copy buttons at the card's right edge among them.
TEST_F(MailPagesTest, EveryTabStopOfTheHomeShowsItsWholeRing)
{
    QmlHarness harness;
    QQuickItem *page = openHome(harness);
    ASSERT_TRUE(page);
    QQuickWindow *window = harness.window();
    // Key presses move the focus as a user would see it only in an active window.
    window->requestActivate();
    QStringList cut;
    int copies = 0;
    QList<QQuickItem *> walked;
    // The walk ends when the focus comes back to an item already visited, or when nothing has it.
    // The limit of 60 stops a walk that never closes its circle.
    for (int i = 0; i < 60; ++i) {
        QTest::keyClick(window, Qt::Key_Tab);
        QQuickItem *focused = window->activeFocusItem();
        if (!focused || walked.contains(focused))
            break;
        walked.append(focused);
        QQuickItem *ring = nullptr;
        // The ring is looked for among the direct children only; a stop without one is passed over
        // and not counted as a failure.
        for (QQuickItem *below : focused->childItems()) {
            if (below->objectName() == QLatin1String("ostrel.focusRing"))
                ring = below;
        }
        if (!ring)
            continue;
        if (focusedName(*window).startsWith(QLatin1String("alias-copy-")))
            ++copies;
        const QRectF drawn = ring->mapRectToScene(QRectF(0, 0, ring->width(), ring->height()));
        // Climbs through every ancestor, since any of them that clips can cut the ring. A ring
        // that reaches x 401 inside a card that ends at 400 is not contained, and the control's
        // name goes on the list.
        for (QQuickItem *clip = focused->parentItem(); clip; clip = clip->parentItem()) {
            if (clip->clip() && !clip->mapRectToScene(QRectF(0, 0, clip->width(), clip->height())).contains(drawn))
                cut.append(focusedName(*window));
        }
    }
    // Guards against an empty success: if the walk stopped before the copy buttons, `cut` would be
    // empty without having proved anything about them.
    EXPECT_GE(copies, 2);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(' ').toStdString();
    expectClean(harness);
}

// Checks the suggested random name first, then switches the same page to a custom name that breaks
// a rule.
TEST_F(MailPagesTest, NewAliasRandomAndCustomWithAnError)
{
    QmlHarness harness;
    QQuickItem *page = open(harness, mailNewAliasScreenUrl());
    ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
    auto *vm = modelOf<MailNewAliasModel>(page);
    ASSERT_TRUE(waitUntil([&] { return vm->usedShown(); }));
    harness.waitForFrame();
    // Only the part up to the arrow is compared; what follows it is left open.
    EXPECT_TRUE(textOf(page, QStringLiteral("alias-preview-address")).startsWith(QStringLiteral("maple.harbor0k@relay.ostrel.app → ")));
    EXPECT_TRUE(child(page, QStringLiteral("alias-create"))->isEnabled());
    screenshot(harness, QStringLiteral("new_random"));

    vm->setCustom(true);
    // Two dots in a row break the rule on symbols. The name goes in through the model, and the
    // check below reads the error from the field itself, so the binding between them is tested
    // too.
    vm->setName(QStringLiteral("shop..deals"));
    harness.waitForFrame();
    EXPECT_EQ(child(page, QStringLiteral("alias-name"))->property("error").toString(), "Don't put two symbols in a row.");
    screenshot(harness, QStringLiteral("new_custom_error"));
    expectClean(harness);
}

// Opens the list and then one message in a second harness, to show that displaying a mail makes
// the QML engine fetch nothing.
TEST_F(MailPagesTest, MessagesAndAMessageWithARemoteImageLoadNothing)
{
    QmlHarness harness;
    QQuickItem *page = open(harness, mailMessagesScreenUrl());
    ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
    auto *vm = modelOf<MailMessagesModel>(page);
    // Waits for more than one chip as well as for the status, so the picture shows the filters
    // too.
    ASSERT_TRUE(waitUntil([&] { return vm->status() == "ready" && vm->chips().size() > 1; }));
    harness.waitForFrame();
    EXPECT_TRUE(child(page, QStringLiteral("mail-message-msg_9")));
    screenshot(harness, QStringLiteral("messages"));

    QmlHarness viewing;
    // Taken after the list page has settled, so that only requests made from the opening of the
    // message on are compared.
    const int before = g_engineRequests;
    QQuickItem *message = open(viewing, mailMessageScreenUrl(), {{QStringLiteral("id"), QStringLiteral("msg_8")}});
    ASSERT_TRUE(message) << viewing.warnings().join('\n').toStdString();
    auto *messageVm = modelOf<MailMessageModel>(message);
    ASSERT_TRUE(messageVm);
    ASSERT_TRUE(waitUntil([&] { return messageVm->status() == "ready"; }));
    viewing.waitForFrame();
    QQuickItem *body = child(message, QStringLiteral("mail-message-body-0"));
    ASSERT_TRUE(body);
    // As plain text, any markup in the body is shown as characters, and an image tag cannot start
    // a load.
    EXPECT_EQ(body->property("textFormat").toInt(), int(Qt::PlainText));
    EXPECT_TRUE(body->property("text").toString().contains(QStringLiteral("Track your parcel")));
    // A load could start a little after the page is ready; without this pause the count might be
    // compared too early and pass.
    QTest::qWait(300);
    EXPECT_EQ(g_engineRequests, before);
    screenshot(viewing, QStringLiteral("message"));
    expectClean(harness);
    expectClean(viewing);
}

// Shows the page first with the day's sending limit used up, then with room left, and sends a
// message from a draft.
TEST_F(MailPagesTest, ComposeAtTheLimitAndTheSentPage)
{
    setOverview(bundle.email, {{"sent_today", 50}});
    // The container is shared and may still hold an overview from an earlier test; invalidating it
    // makes the page see the new count.
    container->invalidate(mailOverviewProvider);
    QmlHarness harness;
    QQuickItem *full = open(harness, mailComposeScreenUrl(), {{QStringLiteral("draft"), QVariant()}});
    ASSERT_TRUE(full) << harness.warnings().join('\n').toStdString();
    auto *fullVm = modelOf<MailComposeModel>(full);
    ASSERT_TRUE(fullVm);
    ASSERT_TRUE(waitUntil([&] { return fullVm->limitReached(); }));
    harness.waitForFrame();
    EXPECT_EQ(child(full, QStringLiteral("mail-send"))->property("label").toString(), "Limit reached");
    EXPECT_TRUE(child(full, QStringLiteral("mail-limit-note"))->isVisible());
    screenshot(harness, QStringLiteral("compose_limit"));

    // Three sent before this message, so the sent page has to show 4 of 50 at the end.
    setOverview(bundle.email, {{"sent_today", 3}});
    container->invalidate(mailOverviewProvider);
    const MailComposeDraft draft{QStringLiteral("travel.bookings@relay.ostrel.app"), QStringLiteral("friend@example.net"),
                                 QStringLiteral("Re: Check-in")};
    QmlHarness composing;
    QQuickItem *page = open(composing, mailComposeScreenUrl(), {{QStringLiteral("draft"), draft.toVariant()}});
    ASSERT_TRUE(page) << composing.warnings().join('\n').toStdString();
    auto *vm = modelOf<MailComposeModel>(page);
    // Waits for both: the alias picked from the draft's sender address by its part before the @,
    // and the new overview, as the old one would still say that the limit is reached.
    ASSERT_TRUE(waitUntil([&] { return vm->chosenAlias() == QStringLiteral("travel.bookings") && !vm->limitReached(); }))
        << vm->chosenAlias().value_or(QStringLiteral("none")).toStdString() << " " << vm->limitReached();
    vm->setBody(QStringLiteral("See you in Lyon."));
    composing.waitForFrame();
    EXPECT_EQ(textOf(page, QStringLiteral("mail-to")), "friend@example.net");
    // To and Subject reach the message card's edge, as their rows do.
    for (const char *name : {"mail-to", "mail-subject"}) {
        QQuickItem *field = child(page, QString::fromLatin1(name));
        QQuickItem *row = field->parentItem();
        // Both right edges are mapped to the scene, because the field's and the row's own
        // coordinates start at different points.
        EXPECT_EQ(field->mapToScene(QPointF(field->width(), 0)).x(), row->mapToScene(QPointF(row->width(), 0)).x()) << name;
    }
    screenshot(composing, QStringLiteral("compose"));
    vm->send();
    ASSERT_TRUE(waitUntil([&] { return vm->sent(); }));
    composing.waitForFrame();
    EXPECT_TRUE(child(page, QStringLiteral("mail-sent-title"))->isVisible());
    EXPECT_EQ(textOf(page, QStringLiteral("mail-sent-stat")), "4/50 SENT TODAY");
    screenshot(composing, QStringLiteral("sent"));
    expectClean(harness);
    expectClean(composing);
}

// The compose page over the aliases `listed` holds, apart from the back end: a change of
// `listed` reaches the page with refresh().
class ComposeOverAliases {
public:
    // Static, so the provider's lambda can read it without a capture. All objects of this class
    // share it, so only one should be in use at a time.
    static inline QList<api::MailAlias> listed;

    // `count` aliases from the `from`-th on; the `off`-th is switched off.
    static QList<api::MailAlias> aliases(int count, int from = 0, int off = -1)
    {
        QList<api::MailAlias> out;
        // `count` is the index to stop before, not the length of the list: aliases(1000, 1, 1)
        // gives alias1 to alias999, which is 999 aliases, with alias1 switched off. The default
        // `off` of -1 matches none.
        for (int i = from; i < count; ++i) {
            api::MailAlias alias;
            alias.id = QStringLiteral("al_%1").arg(i);
            alias.localPart = QStringLiteral("alias%1").arg(i);
            alias.address = alias.localPart + QStringLiteral("@relay.ostrel.app");
            alias.active = i != off;
            out.append(alias);
        }
        return out;
    }

    explicit ComposeOverAliases(QList<api::MailAlias> first)
    {
        // Filled before the model exists, so the provider cannot run for it with an older list.
        listed = std::move(first);
        // None of the platform's callbacks are set and there is no draft, so tests with this class
        // stay away from actions that move, copy or confirm.
        vm = new MailComposeModel(container, MailPlatform{}, std::nullopt);
    }
    // The destructor's body runs before the members are destroyed, so the model goes while its
    // container still exists. Tests declare their harness after this object, so the page is gone
    // before the model is.
    ~ComposeOverAliases() { delete vm; }

    QQuickItem *show(QmlHarness &harness)
    {
        // Loads the page's file directly with this object's model in place of one from
        // MailScreens; size and model are therefore passed as properties.
        QQuickItem *frame = harness.showFile(mailComposeScreenUrl().toString(),
                                             {{QStringLiteral("width"), 400},
                                              {QStringLiteral("height"), 780},
                                              {QStringLiteral("vm"), QVariant::fromValue<QObject *>(vm)}});
        if (frame)
            harness.waitForFrame();
        return frame;
    }
    void refresh(QList<api::MailAlias> next)
    {
        // The new list is in place before the provider is invalidated, otherwise a rerun could
        // pick up the old one.
        listed = std::move(next);
        container.invalidate(mailAliasesProvider);
    }

    // The alias provider returns a copy of `listed` each time it runs, and the overview is fixed
    // at none, so neither asks the back end.
    core::ProviderContainer container{
        {mailAliasesProvider.overrideWith([](core::Ref &) -> QCoro::Task<QList<api::MailAlias>> { co_return listed; }),
         mailOverviewProvider.overrideWithValue(std::nullopt)}};
    MailComposeModel *vm = nullptr;
};

// 1,000 aliases to send from: the picker builds about two screens of them, a click picks one,
// and an alias that changes or goes away changes its own row, the others keep their items.
TEST_F(MailPagesTest, ComposeBuildsTheAliasesOnScreen)
{
    ComposeOverAliases compose(ComposeOverAliases::aliases(1000));
    MailComposeModel *vm = compose.vm;
    QmlHarness harness;
    QQuickItem *frame = compose.show(harness);
    ASSERT_TRUE(frame) << harness.warnings().join('\n').toStdString();
    ASSERT_TRUE(waitUntil([&] { return vm->aliases().size() == 1000; }));
    harness.waitForFrame();
    ASSERT_TRUE(child(frame, QStringLiteral("mail-compose-form")));
    int built = 0;
    // Looks up each of the 1,000 names and counts those that have an item. The lower bound shows
    // that rows are built at all, the upper one that far fewer than the whole list are.
    for (int i = 0; i < 1000; ++i)
        built += child(frame, QStringLiteral("mail-from-alias%1").arg(i)) ? 1 : 0;
    EXPECT_GT(built, 5);
    EXPECT_LT(built, 40);
    EXPECT_EQ(vm->chosenAlias().value_or(QString()), "alias0");

    // A click on the fourth alias sends from it.
    QQuickItem *fourth = child(frame, QStringLiteral("mail-from-alias3"));
    ASSERT_TRUE(fourth);
    // Clicks the centre of the row, mapped to window coordinates, so the choice goes through the
    // real input path and not through the model.
    QTest::mouseClick(harness.window(), Qt::LeftButton, {},
                      fourth->mapToScene(QPointF(fourth->width() / 2, fourth->height() / 2)).toPoint());
    EXPECT_EQ(vm->chosenAlias().value_or(QString()), "alias3");
    screenshot(harness, QStringLiteral("compose_many_aliases"));

    // The first alias goes and the second is switched off: the third keeps its item.
    const QPointer<QQuickItem> third = child(frame, QStringLiteral("mail-from-alias2"));
    // The QPointer turns null if the item is destroyed, so a new item that happened to get the
    // same address could not pass for the old one.
    ASSERT_TRUE(third);
    // alias0 leaves, alias1 is off, and alias2 moves from the third row to the second. Rebuilding
    // the whole list would give alias2 a new item and fail the last comparison.
    compose.refresh(ComposeOverAliases::aliases(1000, 1, 1));
    ASSERT_TRUE(waitUntil([&] { return vm->aliases().size() == 999; }));
    harness.waitForFrame();
    EXPECT_FALSE(child(frame, QStringLiteral("mail-from-alias0")));
    EXPECT_LT(child(frame, QStringLiteral("mail-from-alias1"))->opacity(), 1);
    EXPECT_EQ(child(frame, QStringLiteral("mail-from-alias2")), third.data());
    expectClean(harness);
}

// The message's fields sit under the aliases in one list: a field keeps the keyboard while an
// alias goes away under it, and Tab goes on to the next field.
TEST_F(MailPagesTest, ComposeFieldsKeepTheKeyboardWhileTheAliasesChange)
{
    ComposeOverAliases compose(ComposeOverAliases::aliases(3));
    QmlHarness harness;
    QQuickItem *frame = compose.show(harness);
    ASSERT_TRUE(frame) << harness.warnings().join('\n').toStdString();
    ASSERT_TRUE(waitUntil([&] { return compose.vm->aliases().size() == 3; }));
    harness.waitForFrame();
    const QStringList lost = typeWord(*harness.window(), child(frame, QStringLiteral("mail-to")), QStringLiteral("ada@example.org"),
                                      [&](int key) {
                                          // The list shrinks in the middle of the word, so the
                                          // remaining keys are typed while rows above the field
                                          // are being removed.
                                          if (key == 3)
                                              compose.refresh(ComposeOverAliases::aliases(3, 1));
                                      });
    EXPECT_TRUE(lost.isEmpty()) << lost.join('\n').toStdString();
    // refresh() only starts the change, so the test waits to be sure that the alias really went
    // before it judges the text.
    EXPECT_TRUE(waitUntil([&] { return compose.vm->aliases().size() == 2; }));
    EXPECT_EQ(compose.vm->to(), "ada@example.org");
    QTest::keyClick(harness.window(), Qt::Key_Tab);
    // Typed into whatever has the focus, without naming a field; the subject can only read "Lyon"
    // if Tab went there.
    typeText(harness.window(), QStringLiteral("Lyon"));
    EXPECT_EQ(compose.vm->subject(), "Lyon");
    expectClean(harness);
}

// What was typed on compose is there again when compose opens again after an Escape, for the
// run, until it is sent.
TEST_F(MailPagesTest, ATypedMessageIsThereAgainWhenComposeOpensAgain)
{
    {
        QmlHarness harness;
        // An empty draft, here and on reopening, so the text found later can only come from what
        // the page kept.
        QQuickItem *page = open(harness, mailComposeScreenUrl(), {{QStringLiteral("draft"), QVariant()}});
        ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
        QQuickWindow *window = harness.window();
        window->requestActivate();
        EXPECT_TRUE(typeWord(*window, child(page, QStringLiteral("mail-to")), QStringLiteral("ada@example.org")).isEmpty());
        EXPECT_TRUE(typeWord(*window, child(page, QStringLiteral("mail-body")), QStringLiteral("Lyon")).isEmpty());
        QTest::keyClick(window, Qt::Key_Escape);
        expectClean(harness);
    }
    QmlHarness again;
    QQuickItem *page = open(again, mailComposeScreenUrl(), {{QStringLiteral("draft"), QVariant()}});
    ASSERT_TRUE(page) << again.warnings().join('\n').toStdString();
    EXPECT_EQ(textOf(page, QStringLiteral("mail-to")), "ada@example.org");
    EXPECT_EQ(textOf(page, QStringLiteral("mail-body")), "Lyon");
    // Once sent, it is gone.
    auto *vm = modelOf<MailComposeModel>(page);
    // Only To and the body were typed, so a subject is added before waiting for Send to be
    // enabled.
    vm->setSubject(QStringLiteral("Trip"));
    ASSERT_TRUE(waitUntil([&] { return vm->sendEnabled(); }));
    vm->send();
    ASSERT_TRUE(waitUntil([&] { return vm->sent(); }));
    // Opened only after the send is confirmed; before that the kept text would rightly still be
    // there.
    QmlHarness fresh;
    QQuickItem *next = open(fresh, mailComposeScreenUrl(), {{QStringLiteral("draft"), QVariant()}});
    ASSERT_TRUE(next);
    EXPECT_EQ(textOf(next, QStringLiteral("mail-to")), "");
    EXPECT_EQ(textOf(next, QStringLiteral("mail-body")), "");
    expectClean(again);
    expectClean(fresh);
}

// In a small window the message that has the keyboard shows above the Send bar: Tab brings
// the field into view and the caret stays in view as the lines grow.
TEST_F(MailPagesTest, InASmallWindowTheMessageBeingTypedShowsAboveTheSendBar)
{
    QmlHarness harness;
    QQuickItem *page = harness.showPage(mailComposeScreenUrl(), {{QStringLiteral("draft"), QVariant()}}, QSize(360, 600));
    ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
    harness.waitForFrame();
    QQuickWindow *window = harness.window();
    window->requestActivate();
    // The named item is a wrapper; the editor inside it takes the focus and has the cursor
    // rectangle.
    QQuickItem *body = child(page, QStringLiteral("mail-body"))->property("field").value<QQuickItem *>();
    ASSERT_TRUE(body);
    // Reaches the editor by Tab instead of setting the focus, since it is the Tab that must scroll
    // it into view. At most 30 presses, and the ASSERT below reports when that was not enough.
    for (int i = 0; i < 30 && !body->hasActiveFocus(); ++i)
        QTest::keyClick(window, Qt::Key_Tab);
    ASSERT_TRUE(body->hasActiveFocus());
    QQuickItem *send = child(page, QStringLiteral("mail-send"));
    QQuickItem *form = child(page, QStringLiteral("mail-compose-form"));
    const qreal top = form->mapToScene(QPointF()).y();
    // The bar begins 12 above its button: with the button at y 540, the caret has to end by 528.
    // Both limits are measured once, so form and bar must keep their place while the text grows.
    const qreal barTop = send->mapToScene(QPointF()).y() - 12;
    for (int line = 1; line <= 8; ++line) {
        SCOPED_TRACE(line);
        // Return comes before every line but the first, so each round ends with the caret on the
        // newest line.
        if (line > 1)
            QTest::keyClick(window, Qt::Key_Return);
        typeText(window, QStringLiteral("line %1").arg(line));
        harness.waitForFrame();
        // The cursor rectangle is in the editor's own coordinates and has to be mapped before it
        // is compared with the limits; the half pixel allows for rounding.
        const QRectF caret = body->mapRectToScene(body->property("cursorRectangle").toRectF());
        EXPECT_GE(caret.top(), top - 0.5);
        EXPECT_LE(caret.bottom(), barTop + 0.5);
    }
    expectClean(harness);
}

// A new alias begun and left by Escape is there again when the page opens again, for the run.
TEST_F(MailPagesTest, ANewAliasBegunIsThereAgainWhenThePageOpensAgain)
{
    {
        QmlHarness harness;
        QQuickItem *page = open(harness, mailNewAliasScreenUrl());
        ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
        auto *vm = modelOf<MailNewAliasModel>(page);
        // The page's text outlives a visit, so "shop..deals" from the earlier test could still be
        // here, and the typed "shop" would be added to it.
        vm->setName(QString());  // what an earlier visit left
        vm->setLabel(QString());
        vm->setCustom(true);
        harness.waitForFrame();
        QQuickWindow *window = harness.window();
        window->requestActivate();
        EXPECT_TRUE(typeWord(*window, child(page, QStringLiteral("alias-name")), QStringLiteral("shop")).isEmpty());
        EXPECT_TRUE(typeWord(*window, child(page, QStringLiteral("alias-label")), QStringLiteral("Shopping")).isEmpty());
        QTest::keyClick(window, Qt::Key_Escape);
        expectClean(harness);
    }
    QmlHarness again;
    QQuickItem *page = open(again, mailNewAliasScreenUrl());
    ASSERT_TRUE(page) << again.warnings().join('\n').toStdString();
    auto *vm = modelOf<MailNewAliasModel>(page);
    // The choice of a custom name has to come back along with the texts.
    EXPECT_TRUE(vm->custom());
    EXPECT_EQ(textOf(page, QStringLiteral("alias-name")), "shop");
    EXPECT_EQ(textOf(page, QStringLiteral("alias-label")), "Shopping");
    expectClean(again);
}

}  // namespace
