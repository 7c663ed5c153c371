/*
 * Drives the drive pages through a real QML engine and checks what a user would see: item texts,
 * visibility, dialogs, toasts and the absence of QML warnings. One container, one set of page
 * models and one account serve the whole suite, while each test opens its page in a harness of its
 * own. File and volume pages get their data from the test back end; the transfer page gets
 * hand-made states through a controller that starts no engine. As the account, the shown state and
 * the request log carry over between tests, a test sets the state it needs first and compares
 * counts with a value taken beforehand.
 */
#include "drive_test_support.h"
#include "qml_harness.h"
#include "row_signals.h"

#include "features/drive/p2p/application/p2p_controller.h"
#include "features/drive/presentation/drive_screens.h"

#include "ui/ostrel/widgets/ostrel_dialogs.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace ostrel::drive;
using namespace ostrel::drive::test;

namespace {

// A transfer controller that shows what the test gives it and starts nothing.
class ShownP2pController : public P2pController {
public:
    // Publishes a state as a tick of the real controller would. The tests read the page's model
    // straight after this call, so they rely on listeners having run by the time it returns.
    void show(P2pState next) { setState(std::move(next)); }

protected:
    // Should the provider be built again, the state last shown is kept; only a first build starts
    // from the default state. The base class's build is not called, which is what keeps an engine
    // from starting.
    P2pState build(core::Ref &) override { return stateOrNull() ? *stateOrNull() : P2pState{}; }
};

// The drive pages built offscreen against the test back end, on one account for the suite:
// every state renders without a QML warning; screenshots land in screens/.
class DrivePagesTest : public DriveBackendTest {
public:
    // The order matters: the QML engine was given a raw pointer to the screens, and the screens
    // were made from a reference to the container. Each one therefore goes before what it uses,
    // and the back end goes last.
    static void TearDownTestSuite()
    {
        QmlHarness::shutdownEngine();
        screens.reset();
        shared.reset();
        DriveBackendTest::TearDownTestSuite();
    }

protected:
    void SetUp() override
    {
        DriveBackendTest::SetUp();
        // An ASSERT that fails in the base class returns only from the base's own SetUp, so the
        // failure has to be asked for here before the back end is used.
        if (HasFatalFailure())
            return;
        // The singleton serves one engine for the run, so it keeps one container.
        if (!shared) {
            // Kept for the suite because the roster tests need this account's email to switch its
            // roster off and on.
            bundle = freshBundle();
            // The container owns the controller; the suite keeps only a weak pointer, so that this
            // access does not hold the controller past the container's end.
            shared = makeContainer(bundle, {p2pControllerProvider.overrideWith([] {
                                       auto made = std::make_shared<ShownP2pController>();
                                       shown = made;
                                       return std::static_pointer_cast<P2pController>(made);
                                   })});
            // The container outlives the test that made it, so its session is held at suite level
            // too.
            keptSession = session;
            screens = std::make_unique<DriveScreens>(*shared, recordingNavigation(log));
            registerDriveQmlTypes(screens.get());
        }
        container = shared.get();
    }

    QQuickItem *open(QmlHarness &harness, const QUrl &page, const QVariantMap &arguments = {})
    {
        // One fixed window size for every page, because the number of rows a list builds depends
        // on the height: the test with 500 files sets bounds on it.
        QQuickItem *item = harness.showPage(page, arguments, QSize(400, 780));
        if (item)
            harness.waitForFrame();
        return item;
    }
    // The files page of "My Drive" once its listing shows; null when it does not.
    DriveFilesModel *openMyDrive(QmlHarness &harness, QQuickItem *&page)
    {
        // The page is handed back through the parameter even when the listing never shows, while
        // the returned model is then null. Callers assert on the model before using either.
        page = open(harness, driveFilesScreenUrl(), {{"id", 1}, {"name", "My Drive"}});
        auto *vm = pageModel<DriveFilesModel>(page);
        if (!vm || !waitUntil([&] { return vm->view() == "data"; }))
            return nullptr;
        return vm;
    }
    static QString textOf(QQuickItem *root, const QString &name)
    {
        QQuickItem *item = findNamedItem(root, name);
        // A missing item gives a text that names it, so a failed comparison says which item was
        // absent instead of crashing on a null pointer.
        return item ? item->property("text").toString() : QStringLiteral("<missing %1>").arg(name);
    }
    static void expectClean(QmlHarness &harness)
    {
        // Called as the last step of a test, so that warnings from everything the test did are
        // included; the joined text shows them in the failure.
        EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
    }
    // The transfer page, its model and the controller the test shows states with (nulls when
    // missing).
    struct TransferPage {
        QQuickItem *page = nullptr;
        P2pScreenModel *vm = nullptr;
        std::shared_ptr<ShownP2pController> controller;
    };
    TransferPage openTransfer(QmlHarness &harness)
    {
        QQuickItem *page = open(harness, driveP2pScreenUrl());
        // The controller is looked up last, after the page has been opened: the weak pointer is
        // empty until the container has made the controller. The initializers in braces run from
        // left to right, which the second one relies on too.
        return {page, pageModel<P2pScreenModel>(page), shown.lock()};
    }
    // The first group, I5XAH65, is the device's short code. It ends up in the object names of the
    // device's items and in the sender field of its files.
    static inline const QString office = QStringLiteral("I5XAH65-QG6U4UA-WRS4JD6-KSP3KWG-VST3FQP-DG7UAHB-LRRSUBR-QLX3PAB");
    // The page's file dialog `name`: its own window and Qt's dialog in it (nulls when missing).
    struct FileDialogParts {
        QQuickWindow *frame = nullptr;
        QObject *dialog = nullptr;
    };
    static FileDialogParts fileDialogOf(QQuickItem *page, const char *name)
    {
        QQuickItem *item = findNamedItem(page, QString::fromLatin1(name));
        if (!item)
            return {};
        // The dialog shows in a window of its own, so its buttons and rows must be searched for
        // under this frame; a search from the harness window does not reach them.
        return {item->property("frame").value<QQuickWindow *>(), item->findChild<QObject *>("ostrelFileDialog")};
    }

