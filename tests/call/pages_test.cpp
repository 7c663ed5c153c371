/*
 * Opens the phone-line pages offscreen in a QML harness and checks them through named items,
 * keyboard focus, clicks, scrolling and screenshots. The tests share one signed-in container, one
 * screens object and one log of moves, so state outlives a test. A test that needs special data
 * queues answers on the back end, invalidates the providers to have them read again, and
 * afterwards clears the answers and invalidates once more for those that follow. Queued answers
 * for a path are used up in order, which is how a later pull brings different rows. Two tests are
 * written to run early, and the last ones also use the platform's real audio player.
 */
#include "call_screens_support.h"
#include "fake_audio_player.h"
#include "qml_harness.h"

#include "features/call/application/call_voice.h"
#include "features/call/presentation/call_screens.h"

#include <QDir>
#include <QPointer>
#include <QQuickItem>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

namespace ostrel::call::test {
namespace {

// The phone-line pages built offscreen against the test back end on one signed-in account for
// the suite: each renders without a QML warning; screenshots land in screens/.
class CallPagesTest : public CallBackendTest {
public:
    // The order matters: the engine goes first because its pages use the screens object, the
    // screens go before the container they were built on, and the base class ends last.
    static void TearDownTestSuite()
    {
        QmlHarness::shutdownEngine();
        screens.reset();
        shared.reset();
        CallBackendTest::TearDownTestSuite();
    }

protected:
    void SetUp() override
    {
        CallBackendTest::SetUp();
        // A fatal failure in the base set-up only returns from that function, so it has to be
        // looked for here before its results are used.
        if (HasFatalFailure())
            return;
        // The singleton serves one engine for the run, so it keeps one container.
        if (!shared) {
            // The pages' player is a fake: the offscreen run has no audio.
            CallVoicemailIo io;
            // Voicemail files go to the system's temporary directory.
            io.directory = []() -> QCoro::Task<QString> { co_return QDir::tempPath(); };
            io.newPlayer = [] { return std::unique_ptr<CallAudioPlayer>(std::make_unique<FakeAudioPlayer>(std::make_shared<AudioLog>())); };
            // The overrides are fixed when the container is made, so what a test may vary has to
            // be read inside them.
            shared = makeCallContainer({callVoicemailIoProvider.overrideWithValue(io),
                                        activeCallProvider.overrideWith([](core::Ref &) -> QCoro::Task<std::optional<ActiveCall>> {
                                            // Reads the static on every run of the provider, so a
                                            // test changes the active call by setting the static
                                            // and then invalidating the provider; setting it alone
                                            // leaves an earlier result in place.
                                            co_return serverCall;
                                        })});
            signIn(*shared, "pages");
            // The log is static like the screens object, so moves made in any test of the suite
            // land in the same place.
            screens = std::make_unique<CallScreens>(*shared, recordingPlatform(log, false));
            registerCallQmlTypes(screens.get());
        }
        // A plain pointer to the suite's container, set again for each test because the fixture
        // object is new each time.
        container = shared.get();
    }

    // Returns null when the page could not be built, and waits for a frame only when it was.
    // Callers check the result and print the harness's warnings, which say why.
    QQuickItem *open(QmlHarness &harness, const QUrl &page, const QVariantMap &arguments = {})
    {
        QQuickItem *item = harness.showPage(page, arguments, QSize(400, 800));
        if (item)
            harness.waitForFrame();
        return item;
    }
    static QString textOf(QQuickItem *root, const QString &name)
    {
        // A missing item gives a text with its name in it, so a failed comparison tells an absent
        // item from one with empty text.
        QQuickItem *item = findNamedItem(root, name);
        return item ? item->property("text").toString() : QStringLiteral("<missing %1>").arg(name);
    }
    // The first item under `root` (itself included) whose label is `label`.
    static QQuickItem *withLabel(QQuickItem *root, const QString &label)
    {
        // An item without such a property yields an empty string, so only a non-empty label makes
        // a meaningful search. The walk is depth first, in the order of the children.
        if (root->property("label").toString() == label)
            return root;
        for (QQuickItem *child : root->childItems()) {
            if (QQuickItem *found = withLabel(child, label))
                return found;
        }
        return nullptr;
    }
    // The home on its contacts tab, with its model and its rows; null items when it failed.
    struct ContactsTab {
        QQuickItem *page = nullptr;
        CallHomeModel *vm = nullptr;
        CallContactRows *rows = nullptr;
    };
    // ASSERT needs a function that returns void, so a failure is only noted here and the tab is
    // still returned. Each caller has to assert on the model or the rows before using them.
    ContactsTab openContactsTab(QmlHarness &harness)
    {
        ContactsTab tab;
        tab.page = open(harness, callHomeScreenUrl(), {{QStringLiteral("segment"), QStringLiteral("contacts")}});
        EXPECT_TRUE(tab.page) << harness.warnings().join('\n').toStdString();
        tab.vm = pageModel<CallHomeModel>(tab.page);
        // The cast gives null when the model's rows are of another type, which a caller sees the
        // same way as a page that failed.
        tab.rows = tab.vm ? qobject_cast<CallContactRows *>(tab.vm->contactRows()) : nullptr;
        return tab;
    }
    // Warnings belong to one harness, so this is called for each harness once its steps are over;
    // a warning that came later would go unseen.
    static void expectClean(QmlHarness &harness)
    {
        EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
    }

