/*
 * Tests the drive screens at two levels: plain functions that make texts, paths and links, and the
 * volumes, files and entry models running against a test back end. A model starts loading when it
 * is built, so a test waits for its view to settle before acting on it. Outcomes then arrive as
 * signals, which spies collect: what needs the server is waited for, while a refusal made on the
 * device is checked as soon as the call returns. The row tests also listen to the list model
 * itself, to hold that small changes stay small.
 */
#include "drive_test_support.h"
#include "row_signals.h"
#include "wrong_shape_answers.h"

#include "features/drive/p2p/presentation/ostrel_drive_entry.h"
#include "features/drive/presentation/ostrel_drive_files_screen.h"
#include "features/drive/presentation/ostrel_drive_screen.h"
#include "ui/ostrel/widgets/ostrel_toast.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace ostrel::drive::test {
namespace {

api::Volume volume(qint64 quota, qint64 used, const char *status = "ready")
{
    api::Volume v;
    v.quotaBytes = quota;
    v.usedBytes = used;
    v.status = QString::fromLatin1(status);
    return v;
}

TEST(DriveScreenRules, UsageLines)
{
    const qint64 mib = 1024 * 1024;
    // "MB" here means 1024 * 1024 bytes. For the last row, 1234 MiB plus six tenths is 1,234.6 MB,
    // and 1234.6 / 2048 = 60.28%, shown as 60%. In the second row a tenth of a MiB is about 0.002%
    // of the quota and shows as 0%.
    const struct {
        api::Volume volume;
        const char *line;
    } cases[] = {
        {volume(10 * mib, 5 * mib / 2), "25% · 2.5 MB of 10 MB · ready"},
        {volume(5120 * mib, mib / 10), "0% · 0.1 MB of 5,120 MB · ready"},   // grouped, a whole size without ".0"
        {volume(0, 5, "provisioning"), "0% · 0 MB of 0 MB · provisioning"},  // no quota: a share of 0
        {volume(mib, 3 * mib), "100% · 3 MB of 1 MB · ready"},               // over the quota
        {volume(1000, 0), "0% · 0 MB of 0 MB · ready"},
        {volume(200, 1), "1% · 0 MB of 0 MB · ready"},  // 0.5 rounds up
        {volume(2048 * mib, 1234 * mib + 6 * mib / 10), "60% · 1,234.6 MB of 2,048 MB · ready"},
    };
    // Compared as UTF-8 bytes, since the expected lines hold a middle dot that is not ASCII.
    for (const auto &c : cases)
        EXPECT_EQ(driveVolumeUsageLine(c.volume).toStdString(), c.line);
}

TEST(DriveScreenRules, NewVolumeInput)
{
    // Widened before the shift and the products: 2048 * 2^30 = 2^41, which does not fit in 32
    // bits.
    const qint64 gib = qint64(1) << 30;
    // Empty `bytes` means that the input is refused. The capacity must be a whole number from 1 to
    // 2048, both ends included, with blanks around it allowed; the name must hold more than
    // blanks.
    const struct {
        const char *name;
        const char *capacity;
        std::optional<qint64> bytes;
    } cases[] = {
        {"Photos", "2048", 2048 * gib}, {"Photos", " 12 ", 12 * gib}, {"  Photos ", "1", gib},
        {"Photos", "2049", {}},         {"Photos", "0", {}},          {"Photos", "-3", {}},
        {"Photos", "ten", {}},          {"Photos", "", {}},           {"   ", "10", {}},
        {"Photos", "1.5", {}},
    };
    for (const auto &c : cases) {
        const auto read = readNewVolume(QString::fromUtf8(c.name), QString::fromUtf8(c.capacity));
        // Fatal on a mismatch, because the block below reads *c.bytes whenever `read` holds a
        // value.
        ASSERT_EQ(read.has_value(), c.bytes.has_value()) << c.name << " / " << c.capacity;
        if (read) {
            EXPECT_EQ(read->quotaBytes, *c.bytes);
            EXPECT_EQ(read->name, QStringLiteral("Photos"));
        }
    }
}

TEST(DriveScreenRules, SizesPathsAndLinks)
{
    // The unit changes at exactly 1024 bytes, and 5 MiB is still given in KB: 5 * 1024 = 5120.0,
    // without the grouping comma that the usage line has.
    EXPECT_EQ(driveFileSizeText(1023), "1023 B");
    EXPECT_EQ(driveFileSizeText(1024), "1.0 KB");
    EXPECT_EQ(driveFileSizeText(5 * 1024 * 1024), "5120.0 KB");
    // A folder path ends with a slash and so does its parent. The root is its own parent, so
    // climbing stops there.
    EXPECT_EQ(driveParentPath("/a/b/"), "/a/");
    EXPECT_EQ(driveParentPath("/a/"), "/");
    EXPECT_EQ(driveParentPath("/"), "/");
    // Only scheme, host and port of the base address are kept. Its path and query are dropped
    // before "/s/" and the token are added.
    EXPECT_EQ(driveShareLink(QUrl("https://api.example.com/api"), "tok"), "https://api.example.com/s/tok");
    EXPECT_EQ(driveShareLink(QUrl("http://127.0.0.1:8080/api?x=1"), "tok"), "http://127.0.0.1:8080/s/tok");
}

TEST(DriveScreenRules, TheSaveDialogProposesTheDownloadsFolderElseHome)
{
    QTemporaryDir home;
    const QString downloads = home.filePath(QStringLiteral("Downloads"));
    // The Downloads folder does not exist on disk yet, so the home folder is proposed even though
    // a path was given. The same path is accepted further down, once the folder has been made.
    EXPECT_EQ(driveSaveSuggestion("a.txt", downloads, home.path()), QUrl::fromLocalFile(home.filePath("a.txt")));
    EXPECT_EQ(driveSaveSuggestion("a.txt", QString(), home.path()), QUrl::fromLocalFile(home.filePath("a.txt")));
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("Downloads")));
    EXPECT_EQ(driveSaveSuggestion("a.txt", downloads, home.path()), QUrl::fromLocalFile(downloads + "/a.txt"));
}

