/*
 * Drives the vault's QML pages against a test back end, through their models and through mouse and
 * key events. The tests share one provider container and one VaultScreens, which the QML types are
 * registered with, so the signed-in account and the vault key carry over from test to test. A test
 * therefore sets the state it needs, and those that sign in a new account sign the demo one back
 * in at the end. Navigation is recorded, not carried out. Pages update asynchronously, so tests
 * wait for a model condition, and mostly for a frame, before looking at items.
 */
#include "qml_harness.h"
#include "vault_test_support.h"

#include "features/vault/presentation/vault_screens.h"

#include <QQuickItem>
#include <QTest>

#include <functional>

using namespace ostrel::vault;
using namespace ostrel::vault::test;
namespace core = ostrel::core;
namespace auth = ostrel::auth;

namespace {

// The vault's pages built offscreen against the test back end: every state loads without a
// single QML warning; screenshots land in screens/ of the working directory.
class VaultPagesTest : public VaultBackendTest {
public:
    // The order matters: the engine goes first because its pages use the screens, the screens go
    // next because they were built on the container, and the back end of the base class goes last.
    static void TearDownTestSuite()
    {
        QmlHarness::shutdownEngine();
        screens.reset();
        shared.reset();
        VaultBackendTest::TearDownTestSuite();
    }

protected:
    void SetUp() override
    {
        VaultBackendTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // checked here before anything is built on the back end.
        if (HasFatalFailure())
            return;
        // The singletons serve one engine for the run, so they keep one container.
        if (!shared) {
            shared = makeContainer(demoBundle());
            // The callbacks write to visited() and leave the page where it is. A test can so
            // compare where a click and a key press would have led, and go on using the same page.
            screens = std::make_unique<VaultScreens>(
                *shared, VaultNavigation{.push = [](const QString &location) { visited().push_back(location); },
                                         .pop = [] { visited().push_back(QStringLiteral("pop")); },
                                         .canPop = [] { return false; },
                                         .go = [](const QString &location) { visited().push_back(location); }});
            // Registered once per run with a plain pointer, so screens must stay alive until the
            // engine has been shut down.
            registerVaultQmlTypes(screens.get());
        }
        container = shared.get();
        // The list outlives a test, so visits of the one before are dropped here.
        visited().clear();
    }

    // A static function with a static local: the navigation callbacks outlive the fixture object
    // that made them, so they must not capture it.
    static std::vector<QString> &visited()
    {
        static std::vector<QString> locations;
        return locations;
    }

    // Loads a page at 400 by 780. The tests that count rows or move the pointer to a fixed point
    // depend on this size.
    QQuickItem *open(QmlHarness &harness, const QUrl &page, const QVariantMap &arguments = {})
    {
        return harness.showPage(page, arguments, QSize(400, 780));
    }

    static void screenshot(QmlHarness &harness, const QString &name)
    {
        EXPECT_TRUE(harness.saveScreenshot(QStringLiteral("vault_") + name));
    }
    // Gives null when no item has the name, which some tests use to check that an item was not
    // built.
    static QQuickItem *child(QQuickItem *item, const QString &name) { return findNamedItem(item, name); }
    // Unlocks the demo vault with its master password; its entries.
    VaultContents unlockTheDemoVault()
    {
        // The key is set before the entries are read, since they can be decrypted only with it.
        // The unlock goes through the repository, not the page, and leaves the shared container
        // unlocked for whatever runs next.
        container->set(vaultKeyProvider, waitOrThrow(container->read(vaultRepositoryProvider)
                                                         ->unlock(*waitOrThrow(container->future(vaultProfileProvider)).profile,
                                                                  kDemoMasterPassword)));
        return waitOrThrow(container->future(vaultItemsProvider));
    }
    // In scene coordinates, as the mouse events expect. A missing item gives the point (0, 0), so
    // a click on it misses and a later check fails, with no null access.
    static QPoint centreOf(QQuickItem *item)
    {
        return item ? item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint() : QPoint();
    }