    static inline std::unique_ptr<core::ProviderContainer> shared;
    static inline std::unique_ptr<CallScreens> screens;
    // Moves pile up over the whole suite. A test whose expected move could already be the last one
    // clears the list before it acts.
    static inline std::shared_ptr<PlatformLog> log = std::make_shared<PlatformLog>();
    // The call the call server reports as active: none unless a test sets one.
    static inline std::optional<ActiveCall> serverCall;
    core::ProviderContainer *container = nullptr;
};

// The SMS and voicemail tabs built while their rows are still on their way: the search and the
// voicemail header show once they arrive, and a word typed into it key by key, through a key that drops the first row and
// a live pull mid-word, stays whole in the field, which keeps the keyboard. First of the suite:
// the threads are read for the first time here.
TEST_F(CallPagesTest, TheSmsSearchShowsOnceTheThreadsArriveAndTakesAWord)
{
    // Each delay is used once: the first read waits 1.5 s, while the pull made in the middle of
    // the word is answered without it.
    callFault("/threads", {{"mode", "delay_head"}, {"ms", 1500}, {"times", 1}});
    callFault("/voicemails", {{"mode", "delay_head"}, {"ms", 1500}, {"times", 1}});
    // Marks the lists for a new read, so that the pages opened next meet the delays.
    container->invalidate(smsThreadsProvider);
    container->invalidate(voicemailsProvider);
    // The voicemail tab's header is hidden the same way when the tab is made.
    QmlHarness voicemail;
    QQuickItem *voicemailPage = open(voicemail, callHomeScreenUrl(), {{QStringLiteral("segment"), QStringLiteral("voicemail")}});
    ASSERT_TRUE(voicemailPage) << voicemail.warnings().join('\n').toStdString();
    // The premise of the test: the page was built before its rows came. If they were already
    // there, the header would never have been hidden and the checks at the end would prove
    // nothing.
    ASSERT_FALSE(pageModel<CallHomeModel>(voicemailPage)->voicemail().value("loaded").toBool());
    QmlHarness harness;
    QQuickItem *page = open(harness, callHomeScreenUrl(), {{QStringLiteral("segment"), QStringLiteral("sms")}});
    ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
    auto *vm = pageModel<CallHomeModel>(page);
    ASSERT_TRUE(vm);
    ASSERT_FALSE(vm->sms().value("loaded").toBool());
    // A longer limit than the default, as the delayed answer alone takes 1.5 s.
    ASSERT_TRUE(waitUntil([&] { return vm->sms().value("loaded").toBool(); }, 15000));
    ASSERT_TRUE(waitUntil([&] { return findNamedItem(page, QStringLiteral("call-sms-th_uk")) != nullptr; }));
    harness.waitForFrame();
    QQuickItem *search = findNamedItem(page, QStringLiteral("call-sms-search"));
    ASSERT_TRUE(search);
    EXPECT_TRUE(search->isVisible());
    // Visible is not enough: an item laid out while hidden could be shown with no height and take
    // no room on the page.
    EXPECT_GT(search->height(), 0);

    // "tha" keeps "Thanks!" alone; the pull comes after "th".
    const QStringList lost = typeWord(*harness.window(), search, QStringLiteral("thanks"), [&](int i) {
        if (i != 1)
            return;
        container->invalidate(smsThreadsProvider);
        // Waiting inside the callback holds back the third key until the pull has landed, so the
        // reload really falls within the word.
        EXPECT_TRUE(waitUntil([&] { return !container->read(smsThreadsProvider).isLoading(); }, 15000));
    });
    EXPECT_TRUE(lost.isEmpty()) << lost.join('\n').toStdString();
    EXPECT_EQ(search->property("text").toString(), QStringLiteral("thanks"));
    // The field and the model are compared apart: text could stand in the one without having
    // reached the other.
    EXPECT_EQ(vm->sms().value("query").toString(), QStringLiteral("thanks"));
    harness.waitForFrame();
    EXPECT_TRUE(findNamedItem(page, QStringLiteral("call-sms-th_uk")));
    EXPECT_FALSE(findNamedItem(page, QStringLiteral("call-sms-th_ada")));
    EXPECT_TRUE(harness.saveScreenshot(QStringLiteral("call_home_sms_search")));
    expectClean(harness);
    ASSERT_TRUE(waitUntil([&] { return pageModel<CallHomeModel>(voicemailPage)->voicemail().value("loaded").toBool(); }));
    voicemail.waitForFrame();
    QQuickItem *voicemailHeader = findNamedItem(voicemailPage, QStringLiteral("call-vm-header"));
    ASSERT_TRUE(voicemailHeader);
    EXPECT_TRUE(voicemailHeader->isVisible());
    EXPECT_GT(voicemailHeader->height(), 0);
    expectClean(voicemail);
    vm->setSmsQuery(QString());
    // The back end and the container serve the following tests too, so they must not find this
    // test's faults or its list.
    backend->clearFaults();
    container->invalidate(smsThreadsProvider);
}

// The contacts search typed key by key while the contacts are on their way: they land after the
// first key, "on 10" then drops the first section (the Antons), and the field keeps the
// keyboard and the whole word. Early in the suite: the contacts are read for the first time.
TEST_F(CallPagesTest, TheContactsSearchTakesAWordWhileTheContactsLoad)
{
    // Three pages of 100 make 300 contacts: page 2, for example, holds n from 100 to 199.
    constexpr int kPages = 3;
    for (int page = 1; page <= kPages; ++page) {
        json rows = json::array();
        for (int n = (page - 1) * 100; n < page * 100; ++n) {
            // The first ten are Anton 0 to Anton 9 and sort ahead of the rest, which run from
            // Person 10010 to Person 10299. The Antons are thus a first section that the query can
            // remove as a whole.
            const std::string name = n < 10 ? "Anton " + std::to_string(n) : "Person " + std::to_string(10000 + n);
            rows.push_back({{"id", "ct_typed_" + std::to_string(n)},
                            {"name", name},
                            {"favorite", false},
                            {"phones", json::array({{{"number", "+1415558" + std::to_string(1000 + n)}}})},
                            {"emails", json::array()}});
        }
        const json answer{{"data", rows},
                          {"meta", {{"total", kPages * 100}, {"per_page", 100}, {"current_page", page}, {"last_page", kPages}}}};
        // Page 1 comes after 1.5 s and pages 2 and 3 at once. Each answer is used once and they
        // are queued in page order, so the order of the requests picks the right one.
        callFault("/contacts", {{"mode", page == 1 ? "delay_head" : "status"}, {"ms", 1500}, {"status", 200},
                                {"body", answer.dump()}, {"times", 1}});
    }
    container->invalidate(callContactsProvider);
    QmlHarness harness;
    const ContactsTab tab = openContactsTab(harness);
    ASSERT_TRUE(tab.rows);
    QQuickItem *page = tab.page;
    ASSERT_TRUE(waitUntil([&] { return findNamedItem(page, QStringLiteral("call-contacts-search")) != nullptr; }, 15000));
    harness.waitForFrame();
    // The premise: the search field is already there while the contacts are still loading. Without
    // it the typing would not cross the arrival of the list.
    ASSERT_TRUE(container->read(callContactsProvider).isLoading());
    ASSERT_FALSE(tab.vm->contacts().value("loaded").toBool());

    const QStringList lost = typeWord(*harness.window(), findNamedItem(page, QStringLiteral("call-contacts-search")),
                                      QStringLiteral("on 102"), [&](int i) {
                                          // After the first key the list is allowed to land and is
                                          // drawn once, so the remaining keys go to a field whose
                                          // surroundings have just changed.
                                          if (i == 0) {
                                              EXPECT_TRUE(waitUntil([&] { return !container->read(callContactsProvider).isLoading(); }, 15000));
                                              harness.waitForFrame();
                                          }
                                      });
    EXPECT_TRUE(lost.isEmpty()) << lost.join('\n').toStdString();
    // The field is looked up by name again, since the list has been refilled since the typing
    // began.
    EXPECT_EQ(findNamedItem(page, QStringLiteral("call-contacts-search"))->property("text").toString(), QStringLiteral("on 102"));
    EXPECT_EQ(tab.vm->contacts().value("query").toString(), QStringLiteral("on 102"));
    harness.waitForFrame();
    EXPECT_TRUE(findNamedItem(page, QStringLiteral("call-contact-ct_typed_20")));  // its number holds 102
    // Contact 20 has the number +14155581020, which holds 102 although its name, Person 10020,
    // does not. Contact 0 has +14155581000 and the name Anton 0, and neither holds it.
    EXPECT_FALSE(findNamedItem(page, QStringLiteral("call-contact-ct_typed_0")));
    expectClean(harness);
    // Leaves the shared container without this test's contacts: the query is emptied, the queued
    // answers are dropped and the list is marked for a new read.
    tab.vm->setContactsQuery(QString());
    backend->clearFaults();
    container->invalidate(callContactsProvider);
}

TEST_F(CallPagesTest, HomeTabs)
{
    for (const char *segment : {"calls", "sms", "voicemail", "contacts"}) {
        QmlHarness harness;
        QQuickItem *page = open(harness, callHomeScreenUrl(), {{QStringLiteral("segment"), QString::fromLatin1(segment)}});
        ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
        auto *vm = pageModel<CallHomeModel>(page);
        ASSERT_TRUE(vm);
        const QString tab = QStringLiteral("call-tab-") + QString::fromLatin1(segment);
        // The tab's item can be there before its data, so the card's balance is awaited on each
        // tab, and on the contacts tab the list as well. The screenshot is then of a filled page.
        ASSERT_TRUE(waitUntil([&] {
            QQuickItem *content = findNamedItem(page, tab);
            return content && content->isVisible() && vm->card().value("balanceShown").toBool() &&
                   (QLatin1String(segment) != QLatin1String("contacts") || vm->contacts().value("loaded").toBool());
        })) << segment;
        harness.waitForFrame();
        EXPECT_TRUE(findNamedItem(page, QStringLiteral("call-number-card"))) << segment;
        // The button's item exists on all four tabs and is merely hidden on the voicemail one, so
        // it can be looked up and used without a null check.
        EXPECT_EQ(findNamedItem(page, QStringLiteral("call-keypad-fab"))->isVisible(),
                  QLatin1String(segment) != QLatin1String("voicemail"));
        EXPECT_TRUE(harness.saveScreenshot(QStringLiteral("call_home_") + QString::fromLatin1(segment)));
        expectClean(harness);
    }
}

// A segment picked with Return or Space keeps the keyboard on its chip once the router has shown
// its tab in place of the one before, so that Tab goes on from there.
TEST_F(CallPagesTest, ASegmentPickedByTheKeyboardKeepsIt)
{
    QmlHarness harness;
    QQuickItem *page = open(harness, callHomeScreenUrl());
    ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
    harness.waitForFrame();
    QQuickWindow &window = *harness.window();
    // Keyboard focus belongs to an active window, so this comes before the first key is sent.
    window.requestActivate();
    QStringList walked;
    // Each of the two keys picks a different segment, so the second round is a real change of tab
    // as well.
    for (const auto &[segment, key] : {std::pair{"sms", Qt::Key_Space}, std::pair{"contacts", Qt::Key_Return}}) {
        SCOPED_TRACE(segment);
        const QString chip = QStringLiteral("call-seg-") + QLatin1String(segment);
        // Gives up after 12 presses. The names passed on the way are collected over both rounds
        // and printed when the chip is not reached.
        ASSERT_TRUE(tabTo(window, chip, 12, &walked)) << walked.join(' ').toStdString();
        QTest::keyClick(&window, key);
        // The platform only records the move and nothing navigates by itself, which is why the
        // page's arguments are changed by hand next.
        ASSERT_EQ(log->lastMove(), QStringLiteral("go /call?tab=") + QLatin1String(segment));
        // As the router does: the page stays, its arguments change.
        page->setProperty("page", QVariantMap{{QStringLiteral("arguments"), QVariantMap{{QStringLiteral("segment"), QLatin1String(segment)}}}});
        ASSERT_TRUE(waitUntil([&] { return findNamedItem(page, QStringLiteral("call-tab-") + QLatin1String(segment)); }));
        harness.waitForFrame();
        // Waited for and not read once, because the focus may return to the chip only after the
        // new tab has been put in place.
        EXPECT_TRUE(waitUntil([&] { return focusedName(window) == chip; })) << focusedName(window).toStdString();
    }
    expectClean(harness);
}

// By the keyboard alone on the contacts tab: Tab from the page as it opens reaches the
// favourite and the contact, and Return on each opens the person a click opens. Up from the
// first contact, once the list has scrolled the favourites away, brings them back into view.
TEST_F(CallPagesTest, TabAndReturnOpenAFavouriteAndAContactAsAClickDoes)
{
    for (const char *name : {"call-fav-ct_ada", "call-contact-ct_ada"}) {
        SCOPED_TRACE(name);
        QString clicked;
        // The click has to run first: it fills in the move that the keyboard run is compared with.
        for (const bool keyboard : {false, true}) {
            QmlHarness harness;
            const ContactsTab tab = openContactsTab(harness);
            ASSERT_TRUE(tab.vm);
            QQuickItem *item = nullptr;
            // The item is looked up only once the contacts are loaded, and the assignment inside
            // the condition keeps the one found for the click.
            ASSERT_TRUE(waitUntil([&] {
                return tab.vm->contacts().value("loaded").toBool() && (item = findNamedItem(tab.page, QString::fromLatin1(name)));
            }));
            harness.waitForFrame();
            QQuickWindow *window = harness.window();
            window->requestActivate();
            // Both runs should give the same text, so a move left over from the click would let
            // the keyboard run pass without having opened anything.
            log->moves.clear();
            if (keyboard) {
                ASSERT_TRUE(tabTo(*window, QString::fromLatin1(name), 40));
                QTest::keyClick(window, Qt::Key_Return);
                EXPECT_EQ(log->lastMove(), clicked);
            } else {
                // The click is given in window coordinates, so the item's centre is mapped to the
                // scene first.
                QTest::mouseClick(window, Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
                clicked = log->lastMove();
                // The favourite and the contact lead to the same person page, so this one text
                // holds for both names.
                EXPECT_EQ(clicked, QStringLiteral("push /call/contacts/ct_ada"));
            }
            expectClean(harness);
        }
    }

    QmlHarness harness;
    const ContactsTab tab = openContactsTab(harness);
    ASSERT_TRUE(tab.vm);
    QQuickItem *strip = nullptr;
    // The favourites are waited for until visible, because their height is used to work out the
    // scroll.
    ASSERT_TRUE(waitUntil([&] {
        return tab.vm->contacts().value("loaded").toBool() && (strip = findNamedItem(tab.page, QStringLiteral("call-favourites"))) &&
               strip->isVisible();
    }));
    harness.waitForFrame();
    QQuickWindow *window = harness.window();
    window->requestActivate();
    ASSERT_TRUE(tabTo(*window, QStringLiteral("call-contact-ct_ada"), 40));
    QQuickItem *list = findNamedItem(tab.page, QStringLiteral("call-tab-contacts"));
    ASSERT_TRUE(list);
    // Scrolled as the wheel does, the keyboard staying on the contact.
    list->setProperty("contentY", list->property("contentY").toReal() + strip->mapToItem(list, QPointF(0, strip->height())).y() + 1);
    harness.waitForFrame();
    // The foot of the strip now lies above the list's top edge. If it stood at 120, the content
    // moved by 121 and the foot is at -1, so no part of the strip is left in view.
    ASSERT_LT(strip->mapToItem(list, QPointF(0, strip->height())).y(), 0);
    // The scroll must not have moved the focus; the key pressed next has to start from the
    // contact.
    ASSERT_EQ(focusedName(*window), QStringLiteral("call-contact-ct_ada"));
    QTest::keyClick(window, Qt::Key_Up);
    EXPECT_EQ(focusedName(*window), QStringLiteral("call-fav-ct_ada"));
    harness.waitForFrame();
    // Together with the next check this asks for the whole strip: its top is not above the list
    // and its foot is not below it.
    EXPECT_GE(strip->mapToItem(list, QPointF(0, 0)).y(), 0);
    EXPECT_LE(strip->mapToItem(list, QPointF(0, strip->height())).y(), list->height());
    expectClean(harness);
}

// Every item under `root` whose name starts with `prefix`.
int countNamed(QQuickItem *root, const QString &prefix)
{
    // Counts the root as well, and hidden items too, since only names are looked at. The count is
    // therefore of items built, not of items seen.
    int count = root->objectName().startsWith(prefix) ? 1 : 0;
    for (QQuickItem *child : root->childItems())
        count += countNamed(child, prefix);
    return count;
}

// 2,000 contacts, served as the server pages them (20 pages of the 100 asked for): the tab
// builds the rows on screen only, before and after a keystroke that brings them all back, and
// a row far down is built once scrolled to.
TEST_F(CallPagesTest, TheContactsTabBuildsOnlyTheRowsOnScreen)
{
    // 20 pages of 100 make the 2,000 contacts, with n running from 0 to 1999.
    constexpr int kPages = 20;
    for (int page = 1; page <= kPages; ++page) {
        json rows = json::array();
        // The names run from Person 10000 to Person 11999, all five digits long, so their order as
        // text is also their order as numbers.
        for (int n = (page - 1) * 100; n < page * 100; ++n) {
            rows.push_back({{"id", "ct_many_" + std::to_string(n)},
                            {"name", "Person " + std::to_string(10000 + n)},
                            {"favorite", false},
                            {"phones", json::array({{{"number", "+1415555" + std::to_string(1000 + n % 9000)}}})},
                            {"emails", json::array()}});
        }
        const json answer{{"data", rows},
                          {"meta", {{"total", 2000}, {"per_page", 100}, {"current_page", page}, {"last_page", kPages}}}};
        // Each page is queued once and in order, so the twentieth request gets the contacts from
        // 1900 to 1999.
        callFault("/contacts", {{"mode", "status"}, {"status", 200}, {"body", answer.dump()}, {"times", 1}});
    }
    container->invalidate(callContactsProvider);
    QmlHarness harness;
    const ContactsTab tab = openContactsTab(harness);
    ASSERT_TRUE(tab.rows);
    QQuickItem *page = tab.page;
    CallHomeModel *vm = tab.vm;
    CallContactRows *rows = tab.rows;
    // More than 2,000 and not exactly that many, because the section letters are rows too.
    // Reaching it means that the last page has arrived.
    ASSERT_TRUE(waitUntil([&] { return rows->rowCount() > 2000; }, 15000));
    harness.waitForFrame();
    const QString row = QStringLiteral("call-contact-");
    // The lower bound gives the upper one its meaning: an empty list would also stay under 50. The
    // bound of 50 is loose for a page 800 pixels high and still far from 2,000.
    EXPECT_GT(countNamed(page, row), 0);
    EXPECT_LT(countNamed(page, row), 50);

    // Matches the names from Person 11000 to Person 11999, so the list shrinks by a large part
    // before the empty query refills it.
    vm->setContactsQuery(QStringLiteral("person 11"));
    harness.waitForFrame();
    vm->setContactsQuery(QString());  // the keystroke that brings all 2,000 back
    harness.waitForFrame();
    EXPECT_GT(rows->rowCount(), 2000);
    EXPECT_LT(countNamed(page, row), 50);
    // The search stays where it was typed into.
    QQuickItem *search = findNamedItem(page, QStringLiteral("call-contacts-search"));
    ASSERT_TRUE(search);
    // A negative position would mean that the refilled list had scrolled the search field out
    // above the window.
    EXPECT_GE(search->mapToScene(QPointF(0, 0)).y(), 0);

    auto *list = qobject_cast<QQuickItem *>(findNamedItem(page, QStringLiteral("call-tab-contacts")));
    ASSERT_TRUE(list);
    // The list is known here only as an item, so its QML method is called by name.
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    harness.waitForFrame();
    // The last contact's item exists only now that its row is in view, and the count after it
    // shows that the rows left behind did not pile up.
    EXPECT_TRUE(findNamedItem(page, QStringLiteral("call-contact-ct_many_1999")));
    EXPECT_LT(countNamed(page, row), 50);
    EXPECT_TRUE(harness.saveScreenshot(QStringLiteral("call_home_contacts_end")));
    expectClean(harness);

    // A later test expects the back end's own contacts, so the 2,000 are given up here.
    backend->clearFaults();
    container->invalidate(callContactsProvider);
}

// 100 calls, conversations and voicemails: each tab builds the rows on screen only, and a live
// pull that brings the same rows again keeps every row's item.
TEST_F(CallPagesTest, TheCallSmsAndVoicemailTabsBuildOnlyTheRowsOnScreen)
{
    const int count = 100;
    json calls = json::array();
    json threads = json::array();
    json voicemails = json::array();
    for (int n = 0; n < count; ++n) {
        const std::string number = "+1415556" + std::to_string(1000 + n);
        // The day is 10 + n % 18, which gives 10 to 27: always two digits and always a day of
        // March. For n = 20 it is the 12th.
        const std::string when = "2026-03-" + std::to_string(10 + n % 18) + "T10:00:00Z";
        calls.push_back({{"id", "call_many_" + std::to_string(n)}, {"direction", "outbound"}, {"counterpart", number},
                         {"started_at", when}, {"duration_seconds", 60 + n}});
        threads.push_back({{"id", "th_many_" + std::to_string(n)}, {"participants", json::array({number})},
                           {"preview", "Message " + std::to_string(n)}, {"last_message_at", when}, {"unread_count", 0}});
        voicemails.push_back({{"id", "vm_many_" + std::to_string(n)}, {"from_number", number}, {"transcript", "Call me back"},
                              {"created_at", when}, {"duration_seconds", 12}, {"read", true}});
    }
    // All 100 rows go out as one page that is also the last, so a list is complete after a single
    // request.
    const auto answer = [count](const json &rows) {
        return json{{"data", rows}, {"meta", {{"total", count}, {"per_page", count}, {"current_page", 1}, {"last_page", 1}}}}.dump();
    };
    // 100 uses of the same answer: the first read and each later pull bring equal rows, which is
    // what the check for unchanged items needs.
    callFault("/calls", {{"mode", "status"}, {"status", 200}, {"body", answer(calls)}, {"times", 100}});
    callFault("/threads", {{"mode", "status"}, {"status", 200}, {"body", answer(threads)}, {"times", 100}});
    callFault("/voicemails", {{"mode", "status"}, {"status", 200}, {"body", answer(voicemails)}, {"times", 100}});
    container->invalidate(recentCallsProvider);
    container->invalidate(smsThreadsProvider);
    container->invalidate(voicemailsProvider);

    const struct {
        const char *segment;
        const char *row;  // the rows' names
    } tabs[] = {{"calls", "call-recent-call_many_"}, {"sms", "call-sms-th_many_"}, {"voicemail", "call-vm-vm_many_"}};
    for (const auto &tab : tabs) {
        QmlHarness harness;
        QQuickItem *page = open(harness, callHomeScreenUrl(), {{QStringLiteral("segment"), QString::fromLatin1(tab.segment)}});
        ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
        const QString row = QString::fromLatin1(tab.row);
        // Row 0 stands for the whole list: once its item is built, the rows have arrived and been
        // laid out.
        ASSERT_TRUE(waitUntil([&] { return findNamedItem(page, row + QStringLiteral("0")) != nullptr; }, 15000)) << tab.segment;
        harness.waitForFrame();
        EXPECT_GT(countNamed(page, row), 0) << tab.segment;
        EXPECT_LT(countNamed(page, row), 50) << tab.segment;

        // The live pull of every 15 s, with nothing new.
        const QPointer<QQuickItem> first = findNamedItem(page, row + QStringLiteral("0"));
        container->invalidate(recentCallsProvider);
        container->invalidate(smsThreadsProvider);
        container->invalidate(voicemailsProvider);
        // All three lists were invalidated, so all three must have ended their reload before the
        // items are compared.
        ASSERT_TRUE(waitUntil([&] {
            return !container->read(recentCallsProvider).isLoading() && !container->read(smsThreadsProvider).isLoading()
                && !container->read(voicemailsProvider).isLoading();
        }, 15000));
        harness.waitForFrame();
        // The guarded pointer becomes null when its item is deleted. A row built anew therefore
        // cannot pass for the old one, even if it happened to be given the same address.
        EXPECT_EQ(findNamedItem(page, row + QStringLiteral("0")), first.data()) << tab.segment;
        expectClean(harness);
    }

    // The answers have uses left, so they have to be cleared before the lists are invalidated, or
    // the next read would get them again.
    backend->clearFaults();
    container->invalidate(recentCallsProvider);
    container->invalidate(smsThreadsProvider);
    container->invalidate(voicemailsProvider);
}

// A contact with a page of calls (the server's 100, one short): the person page builds the calls
// on screen only, a live pull that changes one call and brings a new one changes those rows and
// keeps every other row's item, and the first call is built again once scrolled back to.
TEST_F(CallPagesTest, ThePersonPageBuildsOnlyTheCallsOnScreen)
{
    // With the new call of the second answer this makes 100, so the rows still fit the one page
    // that the answers declare.
    constexpr int kCalls = 99;
    // Every call with Ada's number, the newest first; `longer` lasts 10 minutes, `fresh` first.
    const auto answer = [](int longer, bool fresh) {
        json calls = json::array();
        const auto call = [](const std::string &id, int n, int seconds) {
            // Odd numbers are inbound, which makes call 1 an incoming one. The calls share one
            // start time, so it cannot order them; the test relies on the order of the answer
            // being kept.
            return json{{"id", id}, {"direction", n % 2 ? "inbound" : "outbound"}, {"answered_at", "2026-03-01T10:00:00Z"},
                        {"counterpart", "+14155550199"}, {"started_at", "2026-03-01T10:00:00Z"}, {"duration_seconds", seconds}};
        };
        if (fresh)
            calls.push_back(call("call_ada_new", 1, 5));
        // A value of -1 for the longer call matches no n and leaves all of them at 60 seconds.
        for (int n = 0; n < kCalls; ++n)
            calls.push_back(call("call_ada_" + std::to_string(n), n, n == longer ? 600 : 60));
        return json{{"data", calls}, {"meta", {{"total", calls.size()}, {"per_page", 100}, {"current_page", 1}, {"last_page", 1}}}}.dump();
    };
    // The first answer is used up by the opening of the page. Each read after it gets the second,
    // with the new call on top and call 1 lasting 600 seconds.
    callFault("/calls", {{"mode", "status"}, {"status", 200}, {"body", answer(-1, false)}, {"times", 1}});
    callFault("/calls", {{"mode", "status"}, {"status", 200}, {"body", answer(1, true)}, {"times", 100}});
    container->invalidate(recentCallsProvider);
    QmlHarness harness;
    QQuickItem *page = open(harness, callContactScreenUrl(), {{QStringLiteral("contactId"), QStringLiteral("ct_ada")}});
    ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
    const QString row = QStringLiteral("call-detail-recent-");
    ASSERT_TRUE(waitUntil([&] { return findNamedItem(page, row + QStringLiteral("call_ada_0")) != nullptr; }, 15000));
    harness.waitForFrame();
    // More than five shows that the list really fills the page, and fewer than 50 that it did not
    // build all 99 calls.
    EXPECT_GT(countNamed(page, row), 5);
    EXPECT_LT(countNamed(page, row), 50);
    EXPECT_TRUE(findNamedItem(page, QStringLiteral("call-detail-name")));
    EXPECT_TRUE(textsUnder(findNamedItem(page, row + QStringLiteral("call_ada_1"))).contains(QStringLiteral("Incoming")));
    EXPECT_TRUE(harness.saveScreenshot(QStringLiteral("call_contact_many_calls")));

    // The pull: a new call on top, the second one longer.
    const QPointer<QQuickItem> first = findNamedItem(page, row + QStringLiteral("call_ada_0"));
    const QPointer<QQuickItem> second = findNamedItem(page, row + QStringLiteral("call_ada_1"));
    // Taken before the pull, because the same item is expected to change its texts in place
    // afterwards.
    const QStringList before = textsUnder(second);
    container->invalidate(recentCallsProvider);
    ASSERT_TRUE(waitUntil([&] { return findNamedItem(page, row + QStringLiteral("call_ada_new")) != nullptr; }, 15000));
    harness.waitForFrame();
    EXPECT_EQ(findNamedItem(page, row + QStringLiteral("call_ada_0")), first.data());
    // The item is the same one as before although its call has changed: its duration goes from
    // 1:00 to 10:00, which is 60 seconds against 600.
    EXPECT_EQ(findNamedItem(page, row + QStringLiteral("call_ada_1")), second.data());
    EXPECT_TRUE(before.contains(QStringLiteral("1:00"))) << before.join(u'|').toStdString();
    EXPECT_TRUE(textsUnder(second).contains(QStringLiteral("10:00"))) << textsUnder(second).join(u'|').toStdString();
    EXPECT_LT(countNamed(page, row), 50);

    auto *list = findNamedItem(page, QStringLiteral("call-detail-list"));
    ASSERT_TRUE(list);
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    harness.waitForFrame();
    // At the end the last call has an item and the first has none, so rows out of view are really
    // taken down and not just hidden.
    EXPECT_TRUE(findNamedItem(page, row + QStringLiteral("call_ada_98")));
    EXPECT_FALSE(findNamedItem(page, row + QStringLiteral("call_ada_0")));
    EXPECT_LT(countNamed(page, row), 50);
    QMetaObject::invokeMethod(list, "positionViewAtBeginning");
    harness.waitForFrame();
    EXPECT_TRUE(findNamedItem(page, row + QStringLiteral("call_ada_0")));
    // Back at the top the name is in place again above the calls.
    EXPECT_TRUE(findNamedItem(page, QStringLiteral("call-detail-name"))->isVisible());
    expectClean(harness);

    backend->clearFaults();
    container->invalidate(recentCallsProvider);
}

// The SMS tab scrolled to its end: a conversation 36 places down, above the rows on show, that
// gets a new message moves to the top in one step, and the row at the top of the view stays.
// A pull that changes too much for steps starts the list over, and that row still stays.
TEST_F(CallPagesTest, AConversationMovingToTheTopKeepsTheViewWhereItWas)
{
    // 60 conversations, enough to leave the thirty-seventh far above the view once the list is at
    // its end.
    const int count = 60;
    // `raised` first; odd conversations below `dropped` gone and `fresh` new ones among them.
    const auto answer = [count](int raised, int dropped = 0, int fresh = 0) {
        json threads = json::array();
        const auto thread = [](const std::string &id, int n, const std::string &when) {
            return json{{"id", id}, {"participants", json::array({"+1415557" + std::to_string(1000 + n)})},
                        {"preview", "Message " + std::to_string(n)}, {"last_message_at", when}, {"unread_count", 0}};
        };
        // A negative value raises none. The raised one gets the 30th of March, later than the
        // others, whose dates begin on the 29th.
        if (raised >= 0)
            threads.push_back(thread("th_far_" + std::to_string(raised), raised, "2026-03-30T10:00:00Z"));
        for (int n = 0; n < count; ++n) {
            // Each n is older than the one before: n = 0 is the 29th at 09:00, n = 2 the 29th at
            // 07:00, n = 3 the 28th at 09:00 and n = 59 the 10th at 07:00. The day keeps two
            // digits and the hour one, as the text needs.
            const std::string when = "2026-03-" + std::to_string(29 - n / 3) + "T0" + std::to_string(9 - n % 3) + ":00:00Z";
            if (n < fresh)
                threads.push_back(thread("th_new_" + std::to_string(n), 100 + n, when));
            // The raised one is skipped here because it is already on top; added twice, it would
            // give two rows with the same key.
            if (n != raised && !(n < dropped && n % 2 == 1))
                threads.push_back(thread("th_far_" + std::to_string(n), n, when));
        }
        return json{{"data", threads}, {"meta", {{"total", threads.size()}, {"per_page", 100}, {"current_page", 1}, {"last_page", 1}}}}.dump();
    };
    // Used in this order: the opening of the page, the first pull that only raises number 36, and
    // after that the large change. The last one has 1 raised, 36 new and 41 old conversations, 78
    // in all.
    callFault("/threads", {{"mode", "status"}, {"status", 200}, {"body", answer(-1)}, {"times", 1}});
    callFault("/threads", {{"mode", "status"}, {"status", 200}, {"body", answer(36)}, {"times", 1}});
    callFault("/threads", {{"mode", "status"}, {"status", 200}, {"body", answer(36, 36, 36)}, {"times", 100}});
    container->invalidate(smsThreadsProvider);
    QmlHarness harness;
    QQuickItem *page = open(harness, callHomeScreenUrl(), {{QStringLiteral("segment"), QStringLiteral("sms")}});
    ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
    ASSERT_TRUE(waitUntil([&] { return findNamedItem(page, QStringLiteral("call-sms-th_far_0")) != nullptr; }, 15000));
    harness.waitForFrame();
    auto *list = findNamedItem(page, QStringLiteral("call-tab-sms"));
    ASSERT_TRUE(list);
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    harness.waitForFrame();
    // Names the row under the top edge of the view. The position is in content coordinates, and
    // the 2 pixels put it inside the row and not on the border between two.
    const auto topRow = [&] {
        QQuickItem *row = nullptr;
        QMetaObject::invokeMethod(list, "itemAt", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(qreal, list->width() / 2),
                                  Q_ARG(qreal, list->property("contentY").toReal() + 2));
        return row ? row->objectName() : QStringLiteral("none");
    };
    const QString before = topRow();
    ASSERT_TRUE(before.startsWith(QLatin1String("call-sms-th_far_"))) << before.toStdString();
    // The prefix is 16 characters long, so the rest of the name is the conversation's number. It
    // has to be above 36 for the raised one to leave from above the view, which is the case that
    // could shift the rows.
    ASSERT_GT(before.mid(16).toInt(), 36) << before.toStdString();
    // Shows that the view is well down the list, so that a jump to the top after a pull would be
    // noticed.
    ASSERT_GT(list->property("contentY").toReal(), 1000);
    auto *vm = pageModel<CallHomeModel>(page);
    // Invalidates, waits until the reload is over and then lets two frames pass, so the view's
    // position is read after the changed rows have been drawn.
    const auto pull = [&] {
        container->invalidate(smsThreadsProvider);
        EXPECT_TRUE(waitUntil([&] { return !container->read(smsThreadsProvider).isLoading(); }, 15000));
        harness.waitForFrame();
        harness.waitForFrame();
    };

    // Tells the two ways of updating apart: no reset means that the rows were moved in steps, a
    // reset means that the list was started over.
    QSignalSpy reset(vm->rows(), &QAbstractItemModel::modelReset);
    pull();
    ASSERT_EQ(vm->rows()->rows().first().key, "th_far_36");
    EXPECT_EQ(reset.size(), 0);
    // Moving one row from above the view to the top leaves as many rows above the view as before,
    // so the row under the edge must be the same.
    EXPECT_EQ(topRow(), before);
    EXPECT_GT(list->property("contentY").toReal(), 1000);

    pull();
    // Row 0 is still number 36, so the first new conversation is row 1. value() gives a default
    // row when the list is too short, which fails the comparison without breaking the run.
    ASSERT_EQ(vm->rows()->rows().value(1).key, "th_new_0");
    EXPECT_EQ(reset.size(), 1);
    EXPECT_EQ(topRow(), before);
    expectClean(harness);
    backend->clearFaults();
    container->invalidate(smsThreadsProvider);
}

// A conversation of 300 messages opens at the newest with the bubbles on screen built; its
// live pull keeps every bubble's item, with nothing new and when one more message came, and
// the view eases down to that message.
TEST_F(CallPagesTest, ALongConversationBuildsOnlyTheBubblesOnScreen)
{
    // Minutes run from 10 to 29 and the day goes up every 20 messages, so the times rise with n:
    // message 299 is on the 24th at 10:29 and message 300 on the 25th at 10:10.
    const auto answer = [](int count) {
        json messages = json::array();
        for (int n = count - 1; n >= 0; --n) {  // newest first, as the server sends them
            messages.push_back({{"id", "msg_many_" + std::to_string(n)}, {"direction", n % 3 ? "inbound" : "outbound"},
                                {"body", "Message number " + std::to_string(n)},
                                {"created_at", "2026-03-" + std::to_string(10 + n / 20) + "T10:" + std::to_string(10 + n % 20) + ":00Z"}});
        }
        return json{{"data", messages}, {"meta", {{"total", count}, {"per_page", count}, {"current_page", 1}, {"last_page", 1}}}}.dump();
    };
    const QString thread = QStringLiteral("th_ada");
    callFault("/threads/th_ada/messages", {{"mode", "status"}, {"status", 200}, {"body", answer(300)}, {"times", 100}});
    container->invalidate(smsMessagesProvider(thread));

    QmlHarness harness;
    QQuickItem *page = open(harness, callSmsThreadScreenUrl(), {{QStringLiteral("threadId"), thread}, {QStringLiteral("to"), QVariant()}});
    ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
    // The second newest of the messages 0 to 299. It is on screen when the page opens at its end
    // and is expected to stay built when one more message arrives below it.
    const QString shownName = QStringLiteral("call-bubble-msg_many_298");
    ASSERT_TRUE(waitUntil([&] { return findNamedItem(page, shownName) != nullptr; }, 15000));
    harness.waitForFrame();
    EXPECT_LT(countNamed(page, QStringLiteral("call-bubble-msg_many_")), 50);
    // A guarded pointer, so that a bubble deleted and built again does not count as the one kept.
    const QPointer<QQuickItem> shown = findNamedItem(page, shownName);

    // Nothing new, then one more message.
    const auto pull = [&] {
        // Returns the result of the wait and leaves the ASSERT to the test itself, where it can
        // end the test.
        container->invalidate(smsMessagesProvider(thread));
        return waitUntil([&] { return !container->read(smsMessagesProvider(thread)).isLoading(); }, 15000);
    };
    ASSERT_TRUE(pull());
    harness.waitForFrame();
    EXPECT_EQ(findNamedItem(page, shownName), shown.data());
    // The answer with 300 messages has uses left and stands first in the queue, so it has to go
    // before the one with 301 can be served.
    backend->clearFaults();
    callFault("/threads/th_ada/messages", {{"mode", "status"}, {"status", 200}, {"body", answer(301)}, {"times", 100}});
    QQuickItem *bubbles = findNamedItem(page, QStringLiteral("call-sms-bubbles"));
    ASSERT_TRUE(bubbles);
    // The signal is named as text, because the bubbles are known here only as a plain item whose
    // C++ type does not declare it. The spy has to exist before the pull, or it would miss the
    // start of the move.
    QSignalSpy eased(bubbles, SIGNAL(easingToNewestChanged()));
    ASSERT_TRUE(pull());
    ASSERT_TRUE(waitUntil([&] { return findNamedItem(page, QStringLiteral("call-bubble-msg_many_300")) != nullptr; }));
    // The view eases down to the newest message, and ends there.
    ASSERT_TRUE(waitUntil([&] { return eased.size() >= 2; }));
    // Two changes of the flag mean that the easing began and ended, so the position read here is
    // the final one and not one along the way.
    EXPECT_TRUE(bubbles->property("atYEnd").toBool());
    harness.waitForFrame();
    EXPECT_EQ(findNamedItem(page, shownName), shown.data());
    EXPECT_LT(countNamed(page, QStringLiteral("call-bubble-msg_many_")), 50);
    expectClean(harness);

    // Message 300 exists only in this test's answer; the tests that follow open the same
    // conversation.
    backend->clearFaults();
    container->invalidate(smsMessagesProvider(thread));
}

TEST_F(CallPagesTest, ConversationVoicemailKeypadAndNumbers)
{
    {
        // Each page has a harness in a block of its own, so one page and its window are gone
        // before the next is built.
        QmlHarness harness;
        QQuickItem *page = open(harness, callSmsThreadScreenUrl(),
                                {{QStringLiteral("threadId"), QStringLiteral("th_ada")}, {QStringLiteral("to"), QVariant()}});
        ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
        auto *vm = pageModel<CallSmsThreadModel>(page);
        // Ready alone would be early for the screenshot: the composer's sender line arrives
        // separately.
        ASSERT_TRUE(vm && waitUntil([&] { return vm->state() == "ready" && vm->composer().value("fromShown").toBool(); }));
        harness.waitForFrame();
        EXPECT_TRUE(findNamedItem(page, QStringLiteral("call-bubble-msg_1")));
        EXPECT_EQ(textOf(page, QStringLiteral("call-sms-title")), "Ada Lovelace");
        EXPECT_TRUE(harness.saveScreenshot(QStringLiteral("call_conversation")));
        expectClean(harness);
    }
    {
        QmlHarness harness;
        // An id that the back end does not know is expected to end in a state of its own, with a
        // text on the page, and without a QML warning.
        QQuickItem *page = open(harness, callSmsThreadScreenUrl(), {{QStringLiteral("threadId"), QStringLiteral("nope")}});
        auto *vm = pageModel<CallSmsThreadModel>(page);
        ASSERT_TRUE(vm && waitUntil([&] { return vm->state() == "notFound"; }));
        harness.waitForFrame();
        EXPECT_TRUE(findNamedItem(page, QStringLiteral("call-sms-not-found"))->isVisible());
        expectClean(harness);
    }
    {
        QmlHarness harness;
        QQuickItem *page = open(harness, callVoicemailScreenUrl(), {{QStringLiteral("messageId"), QStringLiteral("vm_ada")}});
        auto *vm = pageModel<CallVoicemailModel>(page);
        ASSERT_TRUE(vm && waitUntil([&] { return vm->state() == "ready"; }));
        harness.waitForFrame();
        // Nothing has been played yet, so the position stands at zero.
        EXPECT_EQ(textOf(page, QStringLiteral("call-vm-position")), "0:00");
        EXPECT_TRUE(harness.saveScreenshot(QStringLiteral("call_voicemail")));
        expectClean(harness);
    }
    {
        QmlHarness harness;
        QQuickItem *page = open(harness, callKeypadSheetUrl(), {{QStringLiteral("fromSms"), true}});
        auto *vm = pageModel<CallKeypadModel>(page);
        // The line called from has to be there before the screenshot; the digits are then pressed
        // through the model as the keys would do.
        ASSERT_TRUE(vm && waitUntil([&] { return !vm->fromLine().isEmpty(); }));
        vm->press(QStringLiteral("4"));
        vm->press(QStringLiteral("1"));
        vm->press(QStringLiteral("5"));
        harness.waitForFrame();
        EXPECT_EQ(textOf(page, QStringLiteral("call-keypad-display")), "415");
        EXPECT_TRUE(findNamedItem(page, QStringLiteral("call-keypad-backspace"))->isVisible());
        EXPECT_TRUE(harness.saveScreenshot(QStringLiteral("call_keypad")));
        expectClean(harness);
    }
    {
        QmlHarness harness;
        QQuickItem *page = open(harness, callNumbersSheetUrl());
        auto *vm = pageModel<CallNumbersModel>(page);
        // The numbers and the balance arrive apart. A dash stands in the balance at first, so the
        // wait goes on until it is replaced.
        ASSERT_TRUE(vm && waitUntil([&] { return vm->loaded() && vm->balance().value("balance") != "—"; }));
        harness.waitForFrame();
        EXPECT_TRUE(findNamedItem(page, QStringLiteral("call-number-num_gb")));
        // The item exists but stays hidden for this account's balance.
        EXPECT_FALSE(findNamedItem(page, QStringLiteral("call-top-up-balance"))->isVisible());
        EXPECT_TRUE(harness.saveScreenshot(QStringLiteral("call_numbers_sheet")));
        expectClean(harness);
    }
}

// The line's two sheets close on Escape with nothing focused, as a tap on the barrier does;
// in a window wider than the page column the barrier dims the whole window, and a click
// beside the column closes the sheet too. Digits typed on the keyboard go to the keypad.
TEST_F(CallPagesTest, TheNumbersAndKeypadSheetsCloseOnEscapeAndOnAClickBeside)
{
    const std::pair<const char *, QUrl> sheets[] = {
        {"numbers", callNumbersSheetUrl()},
        {"keypad", callKeypadSheetUrl()},
    };
    for (const auto &[name, url] : sheets) {
        SCOPED_TRACE(name);
        QmlHarness harness;
        QQuickItem *page = open(harness, url);
        ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
        harness.window()->requestActivate();
        harness.waitForFrame();
        // The expected move is the same pop for both sheets and for both ways of closing, so an
        // older one must not be left in the log.
        log->moves.clear();
        QTest::keyClick(harness.window(), Qt::Key_Escape);
        EXPECT_EQ(log->lastMove(), QStringLiteral("pop"));
        expectClean(harness);
    }

    // In the page column of a 1400 px window, as the app shows it.
    for (const auto &[name, url] : sheets) {
        SCOPED_TRACE(name);
        QmlHarness harness;
        // The loader is 560 wide and centred in 1400, so it covers 420 to 980 across. The points
        // at x = 100 used below lie well to the left of it.
        QQuickItem *window = harness.show(QStringLiteral(R"(
            import QtQuick
            Rectangle {
                width: 1400; height: 820
                color: "white"
                Loader {
                    objectName: "column"
                    width: 560; height: parent.height
                    anchors.horizontalCenter: parent.horizontalCenter
                    source: "%1"
                }
            }
        )").arg(url.toString()).toUtf8());
        ASSERT_TRUE(window) << harness.warnings().join('\n').toStdString();
        harness.window()->requestActivate();
        harness.waitForFrame();
        const QImage shot = harness.grab();
        // The window is filled with white, a grey of 255. A value under 160 at a point outside the
        // column therefore shows that the barrier reaches beyond the sheet's own width.
        EXPECT_LT(qGray(shot.pixel(100, 100)), 160) << "the window beside the column is not dimmed";
        log->moves.clear();
        QTest::mouseClick(harness.window(), Qt::LeftButton, {}, QPoint(100, 400));
        EXPECT_EQ(log->lastMove(), QStringLiteral("pop"));
        if (QLatin1String(name) == QLatin1String("numbers")) {
            EXPECT_TRUE(harness.saveScreenshot(QStringLiteral("call_numbers_sheet_wide")));
        }
        expectClean(harness);
    }

    // Digits, the star, the hash and a plus typed on the keyboard dial; Backspace takes one back.
    QmlHarness harness;
    QQuickItem *page = open(harness, callKeypadSheetUrl());
    ASSERT_TRUE(page);
    harness.window()->requestActivate();
    auto *vm = pageModel<CallKeypadModel>(page);
    ASSERT_TRUE(vm);
    // The letter in the middle is dropped and the rest is kept in order, so +44a7*#9 leaves
    // +447*#9.
    typeText(harness.window(), QStringLiteral("+44a7*#9"));
    EXPECT_EQ(vm->typed(), QStringLiteral("+447*#9"));
    QTest::keyClick(harness.window(), Qt::Key_Backspace);
    EXPECT_EQ(vm->typed(), QStringLiteral("+447*#"));
    harness.waitForFrame();
    // The display is compared as well as the model, so that the typed keys are known to have
    // reached the page.
    EXPECT_EQ(textOf(page, QStringLiteral("call-keypad-display")), "+447*#");
    expectClean(harness);
}

// The add-to-call sheet, opened from ADD by Return, is a sheet for the keyboard: Tab walks its
// controls only, and Escape, a click beside it and its Cancel each close it and give ADD the
// keyboard back.
TEST_F(CallPagesTest, TheAddSheetKeepsTabInsideAndGivesTheKeyboardBackToAdd)
{
    // The call must be in place before the provider is invalidated, since the read that follows
    // takes the value as it stands then.
    serverCall = ActiveCall{.id = QStringLiteral("CA9"), .startedAt = QDateTime::currentDateTime(),
                            .status = CallLiveStatus::connected, .contactName = QStringLiteral("Ada Lovelace")};
    container->invalidate(activeCallProvider);
    // Runs on every way out of the test, a failed ASSERT included. A call left behind would break
    // the later test that expects the in-call page without one.
    const auto noCall = qScopeGuard([this] {
        serverCall.reset();
        container->invalidate(activeCallProvider);
    });
    // Walks up through the parents, counting the root itself as inside. With no focused item the
    // loop ends at once and the answer is false, so lost focus fails the check too.
    const auto within = [](QQuickItem *item, QQuickItem *root) {
        for (; item; item = item->parentItem()) {
            if (item == root)
                return true;
        }
        return false;
    };
    for (const char *closer : {"Escape", "a click beside", "Cancel"}) {
        SCOPED_TRACE(closer);
        QmlHarness harness;
        QQuickItem *page = open(harness, callInCallScreenUrl());
        ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
        auto *vm = pageModel<CallInCallModel>(page);
        ASSERT_TRUE(vm && waitUntil([&] { return vm->state() == "call"; }));
        harness.waitForFrame();
        QQuickWindow *window = harness.window();
        window->requestActivate();
        ASSERT_TRUE(tabTo(*window, QStringLiteral("call-incall-add"), 20));
        // Kept to compare with the focused item after closing. It is the item that really has the
        // focus, whatever its name.
        QQuickItem *add = window->activeFocusItem();
        QTest::keyClick(window, Qt::Key_Return);
        QQuickItem *sheet = nullptr;
        // Up once its foot is at the window's foot.
        ASSERT_TRUE(waitUntil([&] {
            // Looked for under the window's content and not under the page, so the sheet is found
            // even if it is shown outside the page's own tree.
            sheet = findNamedItem(window->contentItem(), QStringLiteral("call-add-sheet"));
            // The sheet exists before it has finished rising. Its foot within one pixel of the
            // window's foot means that it stands still, and the keys and the click are sent only
            // then.
            return sheet && sheet->isVisible() && sheet->height() > 0 &&
                   qAbs(sheet->mapToScene(QPointF(0, sheet->height())).y() - window->height()) < 1;
        }));
        if (QLatin1String(closer) == QLatin1String("Escape")) {
            EXPECT_TRUE(harness.saveScreenshot(QStringLiteral("call_add_sheet_over_the_call")));
        }
        QStringList walked;
        // Six presses, each checked by itself, so a single step out of the sheet is noticed even
        // if the next one comes back in.
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(window, Qt::Key_Tab);
            walked.append(focusedName(*window));
            EXPECT_TRUE(within(window->activeFocusItem(), sheet)) << "Tab left the sheet for " << walked.back().toStdString();
        }
        EXPECT_TRUE(walked.contains(QStringLiteral("call-add-field"))) << walked.join(' ').toStdString();
        if (QLatin1String(closer) == QLatin1String("Escape")) {
            QTest::keyClick(window, Qt::Key_Escape);
        } else if (QLatin1String(closer) == QLatin1String("a click beside")) {
            // Ten pixels from the top of the window, above a sheet that stands at its foot.
            QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(window->width() / 2, 10));
        } else {
            // The cancel control is reached with Tab as well, so this way of closing needs no
            // mouse.
            ASSERT_TRUE(tabTo(*window, QStringLiteral("call-add-cancel"), 8));
            QTest::keyClick(window, Qt::Key_Space);
        }
        // Both have to be true: the model says closed, and the sheet's item is gone. The focus is
        // compared only after that.
        ASSERT_TRUE(waitUntil([&] { return !vm->addOpen() && !findNamedItem(window->contentItem(), QStringLiteral("call-add-sheet")); }));
        EXPECT_EQ(window->activeFocusItem(), add) << focusedName(*window).toStdString();
        expectClean(harness);
    }
}

TEST_F(CallPagesTest, SettingsPagesOfTheLine)
{
    // A table of pages that need the same treatment: open, wait for an item that depends on data,
    // take the screenshot, check for warnings.
    struct Case {
        QUrl url;
        const char *shot;
        const char *ready;  // an item that shows once the data is there
    } cases[] = {
        {callForwardingScreenUrl(), "call_forwarding", "call-when-always"},
        {callGreetingScreenUrl(), "call_greeting", "call-rings-4"},
        {callPlanScreenUrl(), "call_plan", "call-plan-number-num_gb"},
        {callBalanceScreenUrl(), "call_balance", "call-balance-row-we_1"},
        {callAutoTopupScreenUrl(), "call_auto_top_up", "call-auto-amount-call-25"},
    };
    for (const Case &c : cases) {
        QmlHarness harness;
        QQuickItem *page = open(harness, c.url);
        ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
        ASSERT_TRUE(waitUntil([&] { return findNamedItem(page, QString::fromLatin1(c.ready)) != nullptr; })) << c.shot;
        // The item's existence says nothing about what is still moving or loading around it, so
        // events are processed for 200 ms before the picture is taken.
        QTest::qWait(200);
        EXPECT_TRUE(harness.saveScreenshot(QString::fromLatin1(c.shot)));
        expectClean(harness);
    }
}

}  // namespace
}  // namespace ostrel::call::test