    static inline std::unique_ptr<core::ProviderContainer> shared;
    static inline std::unique_ptr<DriveScreens> screens;
    static inline std::shared_ptr<auth::MagicLinkSession> keptSession;
    static inline api::MobileAuthBundle bundle;
    static inline std::weak_ptr<ShownP2pController> shown;
    static inline std::shared_ptr<MovesLog> log = std::make_shared<MovesLog>();
    core::ProviderContainer *container = nullptr;
};

TEST_F(DrivePagesTest, VolumesAndTheCreateDialog)
{
    QmlHarness harness;
    QQuickItem *page = open(harness, driveScreenUrl());
    ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
    auto *vm = pageModel<DriveVolumesModel>(page);
    ASSERT_TRUE(vm);
    ASSERT_TRUE(waitUntil([&] { return vm->view() == "data"; }));
    // The frame awaited in open() may have been drawn while the list was still loading. This one
    // comes after the data, so the rows exist when their texts are read.
    harness.waitForFrame();
    EXPECT_TRUE(textOf(page, "drive-volume-usage-1").endsWith(" · ready"));
    EXPECT_TRUE(harness.saveScreenshot("drive_volumes"));

    QMetaObject::invokeMethod(page, "startCreate");
    QQuickItem *dialog = nullptr;
    // The dialog is searched for from the window's content item, not from the page, and the
    // condition stores what it finds for the assertion.
    ASSERT_TRUE(waitUntil([&] { return (dialog = findNamedItem(harness.window()->contentItem(), "drive-create-dialog")); }));
    // A fixed pause, not a condition: it gives the dialog time to finish appearing before the
    // picture is taken.
    QTest::qWait(300);
    EXPECT_TRUE(harness.saveScreenshot("drive_create_volume"));
    expectClean(harness);
}

TEST_F(DrivePagesTest, FilesInEveryStateAndTheBreadcrumb)
{
    QmlHarness harness;
    QQuickItem *page = nullptr;
    auto *vm = openMyDrive(harness, page);
    ASSERT_TRUE(vm) << harness.warnings().join('\n').toStdString();
    harness.waitForFrame();
    EXPECT_EQ(textOf(page, "drive-files-title"), "My Drive");
    EXPECT_TRUE(findNamedItem(page, "drive-folder-Transfers"));
    EXPECT_TRUE(harness.saveScreenshot("drive_files_root"));

    vm->openFolder("Transfers");
    // The path has to be part of the condition. The view already says "data" for the root folder,
    // so waiting for the view alone could pass at once on the old listing.
    ASSERT_TRUE(waitUntil([&] { return vm->view() == "data" && vm->path() == "/Transfers/"; }));
    harness.waitForFrame();
    // Files 16 to 19 are in one transfer state each, so the four labels cover on the node,
    // fetching, syncing and failed.
    EXPECT_EQ(textOf(page, "drive-file-label-16"), "On your node");
    EXPECT_EQ(textOf(page, "drive-file-label-17"), "Fetching from your node…");
    EXPECT_EQ(textOf(page, "drive-file-label-18"), "Syncing to your node");
    EXPECT_EQ(textOf(page, "drive-file-label-19"), "Transfer to node failed");
    // The share button of the failed file still exists but is hidden, hence the check for
    // visibility and not for absence.
    EXPECT_FALSE(findNamedItem(page, "drive-file-share-19")->isVisible());
    EXPECT_TRUE(findNamedItem(page, "drive-breadcrumb")->isVisible());
    EXPECT_TRUE(harness.saveScreenshot("drive_files_states"));

    vm->openFolder("Nothing here");
    // No path is needed here: the view was "data" before, so "empty" can only come from the new
    // folder.
    ASSERT_TRUE(waitUntil([&] { return vm->view() == "empty"; }));
    harness.waitForFrame();
    EXPECT_EQ(textOf(page, "drive-files-message"), "This folder is empty");
    expectClean(harness);
}

// A forced update closes the open upload picker, and a pick the picker still hands over then
// uploads nothing.
TEST_F(DrivePagesTest, AForcedUpdateClosesTheUploadPickerAndItsPickUploadsNothing)
{
    QTemporaryDir dir;
    const QString picked = dir.filePath("picked.txt");
    QFile file(picked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("picked while the update was forced");
    file.close();

    QmlHarness harness;
    QQuickItem *page = nullptr;
    auto *vm = openMyDrive(harness, page);
    ASSERT_TRUE(vm) << harness.warnings().join('\n').toStdString();
    const auto [frame, dialog] = fileDialogOf(page, "driveUploadPicker");
    ASSERT_TRUE(frame && dialog);
    // The back end's request log is compared with its count at this point, so uploads made earlier
    // do not matter.
    const std::size_t uploadsBefore = countOf("POST", "/api/me/drive/files/upload-url");

    vm->upload();
    ASSERT_TRUE(waitUntil([&] { return frame->isVisible(); }));
    // The file picked in the dialog's own window.
    dialog->setProperty("currentFolder", QUrl::fromLocalFile(dir.path()));
    QQuickItem *row = nullptr;
    // A depth-first search for the dialog's row of the picked file. A lambda cannot name itself,
    // so it receives itself as `self` in order to recurse.
    const auto rowOf = [](QQuickItem *item, const auto &self) -> QQuickItem * {
        if (item->objectName().startsWith("fileDialogDelegate") && item->property("fileName") == "picked.txt")
            return item;
        for (QQuickItem *child : item->childItems()) {
            if (QQuickItem *found = self(child, self))
                return found;
        }
        return nullptr;
    };
    ASSERT_TRUE(waitUntil([&] { return (row = rowOf(frame->contentItem(), rowOf)) != nullptr; }));
    // The row was found as soon as it existed; after a frame it also has its place, which the
    // click is computed from.
    harness.waitForFrame();
    QTest::mouseClick(frame, Qt::LeftButton, {}, row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
    // The dialog must really hold the file before it is closed. Otherwise the accept below would
    // hand over nothing, and the test would pass without proving anything.
    ASSERT_TRUE(waitUntil([&] { return dialog->property("selectedFile").toUrl() == QUrl::fromLocalFile(picked); }));

    ostrel::ui::holdOstrelSurfaces(harness.window(), true);  // what the forced update's notice does
    EXPECT_TRUE(waitUntil([&] { return !frame->isVisible(); }));
    // The pick still arrives (a desktop dialog answering late).
    ASSERT_TRUE(QMetaObject::invokeMethod(dialog, "accept"));
    // Gives the accepted pick a chance to take effect, so that an upload wrongly started would be
    // seen by the two checks that follow.
    harness.waitForFrame();
    EXPECT_FALSE(vm->uploading());
    EXPECT_EQ(countOf("POST", "/api/me/drive/files/upload-url"), uploadsBefore);
    ostrel::ui::holdOstrelSurfaces(harness.window(), false);
    expectClean(harness);
}

// A visible item of `window` that shows `text`, null when none does.
QQuickItem *showing(QQuickWindow *window, const QString &text)
{
    // Returning early for a hidden or fully transparent item skips its whole subtree. That is
    // needed for opacity: a child of a transparent parent still reports its own opacity of 1. The
    // text must match exactly, and the first match in child order wins.
    const auto find = [&](QQuickItem *item, const auto &self) -> QQuickItem * {
        if (!item->isVisible() || item->opacity() == 0)
            return nullptr;
        if (item->property("text").toString() == text)
            return item;
        for (QQuickItem *child : item->childItems()) {
            if (QQuickItem *found = self(child, self))
                return found;
        }
        return nullptr;
    };
    return window ? find(window->contentItem(), find) : nullptr;
}

void clickOn(QQuickWindow *window, QQuickItem *item)
{
    // The centre of the item is mapped to window coordinates, so the item must belong to `window`
    // and have been laid out already.
    QTest::mouseClick(window, Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

// Saving a download where a file of that name is: the app asks "Replace …?" first; Cancel
// keeps the user's file byte for byte and goes back to the save dialog, whose Cancel says
// that nothing was saved. Replace writes the download over it.
TEST_F(DrivePagesTest, SavingOverAFileOfTheSameNameAsksFirst)
{
    // A home of its own, whose Downloads folder (where the save dialog starts) holds the user's
    // own Welcome.txt.
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("Downloads"))));
    const QString mine = dir.filePath(QStringLiteral("Downloads/Welcome.txt"));
    const QByteArray own("the user's own Welcome.txt, kept as it is\n");
    {
        QFile f(mine);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(own);
    }
    // Reads the file anew on each call. The placeholder keeps a deleted file apart from an emptied
    // one.
    const auto bytesOfMine = [&] {
        QFile f(mine);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    // A null value means HOME was not set at all, which differs from set but empty; the guard
    // below then unsets it again. HOME changes before the page is opened, because the save dialog
    // takes its start folder from it.
    const QByteArray formerHome = qgetenv("HOME");
    qputenv("HOME", dir.path().toUtf8());
    // Also runs when an ASSERT returns early. Locals end in reverse order, so the harness goes
    // first, then HOME is restored, and only then is the temporary home removed.
    const auto restoreHome = qScopeGuard([&] { formerHome.isNull() ? qunsetenv("HOME") : qputenv("HOME", formerHome); });
    QmlHarness harness;
    QQuickItem *page = nullptr;
    auto *vm = openMyDrive(harness, page);
    ASSERT_TRUE(vm) << harness.warnings().join('\n').toStdString();
    const auto [frame, dialog] = fileDialogOf(page, "driveSaveDialog");
    ASSERT_TRUE(frame && dialog);
    // Each toast is recorded as its text, then its kind; the checks below use positions 0 and 1.
    QSignalSpy toasts(vm, &DriveFilesModel::toast);
    const auto successes = [&] {
        int count = 0;
        for (const QList<QVariant> &toast : toasts)
            count += toast[1].toString() == QLatin1String("success");
        return count;
    };
    // An ASSERT inside this lambda ends only the lambda, so both calls are wrapped in
    // ASSERT_NO_FATAL_FAILURE to end the test as well. The frame awaited is that of the dialog's
    // own window, not of the page's.
    const auto saveIntoTheFolder = [&] {
        ASSERT_TRUE(waitUntil([&] { return frame->isVisible(); })) << "no save dialog";
        QQuickItem *save = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (save = showing(frame, QStringLiteral("Save"))) != nullptr; }));
        ASSERT_TRUE(waitForFrame(*frame));
        clickOn(frame, save);
    };