    // Owned by the suite and released in TearDownTestSuite, not at program exit, when the engine
    // and back end would already be gone.
    static inline std::unique_ptr<core::ProviderContainer> shared;
    static inline std::unique_ptr<VaultScreens> screens;
    // Not owned: points at the shared container for the length of one test.
    core::ProviderContainer *container = nullptr;
};

TEST_F(VaultPagesTest, TheVaultPageInEachOfItsStates)
{
    QmlHarness harness;
    QQuickItem *page = open(harness, vaultScreenUrl());
    ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
    auto *vm = pageModel<VaultScreenModel>(page);
    ASSERT_TRUE(vm);
    // The profile is loaded in the background; until the status is ready the lock's view is not
    // settled.
    ASSERT_TRUE(waitUntil([&] { return vm->status() == QStringLiteral("ready"); }));
    VaultLockModel &lock = *vm->lock();
    ASSERT_EQ(lock.view(), "unlock");
    screenshot(harness, QStringLiteral("unlock"));

    // Switches the lock to the recovery code, and the second call switches it back. setFirst fills
    // the same field in both modes.
    lock.secondary();
    lock.setFirst(QStringLiteral("0A1B-2C3D"));
    screenshot(harness, QStringLiteral("recovery_mode"));
    lock.secondary();

    lock.setFirst(QStringLiteral("wrong password"));
    // Starts the unlock and returns at once. The key derivation is still running when the next
    // frame is drawn, and that is when the working sign has to be visible.
    lock.primary();
    harness.waitForFrame();
    EXPECT_TRUE(child(page, QStringLiteral("vault-lock-working"))->isVisible());
    screenshot(harness, QStringLiteral("working"));
    // Deriving a key is slow on purpose, so the waits for an unlock get a longer limit than the
    // others.
    ASSERT_TRUE(waitUntil([&] { return !lock.busy(); }, 30000));
    harness.waitForFrame();
    EXPECT_TRUE(child(page, QStringLiteral("vault-lock-error"))->isVisible());

    lock.setFirst(kDemoMasterPassword);
    lock.primary();
    // Being unlocked is not enough: the count in the title appears once the entries have been
    // loaded and decrypted.
    ASSERT_TRUE(waitUntil([&] { return !vm->locked() && vm->title() == QStringLiteral("Vault · 3"); }, 30000));
    harness.waitForFrame();
    EXPECT_TRUE(child(page, QStringLiteral("vault-health"))->isVisible());
    EXPECT_EQ(child(page, QStringLiteral("vault-title"))->property("text").toString(), "Vault · 3");
    screenshot(harness, QStringLiteral("list"));

    // One of the three demo entries matches; the title is not what shows the filter, the row count
    // is.
    vm->setSearch(QStringLiteral("bank"));
    harness.waitForFrame();
    EXPECT_EQ(vm->rows()->rowCount(), 1);
    vm->setSearch(QString());

    // A broken binding or missing property does not stop a page from loading, it only logs a
    // warning, so the tests check that none were logged.
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

// A person who opens the locked vault types the master password and presses Return, with no
// click into the field first.
TEST_F(VaultPagesTest, TheLockedPageTakesTheMasterPasswordFromTheKeyboard)
{
    // An earlier test may have left its key in the shared container, so the vault is locked before
    // the page is built.
    container->set(vaultKeyProvider, VaultKeyRef());
    QmlHarness harness;
    QQuickItem *page = open(harness, vaultScreenUrl());
    ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
    auto *vm = pageModel<VaultScreenModel>(page);
    ASSERT_TRUE(waitUntil([&] { return vm->status() == QStringLiteral("ready") && vm->locked(); }));
    harness.waitForFrame();
    // The named item is a wrapper; its "field" property holds the inner input, which is the item
    // that takes the keyboard.
    QQuickItem *field = child(page, QStringLiteral("vault-lock-first"))->property("field").value<QQuickItem *>();
    ASSERT_TRUE(field);
    // Kept for the failure message, which then names the item that has the focus in place of the
    // field.
    const QQuickItem *holder = harness.window()->activeFocusItem();
    EXPECT_TRUE(field->hasActiveFocus()) << "the keyboard is on "
                                         << (holder ? holder->metaObject()->className() : "nothing");
    // Sent key by key to the window and not to the field, so the letters arrive only if the page
    // gave the field the focus by itself. toLatin1 suffices while the password has Latin-1
    // characters alone.
    for (const QChar c : kDemoMasterPassword)
        QTest::keyClick(harness.window(), c.toLatin1());
    QTest::keyClick(harness.window(), Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return !vm->locked(); }, 30000));
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

TEST_F(VaultPagesTest, TheEntryAndNewEntryPages)
{
    const VaultContents contents = unlockTheDemoVault();
    ASSERT_FALSE(contents.entries.isEmpty());

    QmlHarness harness;
    // The page gets the entry's id as an argument and finds the entry among the decrypted ones,
    // which is why the vault was unlocked first.
    QQuickItem *item = open(harness, vaultItemScreenUrl(), {{QStringLiteral("id"), contents.entries[0].id}});
    ASSERT_TRUE(item) << harness.warnings().join('\n').toStdString();
    harness.waitForFrame();
    auto *itemVm = pageModel<VaultItemModel>(item);
    ASSERT_TRUE(itemVm);
    EXPECT_TRUE(itemVm->found());
    EXPECT_EQ(child(item, QStringLiteral("vault-item-site"))->property("text").toString(), "github.com");
    EXPECT_TRUE(child(item, QStringLiteral("vault-item-url")));
    // Changes how the password is shown for the screenshot. Neither this call nor copyPassword is
    // checked by value; both must run without a QML warning.
    itemVm->togglePassword();
    screenshot(harness, QStringLiteral("item"));
    itemVm->copyPassword();

    QmlHarness missing;
    // An id that no demo entry has: the page must still load and say so, not fail.
    QQuickItem *none = open(missing, vaultItemScreenUrl(), {{QStringLiteral("id"), 999999}});
    ASSERT_TRUE(none);
    missing.waitForFrame();
    EXPECT_TRUE(child(none, QStringLiteral("vault-item-not-found"))->isVisible());

    QmlHarness adding;
    QQuickItem *add = open(adding, vaultAddScreenUrl());
    ASSERT_TRUE(add) << adding.warnings().join('\n').toStdString();
    auto *addVm = pageModel<VaultAddModel>(add);
    ASSERT_TRUE(addVm);
    addVm->setWebsite(QStringLiteral("shop.example"));
    addVm->setUsername(QStringLiteral("demo@example.com"));
    adding.waitForFrame();
    // The test sets no password, so this text describes the one the page generated as it opened:
    // 16 characters, rated strong.
    EXPECT_EQ(child(add, QStringLiteral("vault-add-strength"))->property("text").toString(), "● STRONG · 16 CHARS · GENERATED");
    screenshot(adding, QStringLiteral("add"));

    // Each harness gathers its own warnings, so all three are checked.
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
    EXPECT_TRUE(missing.warnings().isEmpty()) << missing.warnings().join('\n').toStdString();
    EXPECT_TRUE(adding.warnings().isEmpty()) << adding.warnings().join('\n').toStdString();
    // Locks the vault again, as the next test shares this container.
    container->set(vaultKeyProvider, VaultKeyRef());
}

// By the keyboard alone, from the page as it opens: Tab reaches the lock, the add button and
// the entries in reading order, and Return on each does what a click does.
TEST_F(VaultPagesTest, TabReachesTheLockTheAddButtonAndTheEntries)
{
    const VaultContents contents = unlockTheDemoVault();
    ASSERT_FALSE(contents.entries.isEmpty());
    QmlHarness harness;
    QQuickItem *page = open(harness, vaultScreenUrl());
    ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
    auto *vm = pageModel<VaultScreenModel>(page);
    // Ready can come before the rows do, and the next lines read the first row's id.
    ASSERT_TRUE(waitUntil([&] { return vm->status() == QStringLiteral("ready") && vm->rows()->rowCount() > 0; }));
    harness.waitForFrame();
    QQuickWindow &window = *harness.window();
    // Key events reach an item only through the window's focus, so the window asks to be active
    // before any key is sent.
    window.requestActivate();
    // Row items are named after the entry's id, so the id of the model's first row gives the name
    // to look for on screen.
    const QModelIndex first = vm->rows()->index(0, 0);
    const QString firstRow = QStringLiteral("vault-row-") + first.data(VaultEntryRow::EntryIdRole).toString();

    // What a click opens.
    QTest::mouseClick(&window, Qt::LeftButton, {}, centreOf(child(page, QStringLiteral("vault-add-button"))));
    ASSERT_EQ(visited(), std::vector<QString>{QStringLiteral("/vault/add")});
    // What the click opened is kept, so the keyboard part below can be compared with it and not
    // with a location written twice.
    const QString clickedAdd = visited().back();
    QQuickItem *row = child(page, firstRow);
    ASSERT_TRUE(row);
    QTest::mouseClick(&window, Qt::LeftButton, {}, centreOf(row));
    ASSERT_EQ(visited().size(), 2U);
    const QString clickedEntry = visited().back();
    // Emptied so that the keyboard's visits are not mixed with those of the mouse.
    visited().clear();

    QStringList walked;
    // The numbers limit the steps allowed: up to 10 to the lock, the very next one for the add
    // button, and up to 3 to the first entry. walked collects the stops for the failure message.
    ASSERT_TRUE(tabTo(window, QStringLiteral("vault-lock-button"), 10, &walked)) << walked.join(' ').toStdString();
    ASSERT_TRUE(tabTo(window, QStringLiteral("vault-add-button"), 1, &walked)) << walked.join(' ').toStdString();
    QTest::keyClick(&window, Qt::Key_Return);
    ASSERT_EQ(visited(), std::vector<QString>{clickedAdd});
    ASSERT_TRUE(tabTo(window, firstRow, 3, &walked)) << walked.join(' ').toStdString();
    screenshot(harness, QStringLiteral("entry_focused"));
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_EQ(visited().back(), clickedEntry);
    // The arrows step between the entries.
    if (contents.entries.size() > 1) {
        // Down has to land on another entry, not leave the list, and Up has to come back to the
        // same one.
        QTest::keyClick(&window, Qt::Key_Down);
        EXPECT_NE(focusedName(window), firstRow);
        EXPECT_TRUE(focusedName(window).startsWith(QLatin1String("vault-row-"))) << focusedName(window).toStdString();
        QTest::keyClick(&window, Qt::Key_Up);
        EXPECT_EQ(focusedName(window), firstRow);
    }

    // Back to the lock by Shift+Tab; Return locks the vault as a click does.
    for (int i = 0; i < 4 && focusedName(window) != QStringLiteral("vault-lock-button"); ++i)
        QTest::keyClick(&window, Qt::Key_Backtab, Qt::ShiftModifier);
    // The loop above ends after four steps whether or not it arrived, so the arrival is checked
    // before Return is pressed.
    ASSERT_EQ(focusedName(window), QStringLiteral("vault-lock-button"));
    QTest::keyClick(&window, Qt::Key_Return);
    // Return has dropped the key through the page's own lock button.
    EXPECT_TRUE(waitUntil([&] { return vm->locked(); }));
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
    container->set(vaultKeyProvider, VaultKeyRef());
}

// The lock and add buttons show only an icon: the pointer resting on one shows its name.
TEST_F(VaultPagesTest, TheLockAndAddButtonsNameThemselvesUnderThePointer)
{
    unlockTheDemoVault();
    QmlHarness harness;
    QQuickItem *page = open(harness, vaultScreenUrl());
    ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
    auto *vm = pageModel<VaultScreenModel>(page);
    ASSERT_TRUE(waitUntil([&] { return vm->status() == QStringLiteral("ready"); }));
    harness.waitForFrame();
    QQuickWindow &window = *harness.window();
    // Searched from the window's content item and not from the page, as the tip need not be a
    // child of the page. A tip that exists but is hidden counts as none.
    const auto shownTip = [&]() -> QQuickItem * {
        QQuickItem *tip = child(window.contentItem(), QStringLiteral("ostrel.tip"));
        return tip && tip->isVisible() ? tip : nullptr;
    };
    // The expected names are taken from the page's own texts, so the test does not repeat their
    // wording.
    for (const auto &[button, name] : {std::pair{QStringLiteral("vault-lock-button"), vm->texts()["lock"].toString()},
                                       std::pair{QStringLiteral("vault-add-button"), vm->texts()["add"].toString()}}) {
        SCOPED_TRACE(button.toStdString());
        QQuickItem *item = child(page, button);
        ASSERT_TRUE(item);
        // Hovering alone must bring up the tip; it may come after a delay, so the next line waits.
        QTest::mouseMove(&window, centreOf(item));
        ASSERT_TRUE(waitUntil([&] { return shownTip() != nullptr; }));
        EXPECT_EQ(shownTip()->property("text").toString(), name);
        // Under the button it names.
        const QPointF tipAt = shownTip()->mapToScene(QPointF(0, 0));
        // The tip's top edge has to be lower than the button's bottom edge.
        EXPECT_GT(tipAt.y(), item->mapToScene(QPointF(0, item->height())).y());
        // Moves the pointer to an empty part of the page and waits for the tip to go. Otherwise
        // the second round could take the first button's tip for its own.
        QTest::mouseMove(&window, QPoint(200, 600));
        EXPECT_TRUE(waitUntil([&] { return shownTip() == nullptr; }));
    }
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
    container->set(vaultKeyProvider, VaultKeyRef());
}

// How many entry rows the page has built, after the rows a view let go are deleted.
int rowsBuilt(QQuickItem *item)
{
    // Items released with deleteLater stay in the tree until this event is delivered, and would be
    // counted as rows still in use.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    int count = item->objectName().startsWith(QLatin1String("vault-row-")) ? 1 : 0;
    // Walks the whole tree of visual children, so rows are found however deep the view nests them,
    // whether visible or not.
    for (QQuickItem *child : item->childItems())
        count += rowsBuilt(child);
    return count;
}

TEST_F(VaultPagesTest, ALongVaultBuildsOnlyTheRowsOnScreen)
{
    // A new account starts with an empty vault, so the 80 entries below are all there is and the
    // demo entries stay as they were.
    waitOrThrow(container->read(auth::magicLinkSessionProvider)->signIn(freshBundle()));
    const auto repository = container->read(vaultRepositoryProvider);
    // create makes the vault on the server and returns its key; putting the key in the provider is
    // what unlocks the page.
    container->set(vaultKeyProvider, waitOrThrow(repository->create(QStringLiteral("a long master password"), 600000,
                                                                     QStringLiteral("AAAA"))));
    for (int i = 0; i < 80; ++i)
        waitOrThrow(repository->save(Json{{"title", "site" + std::to_string(i) + ".example"},
                                          {"username", "user" + std::to_string(i)},
                                          {"strength", "strong"}}));
    // The entries were saved through the repository, so the provider is told to load again;
    // without this the page could show an older list.
    container->invalidate(vaultItemsProvider);

    QmlHarness harness;
    QQuickItem *page = open(harness, vaultScreenUrl());
    ASSERT_TRUE(page);
    auto *vm = pageModel<VaultScreenModel>(page);
    // Waits until all 80 entries are loaded, so the row counts below are not taken from a
    // half-filled page.
    ASSERT_TRUE(waitUntil([&] { return vm->title() == QStringLiteral("Vault · 80"); }, 30000));
    harness.waitForFrame();
    // A page 780 high shows about a dozen rows of 60; the rest wait until they scroll in.
    EXPECT_GT(rowsBuilt(page), 5);
    // 780 / 60 = 13 rows fit at most, and the view may build some more beyond the edge. The bounds
    // are loose to allow for that, yet far below 80.
    EXPECT_LT(rowsBuilt(page), 30);
    // listed() gives the order on screen: the first entry must have an item and the last must not.
    EXPECT_TRUE(child(page, QStringLiteral("vault-row-") + QString::number(vm->listed().first().id)));
    EXPECT_FALSE(child(page, QStringLiteral("vault-row-") + QString::number(vm->listed().last().id)));

    // "site7" keeps site7 and site70 to site79.
    vm->setSearch(QStringLiteral("SITE7"));
    // The view adds and removes its rows when it is laid out for the next frame, so counting
    // before that would give the old rows. The search was typed in capitals, so it must ignore
    // case.
    harness.waitForFrame();
    // One entry and ten more make 11, few enough for the last one to be built as well.
    EXPECT_EQ(rowsBuilt(page), 11);
    EXPECT_TRUE(child(page, QStringLiteral("vault-row-") + QString::number(vm->listed().last().id)));
    vm->setSearch(QString());
    harness.waitForFrame();
    // Clearing the search brings back all 80 entries, but must not build them all.
    EXPECT_LT(rowsBuilt(page), 30);

    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
    container->set(vaultKeyProvider, VaultKeyRef());
    // The next tests expect the demo account, so it is signed in again after the key is cleared.
    waitOrThrow(container->read(auth::magicLinkSessionProvider)->signIn(demoBundle()));
}

// The search is typed key by key: keys that drop the first rows, and a reload that brings a new
// entry mid-word, leave the keyboard in the field and the whole word in it.
TEST_F(VaultPagesTest, TheSearchKeepsTheKeyboardWhileTheListChanges)
{
    waitOrThrow(container->read(auth::magicLinkSessionProvider)->signIn(freshBundle()));
    const auto repository = container->read(vaultRepositoryProvider);
    container->set(vaultKeyProvider, waitOrThrow(repository->create(QStringLiteral("a long master password"), 600000,
                                                                     QStringLiteral("AAAA"))));
    // Two of the five titles contain "bank". The first, third and last do not even contain a "b",
    // so the first letter already removes rows around them.
    for (const char *title : {"aaa.example", "mybank.example", "site.example", "bankside.example", "zzz.example"})
        waitOrThrow(repository->save(Json{{"title", title}, {"username", "me"}, {"strength", "strong"}}));
    container->invalidate(vaultItemsProvider);

    QmlHarness harness;
    QQuickItem *page = open(harness, vaultScreenUrl());
    ASSERT_TRUE(page);
    auto *vm = pageModel<VaultScreenModel>(page);
    ASSERT_TRUE(waitUntil([&] { return vm->title() == QStringLiteral("Vault · 5"); }, 30000));
    harness.waitForFrame();
    // Types into the field letter by letter and returns what went wrong on the way, so an empty
    // list means that the field kept the keyboard.
    const QStringList lost = typeWord(*harness.window(), child(page, QStringLiteral("vault-search")), QStringLiteral("bank"),
                                      [&](int i) {
                                          // The new entry is saved once, at the second letter,
                                          // while the word is unfinished.
                                          if (i != 1)
                                              return;
                                          waitOrThrow(repository->save(
                                              Json{{"title", "banknotes.example"}, {"username", "me"}, {"strength", "strong"}}));
                                          container->invalidate(vaultItemsProvider);
                                          // Waiting here makes the reload finish before typing
                                          // goes on. The title counts the whole vault, 5 + 1 = 6,
                                          // though a search is already filtering the rows.
                                          EXPECT_TRUE(waitUntil([&] { return vm->title() == QStringLiteral("Vault · 6"); }, 30000));
                                      });
    EXPECT_TRUE(lost.isEmpty()) << lost.join('\n').toStdString();
    // Model and field are both checked: a reload could reset one and leave the other.
    EXPECT_EQ(vm->search(), QStringLiteral("bank"));
    EXPECT_EQ(child(page, QStringLiteral("vault-search"))->property("text").toString(), QStringLiteral("bank"));
    // "mybank", "bankside" and the new "banknotes".
    EXPECT_EQ(vm->rows()->rowCount(), 3);

    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
    container->set(vaultKeyProvider, VaultKeyRef());
    waitOrThrow(container->read(auth::magicLinkSessionProvider)->signIn(demoBundle()));
}

// Clicks the middle of an item, as a person does.
void clickOn(QmlHarness &harness, QQuickItem *item)
{
    // The item is used without a null check, so the caller has to make sure that it exists.
    QTest::mouseClick(harness.window(), Qt::LeftButton, {},
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

// A failed load says what went wrong and offers Retry; once the server is well again, Retry
// brings the page back, locked or not.
TEST_F(VaultPagesTest, AFailedLoadSaysWhatHappenedAndRetryRecovers)
{
    // The server's own message is "no". The texts expected below differ from it, so the page must
    // choose its words by the kind of failure and not show what the server sent.
    const std::string refusal = R"({"ok":false,"error":{"code":"x","message":"no"}})";
    // path and fault say which request fails and how; body is the exact text the page must show.
    // The cases run in this order on one page, first with the vault open and then with it locked.
    const struct {
        const char *path;
        nlohmann::json fault;
        const char *body;
    } cases[] = {
        // The entries, with the vault open.
        {"/api/me/vault/items", {{"mode", "drop"}}, "No internet connection. Check your network and try again."},
        {"/api/me/vault/items", {{"mode", "status"}, {"status", 500}, {"body", refusal}},
         "Something went wrong on our side. Please try again later."},
        {"/api/me/vault/items", {{"mode", "status"}, {"status", 404}, {"body", refusal}},
         "We couldn't find that. It may have been removed."},
        {"/api/me/vault/items", {{"mode", "status"}, {"status", 200}, {"body", "not json"}},
         "The server sent an answer the app couldn't read. Try again later."},
        {"/api/me/vault/items", {{"mode", "big_body"}, {"bytes", 17 << 20}},
         "The answer was too large to show. Try again later."},
        // The key profile, with the vault locked.
        {"/api/me/vault/profile", {{"mode", "status"}, {"status", 503}, {"body", refusal}},
         "Something went wrong on our side. Please try again later."},
        {"/api/me/vault/profile", {{"mode", "status"}, {"status", 401}, {"body", refusal}},
         "Your sign-in has expired. Please sign in again."},
    };
    // Fetched before any fault is set, so the unlock itself cannot fail. The same key is put back
    // for each case about the entries.
    const VaultKeyRef key = waitOrThrow(container->read(vaultRepositoryProvider)
                                            ->unlock(*waitOrThrow(container->future(vaultProfileProvider)).profile,
                                                     kDemoMasterPassword));
    QmlHarness harness;
    QQuickItem *page = open(harness, vaultScreenUrl());
    ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
    auto *vm = pageModel<VaultScreenModel>(page);
    ASSERT_TRUE(vm);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body);
        // The path decides the rest of the round: which provider is reloaded, whether the vault is
        // open, and what counts as recovered.
        const bool entries = std::string(c.path) == "/api/me/vault/items";
        nlohmann::json fault = c.fault;
        fault["path"] = c.path;
        // Limited to reading, so a request that writes to the same path would not be hit.
        fault["method"] = "GET";
        backend->clearFaults();
        // The fault has to be in place before the provider is reloaded below, or the load would
        // succeed.
        ASSERT_GE(backend->addFault(fault), 0);
        // With the key the page goes on to load the entries. Without it the page stops at the
        // lock, which needs the profile alone.
        container->set(vaultKeyProvider, entries ? key : VaultKeyRef());
        if (entries)
            container->invalidate(vaultItemsProvider);
        else
            container->invalidate(vaultProfileProvider);
        // The page was ready after the round before, so reaching the error state shows that this
        // fault had its effect.
        ASSERT_TRUE(waitUntil([&] { return vm->status() == QStringLiteral("error"); }, 30000));
        harness.waitForFrame();
        const QQuickItem *body = child(page, QStringLiteral("vault-error-body"));
        ASSERT_TRUE(body);
        EXPECT_EQ(body->property("text").toString(), c.body);
        QQuickItem *retry = child(page, QStringLiteral("vault-retry"));
        ASSERT_TRUE(retry && retry->isVisible());

        // Cleared before the click, so that the retry meets a working server.
        backend->clearFaults();
        clickOn(harness, retry);
        // A ready status alone would not show that the content came back: the three demo entries
        // must be listed again, or the lock must ask for the password.
        if (entries)
            EXPECT_TRUE(waitUntil([&] { return vm->status() == QStringLiteral("ready") && vm->rows()->rowCount() == 3; }, 30000));
        else
            EXPECT_TRUE(waitUntil([&] { return vm->status() == QStringLiteral("ready") && vm->lock()->view() == "unlock"; }, 30000));
    }
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
    container->set(vaultKeyProvider, VaultKeyRef());
}

TEST_F(VaultPagesTest, SetUpAndTheRecoveryCodePanel)
{
    // A fresh account in a container of its own, with the page's singleton on the shared one:
    // sign the shared session in as a new account instead.
    waitOrThrow(container->read(auth::magicLinkSessionProvider)->signIn(freshBundle()));
    QmlHarness harness;
    QQuickItem *page = open(harness, vaultScreenUrl());
    ASSERT_TRUE(page);
    auto *vm = pageModel<VaultScreenModel>(page);
    ASSERT_TRUE(waitUntil([&] { return vm->status() == QStringLiteral("ready"); }));
    VaultLockModel &lock = *vm->lock();
    // A new account has no vault yet, so the lock offers to create one in place of unlocking.
    ASSERT_EQ(lock.view(), "setup");
    lock.setFirst(QStringLiteral("short"));
    lock.setSecond(QStringLiteral("short"));
    // The first attempt uses a password of five letters. The screenshot is taken after it, and the
    // same form is then filled in again.
    lock.primary();
    screenshot(harness, QStringLiteral("setup"));
    lock.setFirst(QStringLiteral("a long master password"));
    lock.setSecond(QStringLiteral("a long master password"));
    lock.primary();
    // Creating the vault stretches both the password and the recovery code, hence the longer
    // limit.
    ASSERT_TRUE(waitUntil([&] { return lock.view() == QStringLiteral("recoveryCode"); }, 30000));
    // The panel is built a frame or more after the view changes; on a busy machine, later.
    ASSERT_TRUE(waitUntil([&] { return child(page, QStringLiteral("vault-lock-code")) != nullptr; }));
    harness.waitForFrame();
    // The panel must show the very code the model holds, since it is the one the vault was wrapped
    // with.
    EXPECT_EQ(child(page, QStringLiteral("vault-lock-code"))->property("text").toString(), lock.recoveryCode());
    screenshot(harness, QStringLiteral("recovery_code"));
    lock.copyCode();
    // On this panel the primary action goes on to the open vault; no password is asked for again.
    lock.primary();
    ASSERT_TRUE(waitUntil([&] { return !vm->locked() && vm->status() == QStringLiteral("ready"); }));
    harness.waitForFrame();
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
    // Gives the shared session back to the demo account, which the next test unlocks.
    waitOrThrow(container->read(auth::magicLinkSessionProvider)->signIn(demoBundle()));
}

// What was typed on a new entry and left by Escape is there again when the page opens again;
// a lock throws it away, as it holds a password.
TEST_F(VaultPagesTest, ANewEntryBegunIsThereAgainUntilTheVaultLocks)
{
    unlockTheDemoVault();
    // Kept outside the block, to be compared after the page and its window are gone.
    QString password;
    {
        // The harness lives in this block, so the page is destroyed before it is opened again.
        // Whatever comes back was kept outside the page.
        QmlHarness harness;
        QQuickItem *page = open(harness, vaultAddScreenUrl());
        ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
        auto *vm = pageModel<VaultAddModel>(page);
        vm->setWebsite(QString());  // what an earlier visit left
        vm->setUsername(QString());
        harness.waitForFrame();
        QQuickWindow &window = *harness.window();
        window.requestActivate();
        EXPECT_TRUE(typeWord(window, child(page, QStringLiteral("vault-add-website")), QStringLiteral("forum.example")).isEmpty());
        EXPECT_TRUE(typeWord(window, child(page, QStringLiteral("vault-add-username")), QStringLiteral("robin")).isEmpty());
        // The password was generated by the page and not typed. It belongs to the draft as much as
        // the typed fields do.
        password = vm->password();
        // Leaves the page without saving.
        QTest::keyClick(&window, Qt::Key_Escape);
        EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
    }
    // Builds the page anew for each check. The lambda returns nothing, as ASSERT_TRUE needs a
    // function without a return value.
    const auto reopen = [&](const std::function<void(QQuickItem *)> &check) {
        QmlHarness harness;
        QQuickItem *page = open(harness, vaultAddScreenUrl());
        ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
        harness.waitForFrame();
        check(page);
        EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
    };
    const auto textOf = [](QQuickItem *page, const QString &name) { return child(page, name)->property("text").toString(); };
    // All three fields must return, and the password must be the earlier one, not newly generated.
    reopen([&](QQuickItem *page) {
        EXPECT_EQ(textOf(page, QStringLiteral("vault-add-website")), "forum.example");
        EXPECT_EQ(textOf(page, QStringLiteral("vault-add-username")), "robin");
        EXPECT_EQ(textOf(page, QStringLiteral("vault-add-password")), password);
    });
    container->set(vaultKeyProvider, VaultKeyRef());
    // Unlocked again with the same account, so an empty form can only come from the lock in
    // between.
    unlockTheDemoVault();
    reopen([&](QQuickItem *page) {
        EXPECT_EQ(textOf(page, QStringLiteral("vault-add-website")), "");
        EXPECT_EQ(textOf(page, QStringLiteral("vault-add-username")), "");
        // The field is not expected to be empty: the page generates a password for a new draft,
        // and it must differ from the one thrown away.
        EXPECT_NE(textOf(page, QStringLiteral("vault-add-password")), password);
    });
    container->set(vaultKeyProvider, VaultKeyRef());
}

}  // namespace