namespace ostrel::call::test {
namespace {

TEST_F(CallPagesTest, PeopleAndTheInCallPage)
{
    // As in the settings test, but with arguments, and the item waited for also has to be visible.
    struct Case {
        QUrl url;
        QVariantMap arguments;
        const char *shot;
        const char *ready;
    } cases[] = {
        {callDetailScreenUrl(), {{"callId", "call_2"}}, "call_detail", "call-detail-name"},
        {callContactScreenUrl(), {{"contactId", "ct_ada"}}, "call_contact", "call-detail-number-+14155550199"},
        {callContactNewScreenUrl(), {{"number", "+442071838751"}}, "call_contact_new", "call-new-phone"},
        {callInCallScreenUrl(), {}, "call_in_call_none", "call-incall-none"},
        {callVerifyPhoneScreenUrl(), {}, "call_verify_phone", "call-verify-send"},
        {callAddSheetUrl(), {{"partyName", "Ada Lovelace"}}, "call_add_sheet", "call-add-hold-line"},
    };
    for (const Case &c : cases) {
        QmlHarness harness;
        QQuickItem *page = open(harness, c.url, c.arguments);
        ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
        // A component that is not a page takes its arguments as its own properties.
        for (auto it = c.arguments.begin(); it != c.arguments.end(); ++it) {
            // Asked first, because setting an unknown name on a QObject would quietly create a
            // dynamic property that no binding reads.
            if (page->property(it.key().toLatin1().constData()).isValid())
                page->setProperty(it.key().toLatin1().constData(), it.value());
        }
        // The case of the in-call page without a call holds only while no test has left an active
        // call behind.
        ASSERT_TRUE(waitUntil([&] {
            QQuickItem *item = findNamedItem(page, QString::fromLatin1(c.ready));
            return item && item->isVisible();
        })) << c.shot;
        QTest::qWait(200);
        EXPECT_TRUE(harness.saveScreenshot(QString::fromLatin1(c.shot)));
        expectClean(harness);
    }
}

}  // namespace
}  // namespace ostrel::call::test