TEST(DriveScreenRules, StateLabels)
{
    const auto file = [](bool onNode, std::optional<QString> state) {
        api::DriveFile f;
        f.onNode = onNode;
        f.downloadState = std::move(state);
        return f;
    };
    // With no download state, the label depends only on whether the file is on the node. A state,
    // when present, decides the text. The seconds appear only while this device is downloading:
    // the last line passes 12 with `false` and gets no "12s".
    EXPECT_EQ(driveStateLabel(file(true, {}), false, {}), "");
    EXPECT_EQ(driveStateLabel(file(false, {}), false, {}), "Syncing to your node");
    EXPECT_EQ(driveStateLabel(file(true, "on_node"), false, {}), "On your node");
    EXPECT_EQ(driveStateLabel(file(false, "requested"), false, {}), "Fetching from your node…");
    EXPECT_EQ(driveStateLabel(file(false, "gone"), false, {}), "Transfer to node failed");
    EXPECT_EQ(driveStateLabel(file(false, "requested"), true, 12), "Fetching from your node… 12s");
    EXPECT_EQ(driveStateLabel(file(false, "requested"), false, 12), "Fetching from your node…");
}

class DriveScreensTest : public DriveBackendTest {};

TEST_F(DriveScreensTest, AFailedVolumeListSaysWhatWentWrongAndNeverThatThereAreNone)
{
    const auto moves = std::make_shared<MovesLog>();
    // Three answers of the wrong shape: one object where a list belongs, a row without an id, and
    // a row whose id is text instead of a number.
    for (const auto &failure : ostrel::testing::listLoadFailures(R"({"data":{"id":1,"name":"Main"}})",
                                                                 R"({"data":[{"name":"Main"}]})",
                                                                 R"({"data":[{"id":"1","name":"Main"}]})")) {
        // Armed before the model exists, because the model asks for the list as soon as it is
        // built.
        ASSERT_TRUE(ostrel::testing::armOnGet(*backend, failure, "/api/me/drive/volumes")) << failure.name;
        auto container = makeContainer(freshBundle());
        DriveVolumesModel model(*container, recordingNavigation(moves));
        ASSERT_TRUE(waitUntil([&] { return model.view() == "error"; })) << failure.name << ": " << model.view().toStdString();
        EXPECT_EQ(model.texts()["loadError"].toString(), failure.said) << failure.name;
        // An empty list alone would look like an account without volumes; it is the "error" view,
        // checked above, that tells the two apart.
        EXPECT_TRUE(model.volumes().isEmpty()) << failure.name;
    }
    // The back end serves the whole suite, so a fault left armed could reach a later test.
    backend->clearFaults();
}