    vm->tapFile(10);  // "Welcome.txt"
    ASSERT_NO_FATAL_FAILURE(saveIntoTheFolder());
    QQuickItem *question = nullptr;
    // The question appears in the app's window, not in the save dialog's. If it never comes, the
    // message tells whether the file was overwritten, what the last toast said and which file was
    // chosen.
    ASSERT_TRUE(waitUntil([&] { return (question = showing(harness.window(), QStringLiteral("Replace Welcome.txt?"))) != nullptr; }))
        << "the save asked nothing; the file now holds " << bytesOfMine().toStdString() << "; toasts: "
        << (toasts.isEmpty() ? std::string("none") : toasts.back()[0].toString().toStdString()) << "; chosen "
        << dialog->property("selectedFile").toUrl().toString().toStdString();
    harness.waitForFrame();
    EXPECT_TRUE(harness.saveScreenshot("drive_save_replace_question"));
    // Nothing may be written while the question is still open, so the bytes are compared before
    // any answer is given.
    EXPECT_EQ(bytesOfMine(), own);
    // Both windows have a "Cancel". This one answers the question; the one looked up in `frame`
    // further down gives up the save.
    QQuickItem *cancel = showing(harness.window(), QStringLiteral("Cancel"));
    ASSERT_TRUE(cancel);
    clickOn(harness.window(), cancel);
    // Back in the save dialog, the user's file untouched.
    ASSERT_TRUE(waitUntil([&] { return frame->isVisible(); })) << "the save dialog did not come back";
    EXPECT_FALSE(showing(harness.window(), QStringLiteral("Replace Welcome.txt?")));
    QQuickItem *dialogCancel = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialogCancel = showing(frame, QStringLiteral("Cancel"))) != nullptr; }));
    ASSERT_TRUE(waitForFrame(*frame));
    clickOn(frame, dialogCancel);
    // The toast may come after the window has closed, so both are awaited before the last toast is
    // read.
    ASSERT_TRUE(waitUntil([&] { return !frame->isVisible() && !toasts.isEmpty(); }));
    EXPECT_EQ(toasts.back()[0].toString(), "Welcome.txt was not saved");
    EXPECT_EQ(toasts.back()[1].toString(), "info");
    EXPECT_EQ(successes(), 0);
    EXPECT_EQ(bytesOfMine(), own);

    // Asked again, Replace writes the download over it.
    ASSERT_TRUE(waitUntil([&] { return !vm->downloading(); }));
    // The second round begins only once the cancelled one has ended, as the wait above makes sure.
    vm->tapFile(10);
    ASSERT_NO_FATAL_FAILURE(saveIntoTheFolder());
    ASSERT_TRUE(waitUntil([&] { return showing(harness.window(), QStringLiteral("Replace Welcome.txt?")) != nullptr; }));
    QQuickItem *replace = showing(harness.window(), QStringLiteral("Replace"));
    ASSERT_TRUE(replace);
    clickOn(harness.window(), replace);
    // The cancelled round added no success, so a count of exactly one belongs to this save.
    ASSERT_TRUE(waitUntil([&] { return successes() == 1; }));
    EXPECT_TRUE(toasts.back()[0].toString().startsWith(QStringLiteral("Downloaded Welcome.txt"))) << toasts.back()[0].toString().toStdString();
    EXPECT_TRUE(bytesOfMine().contains("Welcome to Ostrel Drive")) << bytesOfMine().toStdString();
    expectClean(harness);
}