#include "features/call/presentation/call_audio_player.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace ostrel::call::test {
namespace {

// The platform player plays the demo recording, with an audio device or without one.
TEST_F(CallPagesTest, RealPlayerPlaysTheDemoRecording)
{
    // The directory is deleted together with its content at the end of the test. It is declared
    // before the player, so it outlives the player that reads from it.
    QTemporaryDir directory;
    const QString file = callVoicemailFilePath(directory.path(), QStringLiteral("vm_ada"));
    const auto actions = container->read(callUiActionsProvider);
    ASSERT_TRUE(actions);
    // The recording is written to the file first and waited for, so the player never opens one
    // that is incomplete.
    waitOrThrow(actions->voicemailAudioTo(QStringLiteral("vm_ada"), file));
    std::unique_ptr<CallAudioPlayer> player = createMediaAudioPlayer();
    ASSERT_TRUE(player) << "the media module is missing";
    // The spy is set up before playback begins; a signal sent while the play call is still being
    // waited for would otherwise be missed.
    QSignalSpy playing(player.get(), &CallAudioPlayer::playing);
    waitOrThrow(player->playFile(file, std::chrono::milliseconds(0)));
    ASSERT_TRUE(waitUntil([&] {
        // Looks through all the signals so far and not only the last, because a short recording
        // may already have stopped again.
        for (const QList<QVariant> &args : playing) {
            if (args.value(0).toBool())
                return true;
        }
        return false;
    }));
    // Waited for, so the player has finished with the file before the directory is removed.
    waitOrThrow(player->dispose());
}

// The platform player reports a file it cannot decode, and stops playing, on every play: the
// page goes back to Play each time. It loads and fails without an audio device too.
TEST_F(CallPagesTest, RealPlayerReportsAnUndecodableFile)
{
    QTemporaryDir directory;
    const QString file = callVoicemailFilePath(directory.path(), QStringLiteral("vm_bad"));
    QFile bad(file);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // 4096 equal letters: the file exists and has a size, so the failure comes from decoding it
    // and not from opening it.
    bad.write(QByteArray(4096, 'x'));
    bad.close();
    std::unique_ptr<CallAudioPlayer> player = createMediaAudioPlayer();
    ASSERT_TRUE(player) << "the media module is missing";
    QSignalSpy failed(player.get(), &CallAudioPlayer::failed);
    QSignalSpy playing(player.get(), &CallAudioPlayer::playing);
    // Played twice, because a report that came only the first time would leave the page showing
    // playback after the second.
    for (int play = 1; play <= 2; ++play) {
        SCOPED_TRACE(play);
        waitOrThrow(player->playFile(file, std::chrono::milliseconds(0)));
        // At least as many reports as plays, so the wait also ends when there are too many; the
        // exact count is checked after it.
        ASSERT_TRUE(waitUntil([&] { return failed.size() >= play; }, 10000));
        // Gives a second report of the same failure time to arrive, which the comparison below
        // would then catch.
        QTest::qWait(100);
        EXPECT_EQ(failed.size(), play);  // one report however many ways the player says it
        // Guards last(), which needs a list that is not empty. The last signal has to say that
        // playing stopped.
        ASSERT_FALSE(playing.isEmpty());
        EXPECT_FALSE(playing.last().value(0).toBool());
    }
    waitOrThrow(player->dispose());
}

TEST_F(CallPagesTest, GetANumberAndTheAreaSearch)
{
    {
        QmlHarness harness;
        QQuickItem *page = open(harness, callGetNumberScreenUrl(),
                                {{QStringLiteral("country"), QStringLiteral("US")}, {QStringLiteral("numberType"), QVariant()},
                                 {QStringLiteral("area"), QVariant()}});
        ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
        auto *vm = pageModel<CallGetNumberModel>(page);
        ASSERT_TRUE(vm && waitUntil([&] { return findNamedItem(page, QStringLiteral("call-offer-+14155551201")) != nullptr; }));
        // Picked through the model; the marks on the page then show whether the choice reached the
        // right offer and no other of the two checked.
        vm->pick(QStringLiteral("+14155551201"));
        harness.waitForFrame();
        EXPECT_TRUE(findNamedItem(page, QStringLiteral("call-offer-mark-+14155551201"))->isVisible());
        // The other offer has a mark as well, only hidden, so it can be looked up without a null
        // check.
        EXPECT_FALSE(findNamedItem(page, QStringLiteral("call-offer-mark-+14155551200"))->isVisible());
        EXPECT_TRUE(findNamedItem(page, QStringLiteral("call-country-GB")));
        EXPECT_EQ(textOf(page, QStringLiteral("call-offers-caption")), "AVAILABLE · 3");
        EXPECT_FALSE(findNamedItem(page, QStringLiteral("call-area-clear"))->isVisible());
        QTest::qWait(200);
        EXPECT_TRUE(harness.saveScreenshot(QStringLiteral("call_get_number")));

        // The claim's emergency question, as the app asks it.
        const CallPlatform app = callPlatformOver([](const QString &) {}, [] {}, [] { return true; }, [](const QString &) {});
        // The question stays open while the task is pending, so the task is kept and not waited
        // for here: waiting now would never end, as nobody has pressed a button yet.
        auto asking = app.confirmTitled(page, QStringLiteral("Emergency calls"),
                                        QStringLiteral("Ostrel Call can't reach emergency services."),
                                        QStringLiteral("I understand"), QStringLiteral("Cancel"));
        harness.waitForFrame();
        QTest::qWait(200);
        EXPECT_TRUE(harness.saveScreenshot(QStringLiteral("call_claim_emergency")));
        // Searched by label from the window's content, since the question need not be part of the
        // page's own tree.
        QQuickItem *understood = withLabel(harness.window()->contentItem(), QStringLiteral("I understand"));
        ASSERT_TRUE(understood);
        QMetaObject::invokeMethod(understood, "press");
        // Waited for only after the press. The result is true for the confirming button.
        EXPECT_TRUE(ostrel::testing::waitOrThrow(std::move(asking)));
        expectClean(harness);
    }
    {
        QmlHarness harness;
        QQuickItem *page = open(harness, callNumberSearchScreenUrl(),
                                {{QStringLiteral("country"), QStringLiteral("US")}, {QStringLiteral("numberType"), QStringLiteral("local")}});
        ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
        // The areas have to be listed before the typing starts, so that the later state of no
        // match is a result of the word and not of an empty list.
        ASSERT_TRUE(waitUntil([&] { return findNamedItem(page, QStringLiteral("call-area-212")) != nullptr; }));
        harness.waitForFrame();
        EXPECT_EQ(textOf(page, QStringLiteral("call-search-searching")), "SEARCHING US · LOCAL NUMBERS");
        EXPECT_TRUE(harness.saveScreenshot(QStringLiteral("call_number_search")));
        auto *vm = pageModel<CallNumberSearchModel>(page);
        ASSERT_TRUE(vm);
        // Typed key by key, so the field has to keep the focus and the text while the results
        // change below it.
        const QStringList lost = typeWord(*harness.window(), findNamedItem(page, QStringLiteral("call-search-input")),
                                          QStringLiteral("Springfield"));
        EXPECT_TRUE(lost.isEmpty()) << lost.join('\n').toStdString();
        EXPECT_EQ(textOf(page, QStringLiteral("call-search-input")), "Springfield");
        // The search's result comes some time after the last key, so the state is waited for
        // before the page is looked at.
        ASSERT_TRUE(waitUntil([&] { return vm->state() == "noMatch"; }));
        harness.waitForFrame();
        EXPECT_TRUE(findNamedItem(page, QStringLiteral("call-search-no-match"))->isVisible());
        EXPECT_TRUE(harness.saveScreenshot(QStringLiteral("call_number_search_no_match")));
        expectClean(harness);
    }
}

}  // namespace
}  // namespace ostrel::call::test