// The volumes screen against the back end: create (and its refusals on the device), delete.
TEST_F(DriveScreensTest, VolumesCreateAndDelete)
{
    auto container = makeContainer(freshBundle());
    auto log = std::make_shared<MovesLog>();
    DriveVolumesModel model(*container, recordingNavigation(log));
    QSignalSpy toasts(&model, &DriveVolumesModel::toast);
    ASSERT_TRUE(waitUntil([&] { return model.view() == "data"; }));
    ASSERT_EQ(model.volumes().size(), 1);
    EXPECT_EQ(model.volumes()[0].toMap()["name"], "My Drive");

    DriveCreateVolumeForm form;
    form.setName(QStringLiteral("   "));
    // The name is blank, so the refusal comes before any request. The toast is already there when
    // create returns, and the request count shows that nothing was sent.
    model.create(&form);
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts[0][0].toString(), "Enter a name and capacity of 1–2048 GB");
    EXPECT_EQ(countOf("POST", "/api/me/drive/volumes"), 0u);

    form.setName(QStringLiteral(" Work "));
    form.setCapacity(QStringLiteral("2"));
    model.create(&form);
    ASSERT_TRUE(waitUntil([&] { return toasts.size() == 2; }));
    EXPECT_EQ(toasts[1][0].toString(), "Created Work");
    // The toast and the reloaded list are separate events, so the list gets a wait of its own.
    ASSERT_TRUE(waitUntil([&] { return model.view() == "data" && model.volumes().size() == 2; }));
    const QVariantMap created = model.volumes()[1].toMap();
    // 2 GB is shown as 2,048 MB. The status after the last dot is left open, since the server
    // chooses it for a new volume.
    EXPECT_TRUE(created["usage"].toString().startsWith("0% · 0 MB of 2,048 MB · ")) << created["usage"].toString().toStdString();

    model.open(created["id"].toLongLong(), created["name"].toString());
    // The path carries only the id; the volume's name travels beside it as the extra.
    EXPECT_EQ(log->moves.back(), QStringLiteral("push /drive/volume/%1").arg(created["id"].toLongLong()));
    EXPECT_EQ(log->extras.back(), QVariant(QStringLiteral("Work")));

    model.remove(created["id"].toLongLong(), "Work");
    ASSERT_TRUE(waitUntil([&] { return toasts.size() == 3; }));
    EXPECT_EQ(toasts[2][0].toString(), "Deleted Work");
    ASSERT_TRUE(waitUntil([&] { return model.volumes().size() == 1; }));
    // The demo volume holds files: the server refuses.
    model.remove(1, "My Drive");
    ASSERT_TRUE(waitUntil([&] { return toasts.size() == 4; }));
    EXPECT_EQ(toasts[3][0].toString(), "Failed to delete, please retry");
}