// With the roster off, "/drive" is the volumes screen.
TEST_F(DrivePagesTest, TheEntryWithoutARosterShowsTheVolumes)
{
    const auto reply = backend->call("POST", QStringLiteral("/__control/drive/p2p"),
                                     QByteArray::fromStdString(nlohmann::json{{"email", bundle.email.toStdString()}, {"enabled", false}}.dump()),
                                     {{"Content-Type", "application/json"}});
    ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
    QmlHarness harness;
    QQuickItem *page = open(harness, driveEntryScreenUrl());
    ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
    auto *vm = pageModel<DriveEntryModel>(page);
    ASSERT_TRUE(vm);
    // Waits for any view but "loading", so a wrong choice fails in the comparison below, which
    // names the view, and not as a bare timeout.
    ASSERT_TRUE(waitUntil([&] { return vm->view() != "loading"; }));
    harness.waitForFrame();
    EXPECT_EQ(vm->view(), "volumes");
    ASSERT_TRUE(waitUntil([&] { return findNamedItem(page, "driveScreen") != nullptr; }));
    expectClean(harness);
    // Back on for the other pages.
    backend->call("POST", QStringLiteral("/__control/drive/p2p"),
                  QByteArray::fromStdString(nlohmann::json{{"email", bundle.email.toStdString()}, {"enabled", true}}.dump()),
                  {{"Content-Type", "application/json"}});
}

// With the roster on, "/drive" loads the transfer page once, once the roster is known: the
// volumes page is never made on the way.
TEST_F(DrivePagesTest, TheEntryWithARosterLoadsTheTransferPageAlone)
{
    // The roster comes late, so that the page is seen while it waits.
    ASSERT_GE(backend->addFault({{"path", "/api/me/drive/p2p/peers"}, {"mode", "delay_head"}, {"ms", 300}, {"times", 1}}), 0);
    // Removes the delay even when an assertion ends the test early, so that later tests do not get
    // a late roster.
    const auto clear = qScopeGuard([] { backend->clearFaults(); });
    QmlHarness harness;
    QQuickItem *page = open(harness, driveEntryScreenUrl());
    ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
    auto *vm = pageModel<DriveEntryModel>(page);
    QQuickItem *shown = findNamedItem(page, "drive-entry-page");
    ASSERT_TRUE(vm && shown);
    // Still loading here, thanks to the delayed roster: the spy below is therefore attached before
    // any page is loaded and cannot miss one.
    ASSERT_EQ(vm->view(), "loading");
    QSignalSpy loads(shown, SIGNAL(loaded()));
    ASSERT_TRUE(waitUntil([&] { return findNamedItem(page, "driveP2pScreen") != nullptr; }));
    harness.waitForFrame();
    // Showing the volumes first and then replacing them would load twice.
    EXPECT_EQ(loads.size(), 1);
    expectClean(harness);
}