// The volumes are a list model that changes row by row: a new volume is one insert after the
// last (which stops being the last), a refresh with the same answer signals nothing.
TEST_F(DriveScreensTest, TheVolumesChangeRowByRow)
{
    auto container = makeContainer(freshBundle());
    DriveVolumesModel model(*container, recordingNavigation(std::make_shared<MovesLog>()));
    QSignalSpy toasts(&model, &DriveVolumesModel::toast);
    QSignalSpy refreshed(&model, &DriveVolumesModel::refreshFinished);
    ASSERT_TRUE(waitUntil([&] { return model.view() == "data"; }));
    // The rows are fetched through the property by name. The cast gives null if the object is no
    // item model, hence the fatal check before its use.
    auto *rows = qobject_cast<QAbstractItemModel *>(model.property("rows").value<QObject *>());
    ASSERT_TRUE(rows);
    const auto names = rows->roleNames();
    // roleNames maps number to name, so the role is looked up backwards. An unknown name gives -1
    // and not 0, which is a real role (Qt::DisplayRole).
    const auto at = [&](int row, const char *role) { return rows->data(rows->index(row, 0), names.key(role, -1)); };
    ASSERT_EQ(rows->rowCount(), 1);
    EXPECT_EQ(at(0, "name").toString(), "My Drive");
    EXPECT_EQ(at(0, "usage").toString(), model.volumes()[0].toMap()["usage"].toString());
    EXPECT_TRUE(at(0, "last").toBool());

    // Attached after the first load, so that the rows inserted by that load are not counted.
    ostrel::testing::RowSignals told(rows);
    model.refresh();
    // The view already reads "data" before the refresh, so only this signal can mark its end.
    ASSERT_TRUE(waitUntil([&] { return refreshed.size() == 1; }));
    EXPECT_EQ(told.all(), 0);

    DriveCreateVolumeForm form;
    form.setName(QStringLiteral("Work"));
    form.setCapacity(QStringLiteral("2"));
    model.create(&form);
    ASSERT_TRUE(waitUntil([&] { return rows->rowCount() == 2; }));
    EXPECT_EQ(at(1, "name").toString(), "Work");
    EXPECT_TRUE(at(1, "last").toBool());
    EXPECT_FALSE(at(0, "last").toBool());
    EXPECT_EQ(told.reset.size(), 0);
    ASSERT_EQ(told.inserted.size(), 1);
    // Argument 1 of rowsInserted is the first new row: index 1, right after the old volume. The
    // single dataChanged is for row 0, which has just lost its "last" mark.
    EXPECT_EQ(told.inserted[0][1].toInt(), 1);
    ASSERT_EQ(told.changed.size(), 1);
    EXPECT_EQ(told.changed[0][0].value<QModelIndex>().row(), 0);
}

// Folders, the back action, and the entry's choice for an account whose roster is off.
TEST_F(DriveScreensTest, FoldersAndBack)
{
    auto container = makeContainer(freshBundle());
    auto log = std::make_shared<MovesLog>();
    // There is no page to pop, so back at the root has to go to the drive's own address instead.
    log->canPop = false;
    DriveFilesModel model(*container, recordingNavigation(log), 1, QString());
    EXPECT_EQ(model.title(), "Files");
    ASSERT_TRUE(waitUntil([&] { return model.view() == "data"; }));
    EXPECT_EQ(model.folders(), QStringList({"Documents", "Photos", "Transfers"}));
    EXPECT_EQ(model.crumbs().size(), 1);
    model.openFolder("Photos");
    ASSERT_TRUE(waitUntil([&] { return model.view() == "data"; }));
    // The path and the crumbs follow the call at once, so no listing is awaited before they are
    // checked.
    model.openFolder("2024");
    EXPECT_EQ(model.path(), "/Photos/2024/");
    const QVariantList crumbs = model.crumbs();
    // One crumb for the root and one for each folder: "/", "/Photos/" and "/Photos/2024/".
    ASSERT_EQ(crumbs.size(), 3);
    EXPECT_EQ(crumbs[1].toMap()["path"], "/Photos/");
    EXPECT_TRUE(crumbs[2].toMap()["last"].toBool());
    // Back climbs one folder at a time and leaves the router alone until it is called at the root,
    // which takes the third call here.
    model.back();
    EXPECT_EQ(model.path(), "/Photos/");
    model.back();
    EXPECT_EQ(model.path(), "/");
    EXPECT_TRUE(log->moves.empty());
    model.back();
    EXPECT_EQ(log->moves, std::vector<QString>{"go /drive"});
}