// The transfer page's devices and received files are one list model that a tick changes row
// by row: the same state again signals nothing, a newly received file is one insert.
TEST_F(DrivePagesTest, TheTransferListChangesRowByRow)
{
    QmlHarness harness;
    const auto [page, vm, controller] = openTransfer(harness);
    ASSERT_TRUE(page && vm && controller) << harness.warnings().join('\n').toStdString();
    const auto file = [](const char *name) {
        return InboxItem{QString::fromLatin1(name), 10, QStringLiteral("ZZZZZZZ"), QDateTime(QDate(2026, 1, 2), QTime(3, 4)),
                         QStringLiteral("/tmp/x/") + QString::fromLatin1(name)};
    };
    const auto state = [&](QList<InboxItem> inbox) {
        return P2pState{P2pStatus::running, QStringLiteral("ABCDEFG"),
                        {P2pDeviceView{office, QStringLiteral("Office PC"), QStringLiteral("windows"), true, false, {}}},
                        std::move(inbox)};
    };
    controller->show(state({file("b.txt"), file("a.txt")}));
    harness.waitForFrame();
    auto *rows = qobject_cast<QAbstractItemModel *>(vm->property("rows").value<QObject *>());
    ASSERT_TRUE(rows);
    // Roles are numbers in the model; looking them up by name keeps the test free of their values.
    const auto names = rows->roleNames();
    // Writes each row as one line: its kind, its name, and whether it is the first or last of its
    // group. The inbox heading has no name, so its `empty` flag is printed instead, giving
    // "inboxHead false" when files are there.
    const auto shownRows = [&] {
        QStringList out;
        for (int i = 0; i < rows->rowCount(); ++i) {
            const QModelIndex at = rows->index(i, 0);
            const QVariantMap row = rows->data(at, names.key("row")).toMap();
            out.append(rows->data(at, names.key("kind")).toString() + QLatin1Char(' ')
                       + row.value(QStringLiteral("name"), row.value(QStringLiteral("empty"))).toString()
                       + (rows->data(at, names.key("first")).toBool() ? QStringLiteral(" first") : QString())
                       + (rows->data(at, names.key("last")).toBool() ? QStringLiteral(" last") : QString()));
        }
        return out;
    };
    EXPECT_EQ(shownRows(), (QStringList{"device Office PC", "inboxHead false", "inbox b.txt first", "inbox a.txt last"}));
    EXPECT_TRUE(findNamedItem(page, "p2p-inbox-1"));

    // Attached after the first state is shown, so it counts only what later states change.
    ostrel::testing::RowSignals told(rows);
    controller->show(state({file("b.txt"), file("a.txt")}));
    EXPECT_EQ(told.all(), 0);

    controller->show(state({file("c.txt"), file("b.txt"), file("a.txt")}));
    EXPECT_EQ(shownRows(),
              (QStringList{"device Office PC", "inboxHead false", "inbox c.txt first", "inbox b.txt", "inbox a.txt last"}));
    EXPECT_EQ(told.reset.size(), 0);
    ASSERT_EQ(told.inserted.size(), 1);
    // The new file goes to row 2, after the device (row 0) and the inbox heading (row 1). The
    // "first" mark moves from b.txt to c.txt without a reset.
    EXPECT_EQ(told.inserted[0][1].toInt(), 2);
    harness.waitForFrame();
    expectClean(harness);
}

// Every tick publishes the whole roster and inbox: a device's card is built again only when
// the device changed, a received file's row only when the file or its sender's name changed.
TEST_F(DrivePagesTest, TheTransferPageBuildsARowOncePerChange)
{
    QmlHarness harness;
    const auto [page, vm, controller] = openTransfer(harness);
    ASSERT_TRUE(page && vm && controller) << harness.warnings().join('\n').toStdString();
    const QString laptop = QStringLiteral("YUZQFKE-3MI45GY-M3M2QUI-RHPLERP-CIWVE3W-CZZQT5Y-RN7MLUV-7AGJLQ3");
    const auto file = [](int i, const QString &from) {
        return InboxItem{QStringLiteral("f%1.txt").arg(i), 10, from, QDateTime(QDate(2026, 1, 2), QTime(3, 4)),
                         QStringLiteral("/tmp/x/f%1.txt").arg(i)};
    };
    P2pState state{P2pStatus::running, QStringLiteral("ABCDEFG"),
                   {P2pDeviceView{office, QStringLiteral("Office PC"), QStringLiteral("windows"), true, false, {}},
                    P2pDeviceView{laptop, QStringLiteral("MacBook Air"), QStringLiteral("macos"), false, true,
                                  {OutgoingFile{QStringLiteral("photo.jpg"), 2048, TransferState::transferring}}}},
                   {}};
    // Odd numbers come from the office and even ones from the laptop, 20 files each. The step that
    // renames the laptop counts on that.
    for (int i = 0; i < 40; ++i)
        state.inbox.append(file(i, (i % 2 ? office : laptop).left(7)));
    // The controller is shared by the suite, so rows of an earlier test may still be there.
    // Emptying the lists first makes the next count start from nothing.
    controller->show(P2pState{P2pStatus::running, QStringLiteral("ABCDEFG"), {}, {}});
    qint64 before = vm->rowsBuilt();
    controller->show(state);
    // Two device cards and 40 files; the inbox heading and the file being sent to the laptop are
    // not part of this count.
    EXPECT_EQ(vm->rowsBuilt() - before, 2 + 40);

    struct Step {
        const char *what;
        std::function<void(P2pState &)> change;
        qint64 built;
    };
    // The steps build on each other, all changing the same state. After f40 is put in front, the
    // order is f40, f0, f1, so removing index 2 takes f1, an office file. The laptop still has its
    // 20 files when it is renamed (its card and 20 rows) and when it goes (20 rows).
    const Step steps[] = {
        {"nothing but the own code", [](P2pState &s) { s.selfCode = QStringLiteral("HIJKLMN"); }, 0},
        {"one new file", [&](P2pState &s) { s.inbox.prepend(file(40, office.left(7))); }, 1},
        {"one file gone", [](P2pState &s) { s.inbox.removeAt(2); }, 0},
        {"a file delivered", [](P2pState &s) { s.devices[1].outgoing[0].state = TransferState::done; }, 1},
        {"the office online", [](P2pState &s) { s.devices[0].connected = false; }, 1},
        // The laptop's 20 files name it.
        {"the laptop renamed", [](P2pState &s) { s.devices[1].name = QStringLiteral("Work Mac"); }, 1 + 20},
        // Its files now show its code.
        {"the laptop gone", [](P2pState &s) { s.devices.removeAt(1); }, 20},
    };
    for (const Step &step : steps) {
        step.change(state);
        before = vm->rowsBuilt();
        controller->show(state);
        EXPECT_EQ(vm->rowsBuilt() - before, step.built) << step.what;
    }
    // f40 is from the office, which is still listed, so it shows the name. f0 is from the laptop,
    // which is gone, so only its code is left to show.
    EXPECT_EQ(vm->inbox()[0].toMap()["meta"], "1 KB · From Office PC");
    EXPECT_EQ(vm->inbox()[1].toMap()["meta"], "1 KB · From YUZQFKE");
    harness.waitForFrame();
    expectClean(harness);
}