// Upload: refused on the device for a duplicate (nothing sent), sent otherwise; download of a
// file the node must fetch first reports its wait on the row.
TEST_F(DriveScreensTest, UploadAndDownload)
{
    auto container = makeContainer(freshBundle());
    auto log = std::make_shared<MovesLog>();
    DriveFilesModel model(*container, recordingNavigation(log), 1, QStringLiteral("My Drive"));
    QSignalSpy toasts(&model, &DriveFilesModel::toast);
    ASSERT_TRUE(waitUntil([&] { return model.view() == "data"; }));

    QTemporaryDir dir;
    // Cleaned of its leading dots, this name is "Welcome.txt", which the folder already holds. The
    // refusal below still quotes the name as the user picked it.
    const QString duplicate = dir.filePath(QStringLiteral("..Welcome.txt"));
    {
        // The block ends the life of the QFile, which closes it and writes out its buffer before
        // the model reads the file.
        QFile f(duplicate);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("again");
    }
    model.uploadPicked(QUrl::fromLocalFile(duplicate));
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts[0][0].toString(),
              "A file named ..Welcome.txt is already in this folder. Rename it or delete the old one first.");
    EXPECT_FALSE(model.uploading());
    EXPECT_EQ(countOf("POST", "/api/me/drive/files/upload-url"), 0u);

    const QString fresh = dir.filePath(QStringLiteral("notes.txt"));
    {
        QFile f(fresh);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("hello drive");
    }
    model.uploadPicked(QUrl::fromLocalFile(fresh));
    // True as soon as the call returns, before any answer has come.
    EXPECT_TRUE(model.uploading());
    ASSERT_TRUE(waitUntil([&] { return toasts.size() == 2; }));
    EXPECT_EQ(toasts[1][0].toString(), "Uploaded notes.txt");
    ASSERT_TRUE(waitUntil([&] { return !model.uploading() && model.files().size() == 2; }));

    model.goTo("/Transfers/");
    ASSERT_TRUE(waitUntil([&] { return model.view() == "data"; }));
    QSignalSpy offers(&model, &DriveFilesModel::offerRequested);
    std::vector<QString> labels;
    // The label with the waiting time exists only while the download runs, so it is gone by the
    // time the offer arrives. Each change is sampled to catch it.
    QObject::connect(&model, &DriveFilesModel::changed, &model, [&] {
        for (const QVariant &row : model.files())
            if (row.toMap()["downloading"].toBool())
                labels.push_back(row.toMap()["label"].toString());
    });
    model.tapFile(17);  // "Requested.txt": requested once, then ready
    EXPECT_TRUE(model.downloading());
    ASSERT_TRUE(waitUntil([&] { return offers.size() == 1; }));
    // The save dialog proposes the name in the user's own folders, never at the file system's root.
    const QUrl suggested = offers[0][0].toUrl();
    EXPECT_EQ(QFileInfo(suggested.toLocalFile()).fileName(), "Requested.txt");
    EXPECT_NE(QFileInfo(suggested.toLocalFile()).absolutePath(), QStringLiteral("/"));
    EXPECT_NE(std::find(labels.begin(), labels.end(), QStringLiteral("Fetching from your node… 2s")), labels.end());
    // The wait of 2000 ms was asked for and recorded but not spent, because the container's delay
    // ends at once. It matches the "2s" in the label above.
    EXPECT_EQ(*delays, std::vector<qint64>{2000});
    const QString saved = dir.filePath(QStringLiteral("saved.txt"));
    // Remembered so that the wait ends on the toast from this save and not on an earlier one.
    const qsizetype toastsBeforeSave = toasts.size();
    model.offerSaved(QUrl::fromLocalFile(saved));  // the copy is written in the background
    ASSERT_TRUE(waitUntil([&] { return toasts.size() > toastsBeforeSave; }));
    // The size in the toast must agree with the size of the file found on disk after the save.
    EXPECT_EQ(toasts.back()[0].toString(), QStringLiteral("Downloaded Requested.txt (%1 bytes)").arg(QFileInfo(saved).size()));
    EXPECT_GT(QFileInfo(saved).size(), 0);

    // Files that cannot be fetched say why, and send nothing.
    const auto asked = countOf("GET", "/api/me/drive/files/18/download-url");
    // Both refusals are made from the state of the row, so their toasts are checked without a
    // wait. A file still on its way gets a notice of kind "info"; one whose transfer failed has to
    // be deleted and uploaded again.
    model.tapFile(18);
    EXPECT_EQ(toasts.back()[0].toString(), "Syncing.mov is still syncing to your node. Try again shortly.");
    EXPECT_EQ(toasts.back()[1].toString(), "info");
    model.tapFile(19);
    EXPECT_EQ(toasts.back()[0].toString(), "Broken.zip couldn't be sent to your node. Delete it and upload it again.");
    EXPECT_EQ(countOf("GET", "/api/me/drive/files/18/download-url"), asked);
}