// 500 files sent to one device are rows of the page's list: about two screens of them are
// built, and a file that changes or goes away changes its own row, the others keep their items.
TEST_F(DrivePagesTest, FilesSentToADeviceAreBuiltAsTheyScroll)
{
    QmlHarness harness;
    const auto [page, vm, controller] = openTransfer(harness);
    ASSERT_TRUE(page && vm && controller) << harness.warnings().join('\n').toStdString();
    // `from` drops the files before it, and `secondDone` marks file 1 as delivered. With (1, true)
    // the list thus begins with file 1, done, followed by 498 files still on their way.
    const auto sending = [&](int from, bool secondDone) {
        QList<OutgoingFile> files;
        for (int i = from; i < 500; ++i)
            files.append(OutgoingFile{QStringLiteral("file %1.txt").arg(i), 1024,
                                      secondDone && i == 1 ? TransferState::done : TransferState::transferring});
        return P2pState{P2pStatus::running, QStringLiteral("ABCDEFG"),
                        {P2pDeviceView{office, QStringLiteral("Office PC"), QStringLiteral("windows"), true, false, files}},
                        {}};
    };
    controller->show(sending(0, false));
    harness.waitForFrame();
    EXPECT_EQ(textOf(page, "p2p-outgoing-I5XAH65-0"), "file 0.txt · 1 KB · Sending…");
    // Counts the items that really exist among the 500. The lower bound shows that the list built
    // a fair number, the upper one that it did not build them all.
    int built = 0;
    for (int i = 0; i < 500; ++i)
        built += findNamedItem(page, QStringLiteral("p2p-outgoing-I5XAH65-%1").arg(i)) ? 1 : 0;
    EXPECT_GT(built, 5);
    EXPECT_LT(built, 80);

    // The first file goes and the second is delivered: the third keeps its item.
    const QPointer<QQuickItem> third = findNamedItem(page, "p2p-outgoing-I5XAH65-2");
    // The guarded pointer turns null if the item is destroyed, so the comparison at the end cannot
    // pass on an item that was built anew.
    ASSERT_TRUE(third);
    auto *rows = qobject_cast<QAbstractItemModel *>(vm->property("rows").value<QObject *>());
    ASSERT_TRUE(rows);
    ostrel::testing::RowSignals told(rows);
    controller->show(sending(1, true));
    harness.waitForFrame();
    EXPECT_EQ(told.reset.size(), 0);
    EXPECT_EQ(told.removed.size(), 1);
    EXPECT_EQ(textOf(page, "p2p-outgoing-I5XAH65-0"), "file 1.txt · 1 KB · Delivered");
    // File 2 moved up from position 2 to position 1. Its item is the same object and now goes by
    // the name of the new position.
    EXPECT_EQ(findNamedItem(page, "p2p-outgoing-I5XAH65-1"), third.data());
    expectClean(harness);
}