// A download saved where the user chose replaces only that file: a "<name>.tmp" of the user's
// own beside it stays as it was.
TEST_F(DriveScreensTest, SavingADownloadLeavesTheUsersOtherFilesAlone)
{
    auto container = makeContainer(freshBundle());
    DriveFilesModel model(*container, recordingNavigation(std::make_shared<MovesLog>()), 1, QStringLiteral("My Drive"));
    QSignalSpy toasts(&model, &DriveFilesModel::toast);
    QSignalSpy offers(&model, &DriveFilesModel::offerRequested);
    ASSERT_TRUE(waitUntil([&] { return model.view() == "data"; }));
    model.goTo("/Transfers/");
    ASSERT_TRUE(waitUntil([&] { return model.view() == "data"; }));
    model.tapFile(17);
    ASSERT_TRUE(waitUntil([&] { return offers.size() == 1; }));

    QTemporaryDir dir;
    // Returns nothing because a fatal gtest check needs a void function. A failure here leaves
    // only the lambda, not the test.
    const auto writeFile = [&](const QString &name, const QByteArray &bytes) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    // The marker keeps a file that cannot be opened apart from an empty one, so the draft check
    // below fails if the draft has gone.
    const auto readFile = [&](const QString &name) {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    writeFile(QStringLiteral("notes.txt"), "old notes");
    writeFile(QStringLiteral("notes.txt.tmp"), "the user's own draft");
    const qsizetype toastsBeforeSave = toasts.size();
    model.offerSaved(QUrl::fromLocalFile(dir.filePath(QStringLiteral("notes.txt"))));
    ASSERT_TRUE(waitUntil([&] { return toasts.size() > toastsBeforeSave; }));
    EXPECT_EQ(toasts.back()[1].toString(), "success");
    EXPECT_NE(readFile(QStringLiteral("notes.txt")), "old notes");
    EXPECT_GT(readFile(QStringLiteral("notes.txt")).size(), 0);
    EXPECT_EQ(readFile(QStringLiteral("notes.txt.tmp")), "the user's own draft");
    // Hidden files are listed too, since a leftover whose name starts with a dot would otherwise
    // be missed. The two expected are the saved notes and the draft.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);  // no temporary file left
}

// Holds its bytes back until the gate opens. The gate is taken by value, so the suspended
// coroutine keeps it alive on its own, whatever happens to the model or the container's override.
QCoro::Task<QByteArray> bytesOnceOpened(std::shared_ptr<ostrel::testing::Gate> gate)
{
    co_await gate->passed();
    co_return QByteArray(330, 'w');
}

// Bytes that arrive after their page was left are never announced as kept: the window says
// plainly that the file was not kept.
TEST_F(DriveScreensTest, ADownloadFinishedAfterItsPageClosedSaysTheFileWasNotKept)
{
    auto gate = std::make_shared<ostrel::testing::Gate>();
    // The replaced downloader uses none of its arguments, so the gate alone decides when the bytes
    // arrive and the page can be closed in between.
    auto container = makeContainer(
        freshBundle(), {driveDownloaderProvider.overrideWithValue(DriveDownloader(
                           [gate](qint64, std::function<bool()>, std::function<void(qint64)>) { return bytesOnceOpened(gate); }))});
    QQuickWindow window;
    ui::OstrelToastMessenger messenger;
    messenger.setHost(window.contentItem());
    QQuickItem page(window.contentItem());
    auto model = std::make_unique<DriveFilesModel>(*container, recordingNavigation(std::make_shared<MovesLog>()), 1,
                                                   QStringLiteral("My Drive"));
    // The toast finds its window through this item. The item outlives the model, so there is still
    // somewhere to show the message after the model is destroyed.
    model->setToastContext(&page);
    ASSERT_TRUE(waitUntil([&] { return model->view() == "data"; }));
    model->tapFile(10);  // "Welcome.txt"
    // Makes sure that the download is really under way, held at the gate, before the model goes.
    ASSERT_TRUE(model->downloading());
    model.reset();  // the page is left while the bytes are on their way
    gate->open();
    // The model and its toast signal are gone by now, so the result is read from the window's
    // messenger.
    ASSERT_TRUE(waitUntil([&] { return messenger.showing(); }));
    EXPECT_EQ(messenger.message(), "Welcome.txt was not kept: its folder was closed before the download finished. "
                                   "Open the file again to download it.");
    EXPECT_NE(messenger.kind(), ui::OstrelToastKind::Success);
}

TEST_F(DriveScreensTest, ShareCopiesAndDeleteRefreshes)
{
    auto container = makeContainer(freshBundle());
    DriveFilesModel model(*container, recordingNavigation(std::make_shared<MovesLog>()), 1, QString());
    QSignalSpy toasts(&model, &DriveFilesModel::toast);
    QSignalSpy shares(&model, &DriveFilesModel::shareReady);
    ASSERT_TRUE(waitUntil([&] { return model.view() == "data"; }));
    model.share(10);
    ASSERT_TRUE(waitUntil([&] { return shares.size() == 1; }));
    EXPECT_EQ(shares[0][0].toString(), "Share Welcome.txt");
    const QString link = shares[0][1].toString();
    // The link starts with the back end's own origin, port included, and not with its API path.
    EXPECT_TRUE(link.startsWith(QStringLiteral("http://127.0.0.1:%1/s/").arg(backend->baseUrl().port()))) << link.toStdString();
    model.copyLink(link);
    EXPECT_EQ(clipboard->value, link);
    EXPECT_EQ(toasts.back()[0].toString(), "Link copied");

    model.remove(10, "Welcome.txt");
    // The second toast: the first was "Link copied", as sharing itself answers through shareReady.
    ASSERT_TRUE(waitUntil([&] { return toasts.size() == 2; }));
    EXPECT_EQ(toasts.back()[0].toString(), "Deleted Welcome.txt");
    ASSERT_TRUE(waitUntil([&] { return model.files().isEmpty(); }));
    // The file no longer exists on the server, so deleting it again ends in the failure toast.
    model.remove(10, "Welcome.txt");
    ASSERT_TRUE(waitUntil([&] { return toasts.size() == 3; }));
    EXPECT_EQ(toasts.back()[0].toString(), "Failed to delete, please retry");
}

// The folder's rows are a list model that changes row by row: a refresh that finds the same
// listing signals nothing, a deleted file is one removal (the row above becomes the last), and
// a running download changes its own row only.
TEST_F(DriveScreensTest, TheFolderChangesRowByRow)
{
    auto container = makeContainer(freshBundle());
    DriveFilesModel model(*container, recordingNavigation(std::make_shared<MovesLog>()), 1, QString());
    QSignalSpy toasts(&model, &DriveFilesModel::toast);
    QSignalSpy refreshed(&model, &DriveFilesModel::refreshFinished);
    ASSERT_TRUE(waitUntil([&] { return model.view() == "data"; }));
    auto *rows = qobject_cast<QAbstractItemModel *>(model.property("rows").value<QObject *>());
    ASSERT_TRUE(rows);
    // Turns roleNames round into name to number, so that the checks can ask for a role by its
    // name.
    const QHash<QByteArray, int> role = [&] {
        QHash<QByteArray, int> out;
        const auto names = rows->roleNames();
        for (auto it = names.begin(); it != names.end(); ++it)
            out.insert(it.value(), it.key());
        return out;
    }();
    // Folds each row's kind, name and end mark into one string, so that a single comparison covers
    // content, order and which row is last.
    const auto shown = [&] {
        QStringList out;
        for (int i = 0; i < rows->rowCount(); ++i) {
            const QModelIndex at = rows->index(i, 0);
            out.append((rows->data(at, role["folder"]).toBool() ? QStringLiteral("folder ") : QStringLiteral("file "))
                       + rows->data(at, role["name"]).toString()
                       + (rows->data(at, role["last"]).toBool() ? QStringLiteral(" (last)") : QString()));
        }
        return out;
    };
    EXPECT_EQ(shown(), (QStringList{"folder Documents", "folder Photos", "folder Transfers", "file Welcome.txt (last)"}));
    // Folders come first in the rows but are not in files(): row 3, after three folders, is
    // files()[0].
    EXPECT_EQ(rows->data(rows->index(3, 0), role["meta"]).toString(), model.files().value(0).toMap()["meta"].toString());

    ostrel::testing::RowSignals told(rows);
    model.refresh();
    ASSERT_TRUE(waitUntil([&] { return refreshed.size() == 1; }));
    EXPECT_EQ(told.all(), 0);

    model.remove(10, "Welcome.txt");
    ASSERT_TRUE(waitUntil([&] { return rows->rowCount() == 3; }));
    EXPECT_EQ(shown(), (QStringList{"folder Documents", "folder Photos", "folder Transfers (last)"}));
    EXPECT_EQ(told.reset.size() + told.inserted.size(), 0);
    ASSERT_EQ(told.removed.size(), 1);
    // Argument 1 of rowsRemoved is the first removed row, 3. Row 2 then becomes the last one,
    // which accounts for the single change.
    EXPECT_EQ(told.removed[0][1].toInt(), 3);
    ASSERT_EQ(told.changed.size(), 1);
    EXPECT_EQ(told.changed[0][0].value<QModelIndex>().row(), 2);

    model.goTo("/Transfers/");
    // The root now shows three rows, so waiting for five makes sure that the new folder's rows are
    // in before the signals are cleared.
    ASSERT_TRUE(waitUntil([&] { return model.view() == "data" && rows->rowCount() == 5; }));
    QSignalSpy offers(&model, &DriveFilesModel::offerRequested);
    told.clear();
    model.tapFile(17);  // "Requested.txt", the third row
    // The row changes once more when the download ends, so the offer alone is not enough to wait
    // for.
    ASSERT_TRUE(waitUntil([&] { return offers.size() == 1 && !model.downloading(); }));
    model.offerDismissed();
    EXPECT_EQ(told.structural(), 0);
    // At least one change when the download starts and one when it ends; the waiting time in the
    // label may add more.
    EXPECT_GE(told.changed.size(), 2);
    for (const QList<QVariant> &range : told.changed) {
        // The two arguments are the first and the last index of the changed range. Both must be
        // row 2, so no neighbour is redrawn.
        EXPECT_EQ(range[0].value<QModelIndex>().row(), 2);
        EXPECT_EQ(range[1].value<QModelIndex>().row(), 2);
    }
}

TEST_F(DriveScreensTest, TheEntryShowsVolumesWithoutARosterAndWhenSignedOut)
{
    {
        auto signedOut = makeContainer(std::nullopt);
        DriveEntryModel entry(*signedOut);
        // Waits for any settled view and not for the expected one, so that a wrong choice is
        // reported by its name instead of as a timeout.
        ASSERT_TRUE(waitUntil([&] { return entry.view() != "loading"; }));
        EXPECT_EQ(entry.view(), "volumes");
    }
    auto container = makeContainer(freshBundle());
    DriveEntryModel entry(*container);
    ASSERT_TRUE(waitUntil([&] { return entry.view() != "loading"; }));
    EXPECT_EQ(entry.view(), "p2p");  // the demo roster carries its relay
    // The fault works once, so it is added only after the entry above has settled and cannot use
    // it up. A new container is then built to ask again, and the roster that cannot be read leads
    // to the volumes.
    backend->addFault({{"path", "/api/me/drive/p2p/peers"}, {"mode", "status"}, {"status", 503}, {"times", 1}});
    auto failing = makeContainer(freshBundle());
    DriveEntryModel failed(*failing);
    ASSERT_TRUE(waitUntil([&] { return failed.view() != "loading"; }));
    EXPECT_EQ(failed.view(), "volumes");
}

}  // namespace
}  // namespace ostrel::drive::test