// Walks the one page through running with content, running without any, failed and stopped, to
// check the texts and which parts are visible in each.
TEST_F(DrivePagesTest, TransferRunningAndFailed)
{
    QmlHarness harness;
    const auto [page, vm, controller] = openTransfer(harness);
    ASSERT_TRUE(page && vm && controller) << harness.warnings().join('\n').toStdString();
    const QString laptop = QStringLiteral("YUZQFKE-3MI45GY-M3M2QUI-RHPLERP-CIWVE3W-CZZQT5Y-RN7MLUV-7AGJLQ3");
    controller->show(P2pState{
        P2pStatus::running,
        QStringLiteral("ABCDEFG"),
        {P2pDeviceView{office, QStringLiteral("Office PC"), QStringLiteral("windows"), true, false,
                       {OutgoingFile{QStringLiteral("report.pdf"), 1'500'000, TransferState::transferring},
                        OutgoingFile{QStringLiteral("notes.txt"), 1023, TransferState::done}}},
         P2pDeviceView{laptop, QStringLiteral("MacBook Air"), QStringLiteral("macos"), false, true,
                       {OutgoingFile{QStringLiteral("photo.jpg"), 1'048'576, TransferState::waitingForDevice}}}},
        {InboxItem{QStringLiteral("<b>scan</b>.png"), 2048, office.left(7), QDateTime::currentDateTime(), QStringLiteral("/tmp/x/scan.png")},
         InboxItem{QStringLiteral("old.txt"), 10, QStringLiteral("ZZZZZZZ"), QDateTime::currentDateTime(), QStringLiteral("/tmp/x/old.txt")}},
    });
    harness.waitForFrame();
    EXPECT_EQ(vm->status(), "running");
    EXPECT_EQ(textOf(page, "p2p-this-device"), "This device · ABCDEFG");
    EXPECT_EQ(textOf(page, "p2p-outgoing-I5XAH65-0"), "report.pdf · 1.4 MB · Sending…");
    EXPECT_EQ(textOf(page, "p2p-outgoing-I5XAH65-1"), "notes.txt · 1 KB · Delivered");
    EXPECT_EQ(textOf(page, "p2p-outgoing-YUZQFKE-0"), "photo.jpg · 1.0 MB · Open Ostrel on MacBook Air to receive");
    // The "new" badge and the confirm button exist for both devices; only the laptop, which still
    // needs confirming, shows them.
    EXPECT_FALSE(findNamedItem(page, "p2p-device-new-I5XAH65")->isVisible());
    EXPECT_TRUE(findNamedItem(page, "p2p-device-new-YUZQFKE")->isVisible());
    EXPECT_TRUE(findNamedItem(page, "p2p-confirm-YUZQFKE")->isVisible());
    EXPECT_FALSE(findNamedItem(page, "p2p-confirm-I5XAH65")->isVisible());
    // The sender is stored as a short code. The office's code is found among the devices and
    // becomes its name, while ZZZZZZZ matches none and stays as it is.
    EXPECT_EQ(vm->inbox()[0].toMap()["meta"], "2 KB · From Office PC");
    EXPECT_EQ(vm->inbox()[1].toMap()["meta"], "1 KB · From ZZZZZZZ");
    // Platforms read as their makers write them.
    EXPECT_EQ(textOf(page, "p2p-device-meta-I5XAH65"), "Windows · I5XAH65 · Online");
    EXPECT_EQ(textOf(page, "p2p-device-meta-YUZQFKE"), "macOS · YUZQFKE · Offline");
    EXPECT_TRUE(harness.saveScreenshot("drive_p2p_running"));

    // Running, but with no own code yet and nothing to list: the label ends after its separator,
    // and both lists show their placeholders.
    controller->show(P2pState{P2pStatus::running, std::nullopt, {}, {}});
    harness.waitForFrame();
    EXPECT_EQ(textOf(page, "p2p-this-device"), "This device · ");
    EXPECT_TRUE(findNamedItem(page, "p2p-no-devices")->isVisible());
    EXPECT_TRUE(findNamedItem(page, "p2p-empty-inbox")->isVisible());

    controller->show(P2pState{P2pStatus::failed, std::nullopt, {}, {}});
    harness.waitForFrame();
    EXPECT_EQ(textOf(page, "p2p-message-text"), "Couldn't start sending to your devices. Try again.");
    EXPECT_EQ(findNamedItem(page, "p2p-restart")->property("label").toString(), "Try again");
    EXPECT_TRUE(harness.saveScreenshot("drive_p2p_failed"));
    // The same button serves both states: "Try again" after a failure, "Start receiving" after a
    // stop.
    controller->show(P2pState{P2pStatus::stopped, std::nullopt, {}, {}});
    harness.waitForFrame();
    EXPECT_EQ(findNamedItem(page, "p2p-restart")->property("label").toString(), "Start receiving");
    expectClean(harness);
}

}  // namespace
