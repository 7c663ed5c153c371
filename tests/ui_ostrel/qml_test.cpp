/*
 * Drives the Ostrel controls as a user would and checks what they report and draw. A test builds a
 * small page from QML text through QmlHarness, finds items by object name, sends mouse, key or X11
 * events or sets properties, and then reads properties, signals or pixels; what is animated is
 * waited for with a time limit. Many tests end by requiring that the toolkit printed no warning.
 * The HOME variable, the clipboard, the test atoms and the focused window belong to the whole
 * process, so a test that depends on them sets them up itself.
 */
#include "qt_print.h"
#include "qml_harness.h"
#include "core/platform/window_close_watch.h"

#include "ui/ostrel/primitives/ostrel_text.h"
#include "ui/ostrel/primitives/ostrel_theme.h"
#include "ui/ostrel/shown_faces.h"
#include "ui/ostrel/shell/ostrel_tab.h"
#include "ui/ostrel/widgets/ostrel_dialogs.h"
#include "ui/ostrel/widgets/ostrel_file_dialogs.h"
#include "ui/ostrel/widgets/ostrel_network_graph.h"
#include "ui/ostrel/widgets/ostrel_toast.h"

#include "support.h"

#include <QAbstractEventDispatcher>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <functional>

using namespace ostrel::ui;

namespace {

QQuickItem *findNamed(QQuickItem *root, const QString &name) { return findNamedItem(root, name); }

// Searches depth first for an item that both carries the label and can be pressed. The press()
// condition matters: a part that merely repeats the label is passed over and the search goes on
// below it. A null root gives null, which lets callers chain lookups.
QQuickItem *findWithLabel(QQuickItem *root, const QString &label)
{
    if (!root)
        return nullptr;
    if (root->property("label").toString() == label && root->metaObject()->indexOfMethod("press()") >= 0)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findWithLabel(child, label))
            return found;
    }
    return nullptr;
}

// The `true` makes the attached theme object when the item has none yet, so an item that never
// mentions OstrelTheme can be asked for its theme as well.
OstrelTheme *themeOf(QObject *item) { return qobject_cast<OstrelTheme *>(qmlAttachedPropertiesObject<OstrelTheme>(item, true)); }

// Renders the gallery whole and then section by section. The light column starts at x = 0 and the
// dark one at x = 400, so the points 4 and 404 lie in the same corner of either column, where
// nothing but the background is expected.
TEST(Gallery, RendersEveryControlInBothModesWithoutAWarning)
{
    QmlHarness harness;
    QQuickItem *gallery = harness.showFile(QStringLiteral("qrc:/qt/qml/Ostrel/Ui/gallery/OstrelGallery.qml"));
    ASSERT_TRUE(gallery) << harness.warnings().join('\n').toStdString();
    const QImage image = harness.grab();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixelColor(4, 4), QColor::fromRgba(OstrelTokens::light().bg));
    EXPECT_EQ(image.pixelColor(404, 4), QColor::fromRgba(OstrelTokens::dark().bg));
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();

    // Each part draws its controls in both columns, and the dark column is no copy of the light.
    for (const char *section : {"frame", "controls", "lists", "icons", "brand", "feedback", "graph"}) {
        // The outer harness is still alive, so both share one warning list that is not emptied
        // between sections: a warning from one section makes the checks of the later ones fail
        // too. The first section reported is the one to look at.
        QmlHarness part;
        ASSERT_TRUE(part.showFile(QStringLiteral("qrc:/qt/qml/Ostrel/Ui/gallery/OstrelGallery.qml"),
                                  {{QStringLiteral("section"), QString::fromLatin1(section)}}))
            << part.warnings().join('\n').toStdString();
        const QImage drawn = part.grab().convertToFormat(QImage::Format_ARGB32);
        const QRect left(0, 0, 400, drawn.height());
        const QRect right(400, 0, 400, drawn.height());
        // Checked before the image is cut in two, because copying an area outside an image gives
        // transparent pixels, which would count as something drawn.
        ASSERT_EQ(drawn.width(), 800) << section;
        for (const auto &[area, bg] : {std::pair{left, OstrelTokens::light().bg}, std::pair{right, OstrelTokens::dark().bg}}) {
            // A sheet of plain background to compare with. A pixel counts as drawn when a channel
            // is more than 24 away from it, so slight shading does not count, and more than 400
            // such pixels are needed for a section to pass.
            QImage plain(area.size(), QImage::Format_ARGB32);
            plain.fill(QColor::fromRgba(bg));
            EXPECT_GT(differingPixels(drawn.copy(area), plain, 24), 400) << section << " draws next to nothing";
        }
        EXPECT_GT(differingPixels(drawn.copy(left), drawn.copy(right), 24), 400) << section;
        EXPECT_TRUE(part.warnings().isEmpty()) << part.warnings().join('\n').toStdString();
    }
}

// The page sets the dark tokens at its root, a leaf two levels down inherits them, and a sibling
// branch sets the light ones. The test then changes the root's set, and at last the leaf's place
// in the tree, and watches what the leaf sees.
TEST(Theme, InheritedAlongTheTreeAndNotifiedOnlyForAnotherSet)
{
    QmlHarness harness;
    QQuickItem *root = harness.show(R"(
        import QtQuick
        import Ostrel.Ui
        Item {
            width: 10; height: 10
            OstrelTheme.tokens: OstrelTokenSets.dark
            Item { objectName: "middle"; Item { objectName: "leaf"; property bool dark: OstrelTheme.dark } }
            Item { objectName: "light"; OstrelTheme.tokens: OstrelTokenSets.light }
        }
    )");
    ASSERT_TRUE(root) << harness.warnings().join('\n').toStdString();
    QQuickItem *leaf = findNamed(root, "leaf");
    QQuickItem *light = findNamed(root, "light");
    EXPECT_TRUE(leaf->property("dark").toBool());
    // The leaf's binding on OstrelTheme.dark has already made its attached object, so the spy
    // listens to the very object that the QML reads.
    QSignalSpy changes(themeOf(leaf), &OstrelTheme::tokensChanged);
    // Setting the set that is already there must stay silent, or every binding under the root
    // would be evaluated again for nothing.
    themeOf(root)->setTokensObject(OstrelTokensObject::of(OstrelTokens::dark()));  // the same set again
    EXPECT_EQ(changes.count(), 0);
    themeOf(root)->setTokensObject(OstrelTokensObject::of(OstrelTokens::light()));
    EXPECT_EQ(changes.count(), 1);
    EXPECT_FALSE(leaf->property("dark").toBool());
    // Moved under another scope, it takes that scope's set.
    themeOf(root)->setTokensObject(OstrelTokensObject::of(OstrelTokens::dark()));
    // The root is dark again at this point, so the light value read after the move can come only
    // from the new parent.
    EXPECT_TRUE(leaf->property("dark").toBool());
    // This changes the visual parent and leaves the QObject parent as it was, so the test also
    // settles that the theme follows the visual tree.
    leaf->setParentItem(light);
    EXPECT_FALSE(leaf->property("dark").toBool());
    // Compares addresses, not colours: the lookup has to hand out the one shared light set and no
    // copy of it.
    EXPECT_EQ(&OstrelTheme::of(leaf), &OstrelTokens::light());
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

// Of the five tabs three are hidden, and the two that are left share the bar: 200 each of its 412
// pixels, with 12 left over outside the tabs. Call is both hidden and badged, and its badge must
// not turn up on a neighbour.
TEST(TabBar, HiddenTabsShareTheWidthAndBadgesNeedAVisibleTab)
{
    QmlHarness harness;
    QQuickItem *bar = harness.show(R"(
        import QtQuick
        import Ostrel.Ui
        OstrelTabBar {
            width: 412
            current: OstrelTab.Settings
            hidden: [OstrelTab.Vpn, OstrelTab.Esim, OstrelTab.Call]
            badged: [OstrelTab.Settings, OstrelTab.Call]
        }
    )");
    ASSERT_TRUE(bar) << harness.warnings().join('\n').toStdString();
    // A hidden tab is not merely invisible: no item of that name exists, so it can take neither
    // width nor focus.
    EXPECT_FALSE(findNamed(bar, "tab.vpn"));
    QQuickItem *affiliate = findNamed(bar, "tab.affiliate");
    QQuickItem *settings = findNamed(bar, "tab.settings");
    ASSERT_TRUE(affiliate && settings);
    EXPECT_EQ(affiliate->width(), 200);
    EXPECT_EQ(settings->width(), 200);
    // The signal is declared in QML, so there is no C++ member to point to and the spy is given
    // its signature as text.
    QSignalSpy selected(bar, SIGNAL(selected(int)));
    // The point is half way along the 200 pixel tab and 5 pixels below its top, so the whole
    // height of the tab has to take clicks, not just its icon and label.
    QTest::mouseClick(harness.window(), Qt::LeftButton, {}, settings->mapToScene(QPointF(100, 5)).toPoint());
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.first().first().toInt(), int(OstrelTab::Settings));
    EXPECT_TRUE(findNamed(settings, "tab-badge")->isVisible());
    EXPECT_FALSE(findNamed(affiliate, "tab-badge")->isVisible());
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

TEST(NavBar, KeepsItsHeightWithoutATitle)
{
    QmlHarness harness;
    QQuickItem *bar = harness.show("import QtQuick\nimport Ostrel.Ui\nOstrelNavBar { width: 360 }");
    ASSERT_TRUE(bar);
    // The QML gives a width only, so this height is the bar's own and must not shrink when there
    // is no title text to fill it.
    EXPECT_EQ(bar->height(), 44);
}

// Walks one toast host through its life: the margin over a bar, the queue, the action, and the
// bars that do not count. Over a visible bar the margin is the bar's height plus 8, here 64 + 8 =
// 72; with no bar that counts it is 12.
TEST(Toasts, FloatAboveVisibleBarsOnly)
{
    QmlHarness harness;
    QQuickItem *root = harness.show(R"(
        import QtQuick
        import Ostrel.Ui
        Item {
            width: 400; height: 800
            OstrelToastAvoid {
                objectName: "bar"
                anchors.bottom: parent.bottom
                width: parent.width
                Rectangle { implicitHeight: 64; color: "gray" }
            }
            OstrelToastHost { objectName: "host" }
        }
    )");
    ASSERT_TRUE(root) << harness.warnings().join('\n').toStdString();
    auto *messenger = findNamed(root, "host")->property("messenger").value<OstrelToastMessenger *>();
    ASSERT_TRUE(messenger);
    QQuickItem *bar = findNamed(root, "bar");
    // The wrapper takes its height from the rectangle's implicit height. The margins below rest on
    // this value, so it is checked first.
    EXPECT_EQ(bar->height(), 64);
    showOstrelToast(root, QStringLiteral("Saved"));
    EXPECT_EQ(messenger->bottomMargin(), 72);
    QQuickItem *toast = findNamed(root, "ostrel.toast");
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->property("message").toString(), QStringLiteral("Saved"));
    // The toast's lower left corner in the window: 12 from the side and 72 above the bottom edge,
    // at y = 728. With 12 on the right as well, the toast is 376 wide.
    EXPECT_EQ(toast->mapToScene(QPointF(0, toast->height())), QPointF(12, 800 - 72));
    EXPECT_EQ(toast->width(), 400 - 24);
    messenger->hideCurrent();
    EXPECT_FALSE(findNamed(root, "ostrel.toast"));  // built only while one shows
    // Two toasts in a row: the second waits behind the first and does not replace it. Hiding the
    // first brings up the second, and a frame is awaited in between so that the new item exists
    // when it is looked up.
    showOstrelToast(root, QStringLiteral("First"));
    showOstrelToast(root, QStringLiteral("Second"));
    harness.waitForFrame();
    EXPECT_EQ(findNamed(root, "ostrel.toast")->property("message").toString(), QStringLiteral("First"));
    messenger->hideCurrent();
    harness.waitForFrame();
    ASSERT_TRUE(findNamed(root, "ostrel.toast"));
    EXPECT_EQ(findNamed(root, "ostrel.toast")->property("message").toString(), QStringLiteral("Second"));
    // Leaves the queue empty, so that the next toast shows at once instead of waiting behind this
    // one.
    messenger->hideCurrent();
    // Its action runs the caller's and closes it.
    int undone = 0;
    showOstrelToast(root, QStringLiteral("Deleted"), OstrelToastKind::Info, QStringLiteral("Undo"), [&] { ++undone; });
    harness.waitForFrame();
    QQuickItem *action = findNamed(root, "ostrel.toast.action");
    ASSERT_TRUE(action);
    // The point is mapped from the action's own coordinates, because the place of the button
    // depends on the widths of the texts.
    QTest::mouseClick(harness.window(), Qt::LeftButton, {}, action->mapToScene(QPointF(action->width() / 2, action->height() / 2)).toPoint());
    EXPECT_EQ(undone, 1);
    EXPECT_FALSE(messenger->showing());
    // The bar keeps its height of 64 while hidden, so a host that looked at sizes alone would
    // still answer 72 here.
    bar->setVisible(false);  // an inactive tab
    messenger->showOstrelToast(QStringLiteral("Saved"));
    EXPECT_EQ(messenger->bottomMargin(), 12);
    messenger->hideCurrent();
    bar->setVisible(true);
    // A modal dialog over the page: the bar under it raises nothing.
    auto dialog = showOstrelConfirm(root, QStringLiteral("Cancel"), QStringLiteral("OK"), QStringLiteral("Sure?"));
    // The bar is visible again, but now the dialog lies over it. The frame lets the dialog come up
    // before the toast is measured against what is on top.
    harness.waitForFrame();
    messenger->showOstrelToast(QStringLiteral("Saved"));
    EXPECT_EQ(messenger->bottomMargin(), 12);
    // Escape has to reach the dialog even though a toast is showing. The dialog's answer is then
    // awaited, so that it is finished before the harness goes.
    QTest::keyClick(harness.window(), Qt::Key_Escape);
    EXPECT_FALSE(waitOrThrow(std::move(dialog)));
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

// A toast on screen follows the page under it: raised over a page's bar, lowered when the next
// page has none, raised again when a bar gets its size after the toast appeared.
TEST(Toasts, FollowThePageUnderThem)
{
    // Two pages lie in one window and one of them is visible at a time. The toast is shown once
    // and not again: the margins read later must come from the host following the pages by itself.
    QmlHarness harness;
    QQuickItem *root = harness.show(R"(
        import QtQuick
        import Ostrel.Ui
        Item {
            width: 400; height: 800
            Item {
                objectName: "withBar"
                anchors.fill: parent
                OstrelToastAvoid {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    Rectangle { implicitHeight: 64; color: "gray" }
                }
            }
            Item {
                objectName: "growing"
                anchors.fill: parent
                visible: false
                OstrelToastAvoid {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    Rectangle { objectName: "growingBar"; implicitHeight: 0; color: "gray" }
                }
            }
            OstrelToastHost { objectName: "host" }
        }
    )");
    ASSERT_TRUE(root) << harness.warnings().join('\n').toStdString();
    auto *messenger = findNamed(root, "host")->property("messenger").value<OstrelToastMessenger *>();
    ASSERT_TRUE(messenger);
    showOstrelToast(root, QStringLiteral("Developer mode OFF"));
    // 64 for the bar and 8 above it.
    EXPECT_EQ(messenger->bottomMargin(), 72);
    // The next page has no bar (its wrapper has no size yet): the toast comes down.
    findNamed(root, "withBar")->setVisible(false);
    findNamed(root, "growing")->setVisible(true);
    harness.waitForFrame();
    // The wrapper on this page is visible but has no height yet, and must count as no bar at all:
    // the margin is 12, not 0 + 8.
    EXPECT_EQ(messenger->bottomMargin(), 12);
    // Its bar gets its height: the toast rises above it.
    findNamed(root, "growingBar")->setImplicitHeight(56);
    harness.waitForFrame();
    EXPECT_EQ(messenger->bottomMargin(), 64);
    QQuickItem *toast = findNamed(root, "ostrel.toast");
    ASSERT_TRUE(toast);
    // The margin is a number in the messenger; this checks that the toast item really moved to it,
    // with its lower edge at y = 736.
    EXPECT_EQ(toast->mapToScene(QPointF(0, toast->height())).y(), 800 - 64);
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

// File dialogs start in Downloads (else home), use the desktop's own dialogs where a platform
// theme brings them, and otherwise open Qt's dialog in a window of their own at a usable size,
// whose save button reads Save.
TEST(FileDialogs, StartOutsideTheAppsFolderAtAUsableSizeOfTheirOwn)
{
    // Everything the test needs on disk lies in this folder, which is removed with the object.
    QTemporaryDir dir;
    const QString downloads = dir.filePath(QStringLiteral("Downloads"));
    ASSERT_TRUE(QDir().mkpath(downloads));
    // A Downloads folder that exists is taken. One that is missing, or an empty path, falls back
    // to the home folder, which is handed in and need not exist for the answer.
    EXPECT_EQ(fileDialogStartFolder(downloads, QStringLiteral("/home/u")), downloads);
    EXPECT_EQ(fileDialogStartFolder(dir.filePath(QStringLiteral("gone")), QStringLiteral("/home/u")), QStringLiteral("/home/u"));
    EXPECT_EQ(fileDialogStartFolder(QString(), QStringLiteral("/home/u")), QStringLiteral("/home/u"));

    const QString plugins = dir.filePath(QStringLiteral("plugins"));
    ASSERT_TRUE(QDir().mkpath(plugins + QStringLiteral("/platformthemes")));
    // An empty theme folder gives an empty list, not an error.
    EXPECT_EQ(installedPlatformThemes({plugins}), QStringList());
    // The file is empty and still counts: themes are told by their file names and are not loaded.
    // libqgtk3.so becomes gtk3, without the library prefix and the ending. In the next check a
    // plugin folder that does not exist is passed over.
    QFile gtk(plugins + QStringLiteral("/platformthemes/libqgtk3.so"));
    ASSERT_TRUE(gtk.open(QIODevice::WriteOnly));
    gtk.close();
    EXPECT_EQ(installedPlatformThemes({plugins, dir.filePath(QStringLiteral("gone"))}), QStringList{QStringLiteral("gtk3")});

    // A home of its own with a Downloads folder of a few files: the dialog starts there.
    const QByteArray formerHome = qgetenv("HOME");
    const QString home = dir.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/Downloads")));
    for (const auto &[name, bytes] : {std::pair{"holiday-photos-from-the-coast.zip", 5'400'000}, {"notes.txt", 812},
                                      {"invoice-2026-11.pdf", 64'000}}) {
        QFile file(home + QStringLiteral("/Downloads/") + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(bytes, 'x'));
    }
    // Set before a dialog is made, so that the start folder is worked out from this home and its
    // Downloads with the known files.
    qputenv("HOME", home.toUtf8());
    for (const char *tokens : {"light", "dark"}) {
        // One harness for each token set. Its window is 420 wide, narrower than the dialog, which
        // is why a dialog inside the page could not have the size asked for below.
        QmlHarness harness;
        QQuickItem *root = harness.show(QByteArray(R"(
            import QtQuick
            import QtQuick.Dialogs
            import Ostrel.Ui
            Item {
                width: 420; height: 860
                OstrelTheme.tokens: OstrelTokenSets.)") + tokens + R"(
                OstrelFileDialog { objectName: "saver"; fileMode: FileDialog.SaveFile; title: "Save file" }
            }
        )");
        ASSERT_TRUE(root) << harness.warnings().join('\n').toStdString();
        QObject *saver = root->findChild<QObject *>(QStringLiteral("saver"));
        ASSERT_TRUE(saver);
        // A function written in QML takes its arguments as QVariant, so the text is wrapped; with
        // a plain QString argument the call would not find the function.
        ASSERT_TRUE(QMetaObject::invokeMethod(saver, "openWith", Q_ARG(QVariant, QStringLiteral("report.pdf"))));
        // The window that the dialog opened for itself. It belongs to the dialog object and is
        // read through a property, since it is no child item of the page.
        auto *frame = saver->property("frame").value<QQuickWindow *>();
        ASSERT_TRUE(frame);
        EXPECT_TRUE(frame->isVisible());
        EXPECT_EQ(frame->size(), QSize(780, 540));
        // A modal dialog of the app's window, which the desktop keeps above it, centred over it.
        EXPECT_EQ(frame->transientParent(), harness.window());
        EXPECT_TRUE(frame->flags().testFlag(Qt::Dialog));
        // Either kind of modality will do, for the window or for the application; what counts is
        // that the page behind is blocked.
        EXPECT_NE(frame->modality(), Qt::NonModal);
        // (Within the few pixels of a frame that the platform may add.)
        const QRect place = fileDialogGeometry(harness.window()->geometry(), QSize(780, 540),
                                               harness.window()->screen()->availableGeometry());
        // The distance is the sum of the horizontal and vertical offsets, so 4 pixels are allowed
        // in total and not in each direction.
        EXPECT_LE((frame->geometry().topLeft() - place.topLeft()).manhattanLength(), 4)
            << frame->geometry().x() << "," << frame->geometry().y() << " for " << place.x() << "," << place.y();
        // The free function is used here because the harness's own method waits for the app's
        // window and not for this one.
        EXPECT_TRUE(waitForFrame(*frame));
        // Qt's dialog fills its window, with no margin around it.
        const auto dialogBox = [](QQuickItem *item, const auto &self) -> QQuickItem * {
            // Finds the item that a popup is drawn in, which is known by its QObject parent being
            // the popup. The lambda gets itself as an argument because a lambda has no name to
            // call itself by.
            if (item->parent() && item->parent()->inherits("QQuickPopup"))
                return item;
            for (QQuickItem *child : item->childItems()) {
                if (QQuickItem *found = self(child, self))
                    return found;
            }
            return nullptr;
        };
        QQuickItem *box = dialogBox(frame->contentItem(), dialogBox);
        ASSERT_TRUE(box);
        // The item's box in window coordinates must be the whole window, from (0, 0) to its full
        // size, so a margin on any side fails.
        EXPECT_EQ(box->mapRectToScene(QRectF(0, 0, box->width(), box->height())), QRectF(QPointF(0, 0), QSizeF(frame->size())));
        // The dialog fills its own window, not the page.
        const auto buttonReading = [](QQuickItem *item, const QString &text, const auto &self) -> QQuickItem * {
            // Hidden buttons are skipped: a match must be a button that the user can see, with
            // exactly this text.
            if (item->inherits("QQuickAbstractButton") && item->isVisible() && item->property("text").toString() == text)
                return item;
            for (QQuickItem *child : item->childItems()) {
                if (QQuickItem *found = self(child, text, self))
                    return found;
            }
            return nullptr;
        };
        // The buttons may be filled in after the first frame, so the text is looked for again and
        // again for up to three seconds.
        EXPECT_TRUE(QTest::qWaitFor([&] { return buttonReading(frame->contentItem(), QStringLiteral("Save"), buttonReading); }, 3000))
            << "no Save button";
        // Its rows are the Downloads folder's files.
        const auto textShown = [](QQuickItem *item, const QString &text, const auto &self) -> bool {
            // Any visible item whose `text` reads so will do, whatever its class, since the item
            // that shows a file name is an inner part of Qt's dialog.
            if (item->isVisible() && item->property("text").toString() == text)
                return true;
            for (QQuickItem *child : item->childItems()) {
                if (self(child, text, self))
                    return true;
            }
            return false;
        };
        EXPECT_TRUE(QTest::qWaitFor([&] { return textShown(frame->contentItem(), QStringLiteral("notes.txt"), textShown); }, 3000));
        // A row picked: dark text on a light tint.
        const auto rowNamed = [](QQuickItem *item, const QString &name, const auto &self) -> QQuickItem * {
            // Finds a file row by the name of the file it stands for. The row itself is needed
            // here and not its text, so that the click lands in the middle of the row.
            if (item->objectName().startsWith(QLatin1String("fileDialogDelegate")) && item->property("fileName").toString() == name)
                return item;
            for (QQuickItem *child : item->childItems()) {
                if (QQuickItem *found = self(child, name, self))
                    return found;
            }
            return nullptr;
        };
        QQuickItem *row = rowNamed(frame->contentItem(), QStringLiteral("notes.txt"), rowNamed);
        ASSERT_TRUE(row);
        // The click goes to the dialog's window, and the point is in that window's coordinates;
        // the app's window has its own.
        QTest::mouseClick(frame, Qt::LeftButton, {}, row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
        EXPECT_TRUE(waitForFrame(*frame));
        // A new object is asked, so this is the folder computed from the changed HOME and no value
        // remembered by the dialog.
        EXPECT_EQ(OstrelFileDialogs().startFolder(), QUrl::fromLocalFile(home + QStringLiteral("/Downloads")));
        QDir().mkpath(QStringLiteral("screens"));
        EXPECT_TRUE(frame->grabWindow().save(QStringLiteral("screens/file_dialog_save_%1.png").arg(QLatin1String(tokens))));
        // Closed before the harness ends, which destroys the dialog object together with the page.
        QMetaObject::invokeMethod(saver, "close");
        EXPECT_FALSE(frame->isVisible());
    }
    // A variable that was not set is a null array, which is different from one set to nothing; so
    // it is removed again in the first case and written back in the second.
    formerHome.isNull() ? qunsetenv("HOME") : qputenv("HOME", formerHome);
}

// The desktop's own file dialogs show only where the theme that Qt loads brings them: Qt tries
// the asked-for theme, then the desktop's, and a theme without its plugin is Qt's built-in one,
// which has none; the app's own dialog window shows then.
TEST(FileDialogs, TheDesktopsOwnOnlyWhereTheThemeQtLoadsBringsThem)
{
    // The function under test is given the platform, the requested theme, the desktop and the
    // installed plugins as arguments, so no case depends on the desktop that the tests run on.
    const QStringList gtk{QStringLiteral("gtk3")};
    // A plugin that is installed is not enough. With these three under SWAY the answer is no,
    // because none of their names is tried; once xdgdesktopportal is asked for by name the answer
    // is yes.
    const QStringList portal{QStringLiteral("xdgdesktopportal"), QStringLiteral("flatpak"), QStringLiteral("snap")};
    const QStringList kdeAndGtk{QStringLiteral("kde"), QStringLiteral("gtk3")};
    const struct {
        const char *platform;
        const char *requested;
        const char *desktop;
        // The theme names whose plugins are taken to be there, in the form that
        // installedPlatformThemes() gives.
        QStringList installed;
        // The answer expected: whether file dialogs of the desktop would show.
        bool platformDialogs;
    } cases[] = {
        // GTK desktops load the GTK theme when its plugin is there.
        {"xcb", "", "GNOME", gtk, true},
        {"xcb", "", "GNOME", {}, false},
        {"wayland", "", "ubuntu:GNOME", gtk, true},
        {"xcb", "", "X-CINNAMON", gtk, true},
        // KDE with only the GTK plugin: Qt's built-in KDE theme, no dialogs of the desktop.
        {"xcb", "", "KDE", gtk, false},
        {"xcb", "", "KDE", kdeAndGtk, true},
        // A desktop Qt does not know, or none, gets the generic theme.
        {"xcb", "", "UNKNOWN", gtk, false},
        {"xcb", "", "SWAY", portal, false},
        // A theme asked for by name goes first, when its plugin is there.
        {"xcb", "gtk3", "KDE", gtk, true},
        {"xcb", "xdgdesktopportal", "UNKNOWN", portal, true},
        {"xcb", "kde", "GNOME", gtk, true},
        {"xcb", "qt6ct", "UNKNOWN", gtk, false},
        // No desktop draws the stand-in platforms.
        {"offscreen", "", "GNOME", gtk, false},
        {"minimal", "gtk3", "GNOME", gtk, false},
    };
    for (const auto &c : cases) {
        // Names the whole case, since several rows differ in one field only.
        SCOPED_TRACE(std::string(c.platform) + " " + c.requested + " " + c.desktop + " " + c.installed.join(',').toStdString());
        EXPECT_EQ(platformFileDialogsAvailable(QString::fromLatin1(c.platform), QString::fromLatin1(c.requested),
                                               QString::fromLatin1(c.desktop), c.installed),
                  c.platformDialogs);
    }
    // The order in which names are tried: the requested one when there is one, then those of the
    // desktop, and generic as the last. The name X-CINNAMON is mapped to the gtk3 and gnome
    // themes; an empty request adds no entry.
    EXPECT_EQ(platformThemeNames(QString(), QStringLiteral("X-CINNAMON")),
              (QStringList{QStringLiteral("gtk3"), QStringLiteral("gnome"), QStringLiteral("generic")}));
    EXPECT_EQ(platformThemeNames(QStringLiteral("qt6ct"), QStringLiteral("KDE")),
              (QStringList{QStringLiteral("qt6ct"), QStringLiteral("kde"), QStringLiteral("generic")}));
}

// A file dialog's window: centred over the app, and kept on the screen's free area.
// Qt's dialog keeps the activation while it shows: when the desktop activates the app behind
// it (a click on the app's page under openbox does), the dialog takes it back, so that typing
// and Escape reach the dialog and not the blocked app.
TEST(FileDialogs, TheDialogKeepsTheActivationFromTheAppBehindIt)
{
    // The test needs a desktop that hands out activation, so each change of the focus window is
    // waited for and not assumed.
    QmlHarness harness;
    QQuickItem *root = harness.show(R"(
        import QtQuick
        import QtQuick.Dialogs
        import Ostrel.Ui
        Item {
            width: 420; height: 860
            OstrelFileDialog { objectName: "picker"; fileMode: FileDialog.OpenFile }
        }
    )");
    ASSERT_TRUE(root) << harness.warnings().join('\n').toStdString();
    QObject *picker = root->findChild<QObject *>(QStringLiteral("picker"));
    ASSERT_TRUE(picker);
    // The app's window has the activation first, so that the dialog getting it after open() is a
    // real change.
    harness.window()->requestActivate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == harness.window(); }, 2000));
    ASSERT_TRUE(QMetaObject::invokeMethod(picker, "open"));
    auto *frame = picker->property("frame").value<QQuickWindow *>();
    ASSERT_TRUE(frame && frame->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == frame; }, 2000));
    // Done twice, so that a dialog that takes the activation back a single time does not pass.
    for (int click = 0; click < 2; ++click) {
        harness.window()->requestActivate();  // what the desktop does on a click on the app
        // Gives the app's window time to receive the activation. Without the pause the next check
        // could see the dialog still focused from before and pass with nothing having happened.
        QTest::qWait(50);
        EXPECT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == frame; }, 2000))
            << "the app behind the dialog kept the activation";
    }
    // Once the dialog is gone, the app is an ordinary window again.
    QMetaObject::invokeMethod(picker, "close");
    // The window is hidden and still exists after the close, so its pointer may be read here.
    EXPECT_FALSE(frame->isVisible());
    // The dialog must stop taking the activation back once it is closed, or the app could not be
    // typed into any more.
    harness.window()->requestActivate();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == harness.window(); }, 2000));
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

// Qt drops the desktop's close of a window that a modal dialog blocks: the app's close button
// and Alt+F4 on it would do nothing while the file dialog shows. The close is read from the X11
// event itself (here one made up, with atoms that stand in for the display's): the dialog
// closes as cancelled, then the app's window.
TEST(FileDialogs, AClosedAppClosesItsFileDialogWithIt)
{
    // The numbers need only agree with those put into the events below: 901 is the message type
    // and 902 the request to close. Real atoms are given out by the X server and are not needed
    // for this.
    ostrel::platform::WindowCloseWatch::setAtomsForTesting(ostrel::platform::X11CloseAtoms{901, 902});
    QmlHarness harness;
    QQuickItem *root = harness.show(R"(
        import QtQuick
        import QtQuick.Dialogs
        import Ostrel.Ui
        Item {
            property int rejected: 0
            width: 420; height: 860
            OstrelFileDialog { objectName: "picker"; fileMode: FileDialog.OpenFile; onRejected: parent.rejected++ }
        }
    )");
    ASSERT_TRUE(root) << harness.warnings().join('\n').toStdString();
    QObject *picker = root->findChild<QObject *>(QStringLiteral("picker"));
    ASSERT_TRUE(picker);
    // Builds a client message for the app's window and passes it to the native event filters, as
    // the dispatcher does with events from the server. No server takes part, so the filter alone
    // decides what happens.
    const auto closeRequest = [&](quint32 protocols, quint32 what) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        // Says that the data are 32-bit words, which is why the request is put into data32 below.
        event.format = 32;
        event.window = xcb_window_t(harness.window()->winId());
        event.type = protocols;
        event.data.data32[0] = what;
        qintptr result = 0;
        // The type name tells a filter how to read the pointer; a filter for X11 events looks at
        // this name first.
        QAbstractEventDispatcher::instance()->filterNativeEvent(QByteArrayLiteral("xcb_generic_event_t"), &event, &result);
    };
    ASSERT_TRUE(QMetaObject::invokeMethod(picker, "open"));
    auto *frame = picker->property("frame").value<QQuickWindow *>();
    ASSERT_TRUE(frame && frame->isVisible());
    // The message type is right and the word in it is not, so the filter must look at both. The
    // short wait gives a wrongly requested close the time to show.
    closeRequest(901, 903);  // another of the window's protocols (a ping): nothing closes
    QTest::qWait(50);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(harness.window()->isVisible());
    closeRequest(901, 902);
    // Both windows have to go from this one request, while the dialog is still modal over the app
    // when it arrives.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !frame->isVisible() && !harness.window()->isVisible(); }, 2000))
        << "dialog shown " << frame->isVisible() << ", app shown " << harness.window()->isVisible();
    // Exactly once: the dialog is cancelled by the request, and the closing of the app behind it
    // must not cancel it again.
    EXPECT_EQ(root->property("rejected").toInt(), 1);
    // The atoms are kept outside the harness, so they are cleared here for the tests that follow.
    ostrel::platform::WindowCloseWatch::setAtomsForTesting(std::nullopt);
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

// Checks the placing as plain arithmetic, with no window. The rule is to centre over the app and
// then to push the result back inside the free area of the screen.
TEST(FileDialogs, OpenCentredOverTheAppWithinTheScreen)
{
    const QRect screen(0, 0, 1366, 728);
    // In the middle: the app's centre is x = 473 + 210 = 683, less half the width 390 gives 293,
    // and 364 - 270 = 94. At the left edge 210 - 390 is below zero and becomes 0. At the bottom
    // right 1183 - 390 = 793 is more than 1366 - 780 = 586, so 586 is taken, and 188 in the same
    // way for y.
    const struct {
        const char *name;
        QRect app;
        QRect expected;
    } cases[] = {
        {"in the middle", QRect(473, 0, 420, 728), QRect(293, 94, 780, 540)},
        {"at the left edge", QRect(0, 100, 420, 600), QRect(0, 130, 780, 540)},
        {"at the bottom right", QRect(1000, 400, 366, 328), QRect(586, 188, 780, 540)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fileDialogGeometry(c.app, QSize(780, 540), screen), c.expected);
    }
    // A screen smaller than the dialog: the dialog shrinks to it.
    EXPECT_EQ(fileDialogGeometry(QRect(0, 0, 360, 500), QSize(780, 540), QRect(0, 0, 640, 500)), QRect(0, 0, 640, 500));
}

// Looks at both ways out of a confirmation: pressing the confirm button gives true, a click beside
// the dialog gives false. The page is dark while the default is light, so that inherited tokens
// can be told from default ones.
TEST(Dialogs, ConfirmAnswersTrueOnlyForConfirm)
{
    QmlHarness harness;
    QQuickItem *page = harness.show("import QtQuick\nimport Ostrel.Ui\nItem { width: 400; height: 600; OstrelTheme.tokens: OstrelTokenSets.dark }");
    ASSERT_TRUE(page);
    auto confirmed = showOstrelConfirm(page, QStringLiteral("Cancel"), QStringLiteral("Delete"), QStringLiteral("Delete it?"),
                                       QStringLiteral("Delete"), true);
    harness.waitForFrame();
    // The dialog is drawn over the page and not inside it, so the search for its buttons starts at
    // the window's content.
    QQuickItem *overlay = harness.window()->contentItem();
    // The word Delete stands in more than one place on this dialog; the button is the one of them
    // that has press().
    QQuickItem *remove = findWithLabel(overlay, QStringLiteral("Delete"));
    QQuickItem *cancel = findWithLabel(overlay, QStringLiteral("Cancel"));
    ASSERT_TRUE(remove && cancel);
    // The dialog carries the caller's tokens; destructive confirm is the danger button.
    EXPECT_TRUE(themeOf(remove)->dark());
    EXPECT_EQ(remove->property("variant").toInt(), int(OstrelBtnVariant::Danger));
    EXPECT_EQ(cancel->property("variant").toInt(), int(OstrelBtnVariant::Ghost));
    // Cancel stands to the left of the confirm button.
    EXPECT_LT(cancel->mapToScene(QPointF()).x(), remove->mapToScene(QPointF()).x());
    QMetaObject::invokeMethod(remove, "press");
    // The future is moved in and used up here; the second confirmation below has one of its own.
    EXPECT_TRUE(waitOrThrow(std::move(confirmed)));

    // A tap on the barrier answers false.
    auto dismissed = showOstrelConfirm(page, QStringLiteral("Cancel"), QStringLiteral("OK"), QStringLiteral("Sure?"));
    harness.waitForFrame();
    // A point in the corner of the window, outside the centred dialog.
    QTest::mouseClick(harness.window(), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_FALSE(waitOrThrow(std::move(dismissed)));
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

// A page that opens a scroll sheet whose root item is `sheetRoot` (it declares controller and
// dialog) and keeps the sheet's result.
QByteArray sheetPage(const char *sheetRoot)
{
    // The root passed in must set page.body to itself when it is completed, since openSheet()
    // waits for that. `result` starts as the text "pending" so that a sheet closed without a
    // result, which leaves it undefined, can be told from one that is still open.
    return QByteArray(R"(
        import QtQuick
        import Ostrel.Ui
        Item {
            id: page
            width: 400; height: 600
            property var result: "pending"
            property Item body: null
            Component {
                id: sheet
                )") + sheetRoot + R"(
            }
            function open() { OstrelDialogs.showScrollSheet(page, sheet, {}, {}, function(r) { page.result = r }) }
        }
    )";
}

// Opens the page's sheet and waits until it is fully open; gives the sheet's root.
QQuickItem *openSheet(QQuickItem *page)
{
    // Waits in two stages: the sheet's root exists first, and its controller reaches 1 when the
    // slide has ended. A click or a measured position before that would meet the sheet on its way.
    // Each stage has five seconds, and null is given when one of them runs out.
    QMetaObject::invokeMethod(page, "open");
    QQuickItem *body = nullptr;
    if (!QTest::qWaitFor([&] { return (body = page->property("body").value<QQuickItem *>()) != nullptr; }, 5000))
        return nullptr;
    QObject *controller = body->property("controller").value<QObject *>();
    if (!controller || !QTest::qWaitFor([&] { return controller->property("value").toReal() == 1; }, 5000))
        return nullptr;
    return body;
}

bool sheetClosed(QQuickItem *page)
{
    // An undefined result reads as an empty text, which also differs from "pending", so this holds
    // for a close with or without a result. A page used a second time must have its result set
    // back first.
    return QTest::qWaitFor([&] { return page->property("result").toString() != QLatin1String("pending"); }, 5000);
}

// Opens the sheet, checks where it comes to rest and closes it by a click beside it.
TEST(ScrollSheet, SlidesUpAndTheBarrierClosesItWithNoResult)
{
    QmlHarness harness;
    QQuickItem *page = harness.show(sheetPage(R"(
        Rectangle {
            property var controller: null
            property var dialog: null
            implicitHeight: 300
            Component.onCompleted: page.body = this
        })"));
    ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
    QQuickItem *body = openSheet(page);
    ASSERT_TRUE(body);
    // The window is 600 high and the sheet 300, so at rest its top edge is at y = 300.
    EXPECT_EQ(body->mapToScene(QPointF()).y(), 300);
    QTest::mouseClick(harness.window(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(sheetClosed(page));
    // Closing by the barrier passes undefined to the callback, which arrives in C++ as an invalid
    // variant.
    EXPECT_FALSE(page->property("result").isValid());
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

// A list inside a sheet and the sheet itself both want a downward drag. At the list's top the
// sheet must get it, and the list must not move past its bound meanwhile.
TEST(ScrollSheet, PullingTheListDownAtItsTopClosesTheSheet)
{
    QmlHarness harness;
    QQuickItem *page = harness.show(sheetPage(R"(
        OstrelSheetScrollDrag {
            property var dialog: null
            implicitHeight: 300
            flickable: list
            Component.onCompleted: page.body = this
            onCloseRequested: dialog.close()
            ListView {
                id: list
                objectName: "list"
                anchors.fill: parent
                model: 30
                delegate: Rectangle { width: 400; height: 40; color: index % 2 ? "white" : "#eee" }
            }
        })"));
    ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
    QQuickItem *body = openSheet(page);
    ASSERT_TRUE(body);
    QObject *controller = body->property("controller").value<QObject *>();
    QQuickWindow *window = harness.window();
    QObject *list = findNamed(body, "list");
    ASSERT_TRUE(list);
    // The press is on the list, 50 pixels below the sheet's top edge at rest.
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(200, 350));
    // Small steps first, so that the list would take the pull before the sheet does; the list
    // keeps to its top bound all along.
    for (int y = 352; y < 370; y += 2) {
        QTest::mouseMove(window, QPoint(200, y), 5);
        // A negative position would mean that the list is being pulled beyond its first row along
        // with the sheet. It is checked at each step, since the list could be back in place by the
        // end.
        ASSERT_GE(list->property("contentY").toReal(), 0) << y;
    }
    for (int y = 370; y <= 560; y += 10) {
        QTest::mouseMove(window, QPoint(200, y), 5);
        ASSERT_GE(list->property("contentY").toReal(), 0) << y;
    }
    // 210 px pulled, the first 18 of them without moving the sheet.
    EXPECT_NEAR(controller->property("value").toReal(), 1 - 192.0 / 300, 1e-6);
    // Letting go below the half makes the drag ask for a close, and the page's handler passes it
    // on to the dialog; the result changes only after that.
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(200, 560), 5);
    ASSERT_TRUE(sheetClosed(page));
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

// The drag itself is told that the sheet may not be closed. It may still be pulled, but on release
// it goes back up and must not even ask: `asked` counts the requests and stays 0.
TEST(ScrollSheet, APullThatTheRouteRefusesOpensTheSheetAgain)
{
    QmlHarness harness;
    QQuickItem *page = harness.show(sheetPage(R"(
        OstrelSheetScrollDrag {
            property var dialog: null
            property int asked: 0
            implicitHeight: 300
            closable: false
            Component.onCompleted: page.body = this
            onCloseRequested: { asked++; dialog.close() }
            Rectangle { anchors.fill: parent; color: "#eee" }
        })"));
    ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
    QQuickItem *body = openSheet(page);
    ASSERT_TRUE(body);
    // Pulled below half its height and let go: a close that the route refuses.
    QTest::mousePress(harness.window(), Qt::LeftButton, {}, QPoint(200, 350));
    for (int y = 360; y <= 560; y += 10)
        QTest::mouseMove(harness.window(), QPoint(200, y), 5);
    QObject *controller = body->property("controller").value<QObject *>();
    // Makes sure the pull went far enough to close a sheet that allows it; otherwise the return to
    // 1 would prove nothing.
    ASSERT_LT(controller->property("value").toReal(), 0.5);
    QTest::mouseRelease(harness.window(), Qt::LeftButton, {}, QPoint(200, 560), 5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return controller->property("value").toReal() == 1; }, 5000));
    EXPECT_EQ(body->property("asked").toInt(), 0);
    // The sheet is still open, so the callback has not been called.
    EXPECT_EQ(page->property("result").toString(), "pending");
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

// Taps made on an open sheet or dialog reach neither the items nor the tap handlers of the page
// under it; once it is closed, the page takes taps again.
TEST(ModalSurfaces, TapsOnASheetOrDialogDoNotReachThePageUnderIt)
{
    // A case gives the page's function that opens the surface, the point that is tapped, and
    // whether that tap closes the surface by itself.
    struct Case {
        const char *name;
        const char *open;
        QPoint tap;
        bool closes;
    };
    const Case cases[] = {
        {"sheet body", "openSheet", QPoint(200, 450), false},
        {"sheet barrier", "openSheet", QPoint(5, 5), true},
        {"dialog body", "openDialog", QPoint(200, 300), false},
        {"dialog barrier", "openDialog", QPoint(5, 5), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new page for each case, so the tap counter starts at 0 and no surface is left from the
        // case before.
        QmlHarness harness;
        QQuickItem *page = harness.show(R"(
            import QtQuick
            import Ostrel.Ui
            Item {
                id: page
                width: 400; height: 600
                property int taps: 0
                property bool open: false
                property Item body: null
                TapHandler { onTapped: page.taps++ }
                Component {
                    id: sheet
                    Rectangle {
                        property var controller: null
                        property var dialog: null
                        implicitHeight: 300
                        Component.onCompleted: page.body = this
                        MouseArea { anchors.fill: parent }
                        // A control of the sheet that takes its taps with a handler.
                        Rectangle {
                            x: 100; y: 100; width: 200; height: 100
                            TapHandler {}
                        }
                    }
                }
                Component {
                    id: dialog
                    OstrelDialog {
                        title: "Title"
                        message: "Message"
                        content: Component { Rectangle { height: 200; TapHandler {} } }
                        Component.onCompleted: page.body = this
                    }
                }
                function done() { page.open = false }
                function openSheet() { page.open = true; OstrelDialogs.showScrollSheet(page, sheet, {}, {}, done) }
                function openDialog() { page.open = true; OstrelDialogs.show(page, dialog, {}, done) }
            })");
        ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
        // The name comes from the case: openSheet or openDialog. Both set `open` to true, and the
        // callback sets it back to false.
        QMetaObject::invokeMethod(page, c.open);
        QQuickItem *body = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (body = page->property("body").value<QQuickItem *>()) != nullptr; }, 5000));
        // A sheet slides up first.
        QObject *controller = body->property("controller").value<QObject *>();
        // The dialog in this page hands out no controller, so there is nothing to wait for and the
        // first half of the condition ends it; for a sheet the slide is awaited.
        ASSERT_TRUE(!controller || QTest::qWaitFor([&] { return controller->property("value").toReal() == 1; }, 5000));
        harness.waitForFrame();
        QTest::mouseClick(harness.window(), Qt::LeftButton, {}, c.tap);
        harness.waitForFrame();
        // Counted while the surface has just been tapped. The inner TapHandler matters here:
        // handlers can share a tap with handlers below them, where a MouseArea would have kept it.
        EXPECT_EQ(page->property("taps").toInt(), 0);
        // A tap on the body leaves the surface open, so it is closed through its handle; after a
        // tap on the barrier it is already closing.
        if (!c.closes)
            body->property("dialog").value<OstrelDialogHandle *>()->close();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page->property("open").toBool(); }, 5000));
        harness.waitForFrame();
        // On bare page now. The count has to be exactly 1: it would be 2 if the earlier tap had
        // been delivered late, and 0 if something still lay over the page.
        QTest::mouseClick(harness.window(), Qt::LeftButton, {}, QPoint(200, 450));
        EXPECT_EQ(page->property("taps").toInt(), 1);
        EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
    }
}

// A dialog opened above a sheet keeps its taps from the sheet too, which takes them again once
// the dialog is closed.
TEST(ModalSurfaces, ADialogAboveASheetKeepsItsTapsFromTheSheet)
{
    // Three layers: the page, a sheet of 400 pixels on it and a dialog on top. The sheet counts
    // its taps, and the dialog's content has a TapHandler that does not claim the tap for itself.
    QmlHarness harness;
    QQuickItem *page = harness.show(R"(
        import QtQuick
        import Ostrel.Ui
        Item {
            id: page
            width: 400; height: 600
            property int sheetTaps: 0
            property Item body: null
            property Item dialogBody: null
            property bool dialogOpen: false
            Component {
                id: sheet
                Rectangle {
                    property var controller: null
                    property var dialog: null
                    implicitHeight: 400
                    Component.onCompleted: page.body = this
                    TapHandler { onTapped: page.sheetTaps++ }
                }
            }
            Component {
                id: dialog
                OstrelDialog {
                    title: "Title"
                    content: Component { Rectangle { height: 200; TapHandler {} } }
                    Component.onCompleted: page.dialogBody = this
                }
            }
            function open() { OstrelDialogs.showScrollSheet(page, sheet, {}, {}) }
            function openDialog() {
                page.dialogOpen = true
                OstrelDialogs.show(page, dialog, {}, function() { page.dialogOpen = false })
            }
        })");
    ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
    // The sheet must be at rest before the dialog opens, since the point tapped below is chosen to
    // lie over both.
    ASSERT_TRUE(openSheet(page));
    QMetaObject::invokeMethod(page, "openDialog");
    QQuickItem *dialogBody = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (dialogBody = page->property("dialogBody").value<QQuickItem *>()) != nullptr; }, 5000));
    harness.waitForFrame();
    // Low on the dialog, where the sheet is under it.
    const QPoint onBoth = dialogBody->mapToScene(QPointF(dialogBody->width() / 2, dialogBody->height() - 20)).toPoint();
    // At rest the sheet begins at y = 600 - 400 = 200. A point below 220 is certainly over it;
    // higher up the tap could miss the sheet and the test would pass for the wrong reason.
    ASSERT_GT(onBoth.y(), 220);
    QTest::mouseClick(harness.window(), Qt::LeftButton, {}, onBoth);
    harness.waitForFrame();
    EXPECT_EQ(page->property("sheetTaps").toInt(), 0);
    dialogBody->property("dialog").value<OstrelDialogHandle *>()->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->property("dialogOpen").toBool(); }, 5000));
    harness.waitForFrame();
    // The same sheet, now with nothing over it, counts this tap, so it was not closed or left
    // blocked by the dialog.
    QTest::mouseClick(harness.window(), Qt::LeftButton, {}, QPoint(200, 500));
    EXPECT_EQ(page->property("sheetTaps").toInt(), 1);
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

// The wrapper takes the focus from a field when a tap lands where no control wants it. The field
// is at the top, the button covers y 200 to 240, and the rest is empty.
TEST(TapOutside, ReleasesTheTextFocusOnlyForUnclaimedTaps)
{
    QmlHarness harness;
    QQuickItem *root = harness.show(R"(
        import QtQuick
        import Ostrel.Ui
        TapOutsideToDismissKeyboard {
            width: 400; height: 400
            OstrelInput { objectName: "input"; width: 400; label: "Name" }
            MouseArea { objectName: "button"; y: 200; width: 100; height: 40 }
        }
    )");
    ASSERT_TRUE(root) << harness.warnings().join('\n').toStdString();
    QQuickItem *field = findNamed(root, "input")->property("field").value<QQuickItem *>();
    ASSERT_TRUE(field);
    field->forceActiveFocus();
    ASSERT_TRUE(field->hasActiveFocus());
    // The MouseArea accepts the press, so the wrapper must not see it as a tap outside, although
    // it is outside the field.
    QTest::mouseClick(harness.window(), Qt::LeftButton, {}, QPoint(50, 220));  // a control claims it
    EXPECT_TRUE(field->hasActiveFocus());
    QTest::mouseClick(harness.window(), Qt::LeftButton, {}, QPoint(300, 350));  // empty space
    EXPECT_FALSE(field->hasActiveFocus());
    QTest::mouseClick(harness.window(), Qt::LeftButton, {}, QPoint(300, 350));  // nothing focused: nothing happens
    EXPECT_FALSE(field->hasActiveFocus());
}

TEST(Input, AFieldBoundToAModelFollowsItAfterTheUserTyped)
{
    // The caller's binding survives typing, so that a model clearing its text (a message sent)
    // empties the field; a field nobody binds still reports what was typed.
    for (const int maxLines : {1, 4}) {
        // One line and several lines are tried, since a field may be built from different text
        // items for the two.
        SCOPED_TRACE(maxLines);
        QmlHarness harness;
        QQuickItem *root = harness.show(QStringLiteral(R"(
            import QtQuick
            import Ostrel.Ui
            Column {
                width: 400; height: 400
                QtObject { id: model; objectName: "model"; property string text }
                OstrelInput { objectName: "bound"; maxLines: %1; text: model.text; onEdited: t => model.text = t }
                OstrelInput { objectName: "free"; maxLines: %1 }
            }
        )").arg(maxLines).toUtf8());
        ASSERT_TRUE(root) << harness.warnings().join('\n').toStdString();
        // The model is a plain QtObject and no item, so the search through the visual tree cannot
        // find it and the QObject tree is used.
        QObject *model = root->findChild<QObject *>(QStringLiteral("model"));
        for (const char *name : {"bound", "free"}) {
            QQuickItem *field = findNamed(root, QString::fromLatin1(name))->property("field").value<QQuickItem *>();
            ASSERT_TRUE(field);
            field->forceActiveFocus();
            for (const char key : {'h', 'i'})
                QTest::keyClick(harness.window(), key);
            // Read from the control and not from its inner field. For the bound one the text went
            // round through the model; for the free one the control has to report it by itself.
            EXPECT_EQ(findNamed(root, QString::fromLatin1(name))->property("text").toString(), QStringLiteral("hi")) << name;
        }
        ASSERT_EQ(model->property("text").toString(), QStringLiteral("hi"));
        // The model clears its text from the outside. Had typing replaced the control's binding by
        // a plain value, the field would still read "hi" after this.
        model->setProperty("text", QString());
        EXPECT_EQ(findNamed(root, QStringLiteral("bound"))->property("field").value<QQuickItem *>()->property("text").toString(), QString());
        EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
    }
}

// The graph sits in a wrapper that plays the part of a tab. Hiding the wrapper and not the graph
// shows that the ticker follows the visibility it inherits.
TEST(NetworkGraph, TickerRunsOnlyWhileShown)
{
    QmlHarness harness;
    QQuickItem *root = harness.show(R"(
        import QtQuick
        import Ostrel.Ui
        Item {
            width: 300; height: 160
            Item { objectName: "tab"; anchors.fill: parent
                OstrelNetworkGraph { objectName: "graph"; anchors.fill: parent; connected: true; down: [0, 2000]; up: [0, 100] } }
        }
    )");
    ASSERT_TRUE(root) << harness.warnings().join('\n').toStdString();
    auto *graph = qobject_cast<OstrelNetworkGraph *>(findNamed(root, "graph"));
    ASSERT_TRUE(graph);
    EXPECT_TRUE(graph->ticking());
    // The shown maximum is already the target, so the first picture has its final scale and the
    // graph does not swing into place.
    EXPECT_EQ(graph->animation().yMax, graph->animation().targetYMax);  // no easing on first show
    findNamed(root, "tab")->setVisible(false);
    EXPECT_FALSE(graph->ticking());
    findNamed(root, "tab")->setVisible(true);
    EXPECT_TRUE(graph->ticking());
}

// The frames `window` draws while `during` runs.
int framesDrawn(QQuickWindow &window, const std::function<void()> &during)
{
    // `during` has to run the event loop, or no frame can be drawn and counted. The connection is
    // cut before returning, because it writes to a local variable.
    int frames = 0;
    const QMetaObject::Connection counting = QObject::connect(&window, &QQuickWindow::frameSwapped, [&] { ++frames; });
    during();
    QObject::disconnect(counting);
    return frames;
}

// The graph named "graph" under `root`, its window active; null when either fails.
OstrelNetworkGraph *graphInActiveWindow(QmlHarness &harness, QQuickItem *root)
{
    // An active window is needed by the tests below, as the graph animates only there. Null covers
    // a page that failed to build, a missing graph and a window that did not become active, so one
    // assertion at the caller is enough.
    auto *graph = root ? qobject_cast<OstrelNetworkGraph *>(findNamed(root, "graph")) : nullptr;
    if (!graph)
        return nullptr;
    harness.window()->requestActivate();
    return QTest::qWaitForWindowActive(harness.window()) ? graph : nullptr;
}

// Takes one graph through a window that is active, behind another, in front again, hidden and
// minimised, and checks whether its frame loop runs in each of these states.
TEST(NetworkGraph, AnimatesInTheActiveWindowAndElseDrawsEachSampleOnce)
{
    QmlHarness harness;
    QQuickItem *root = harness.show(R"(
        import QtQuick
        import Ostrel.Ui
        Item {
            width: 300; height: 160
            property var down: [0, 2000, 3000]
            property var up: [0, 100, 200]
            OstrelNetworkGraph { objectName: "graph"; anchors.fill: parent; connected: true; down: parent.down; up: parent.up }
        }
    )");
    auto *graph = graphInActiveWindow(harness, root);
    ASSERT_TRUE(graph) << harness.warnings().join('\n').toStdString();
    QQuickWindow &window = *harness.window();
    EXPECT_TRUE(graph->ticking());
    // Well above the one frame a second of a window that only draws its samples.
    EXPECT_GE(framesDrawn(window, [] { QTest::qWait(1000); }), 8) << "the active window does not animate";

    // Another window takes the focus: no frame loop, and each new sample is drawn once, at its
    // scale at once (no frames to ease over).
    QWindow other;
    other.resize(100, 100);
    other.show();
    other.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_FALSE(graph->ticking());
    // Lets a frame that was already on its way come out before the counting starts.
    QTest::qWait(100);
    const int inactiveFrames = framesDrawn(window, [&] {
        for (int sample = 1; sample <= 3; ++sample) {
            // Both series are set in the same turn of the event loop, so they must share a frame:
            // two frames for a sample would give 6 in all and break the upper limit.
            root->setProperty("down", QVariantList{2000, 3000, 40000.0 * sample});
            root->setProperty("up", QVariantList{100, 200, 300.0 * sample});
            QTest::qWait(1000);
        }
    });
    EXPECT_GE(inactiveFrames, 3) << "a sample was not drawn";
    // Three samples need three frames, and one more is allowed for a redraw that the platform asks
    // for.
    EXPECT_LE(inactiveFrames, 4) << "the inactive window draws between samples";
    // With no ticks there is nothing to ease the scale, so it has to jump to the target with the
    // sample. Otherwise the curve would be drawn at an old scale until the window is active again.
    EXPECT_EQ(graph->animation().yMax, graph->animation().targetYMax);
    EXPECT_EQ(graph->animation().unit, graph::kKilobytes);

    // Back in front, it animates again.
    window.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_TRUE(graph->ticking());
    EXPECT_GE(framesDrawn(window, [] { QTest::qWait(1000); }), 8);

    // Hidden or minimised, no frame loop; shown and active again, it comes back.
    window.hide();
    // Hiding and showing go through the window system, so the state is waited for here and below.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !graph->ticking(); }));
    window.show();
    window.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_TRUE(QTest::qWaitFor([&] { return graph->ticking(); }));
    // A minimised window still counts as shown for QWindow, so visibility alone does not tell this
    // state.
    window.showMinimized();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !graph->ticking(); })) << "a minimised window animates";
    window.showNormal();
    window.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_TRUE(QTest::qWaitFor([&] { return graph->ticking(); }));
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

// A window that another covers whole stays active where the covering window takes no focus
// (a window kept on top, a display without a window manager). X11 tells it in the window's
// visibility event (here one made up): covered whole, no frame loop; partly seen, it runs.
TEST(NetworkGraph, AWindowCoveredWholeDoesNotAnimate)
{
    // The window stays active throughout; only the reported visibility changes. So the ticker must
    // weigh this state in addition to the activation.
    QmlHarness harness;
    QQuickItem *root = harness.show(R"(
        import QtQuick
        import Ostrel.Ui
        Item {
            width: 300; height: 160
            OstrelNetworkGraph { objectName: "graph"; anchors.fill: parent; connected: true; down: [0, 2000]; up: [0, 100] }
        }
    )");
    auto *graph = graphInActiveWindow(harness, root);
    ASSERT_TRUE(graph) << harness.warnings().join('\n').toStdString();
    QQuickWindow &window = *harness.window();
    ASSERT_TRUE(graph->ticking());
    // Makes a visibility event for the given window and hands it to the native event filters
    // directly. The window itself is not really covered.
    const auto visibility = [&](xcb_window_t of, std::uint8_t state) {
        xcb_visibility_notify_event_t event{};
        event.response_type = XCB_VISIBILITY_NOTIFY;
        event.window = of;
        event.state = state;
        qintptr result = 0;
        QAbstractEventDispatcher::instance()->filterNativeEvent(QByteArrayLiteral("xcb_generic_event_t"), &event, &result);
    };
    // The X11 id of the graph's window, which the filter compares with the window named in the
    // event.
    const auto self = xcb_window_t(window.winId());
    // The steps build on each other. The second comes while the graph is stopped and names another
    // window, so the graph must stay stopped; a filter that ignored the window would start it
    // here. Partly covered counts as seen.
    const struct {
        xcb_window_t window;
        std::uint8_t state;
        bool ticking;
    } steps[] = {
        {self, XCB_VISIBILITY_FULLY_OBSCURED, false},
        {self + 1, XCB_VISIBILITY_UNOBSCURED, false},  // another window's event
        {self, XCB_VISIBILITY_PARTIALLY_OBSCURED, true},
        {self, XCB_VISIBILITY_FULLY_OBSCURED, false},
        {self, XCB_VISIBILITY_UNOBSCURED, true},
    };
    for (const auto &step : steps) {
        visibility(step.window, step.state);
        EXPECT_EQ(graph->ticking(), step.ticking) << "window " << step.window << " state " << int(step.state);
    }
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

TEST(NetworkGraph, ItsPulsesStayOnTheGraphWhereverItStands)
{
    // Placed low in its window: the caption, the halos and the glow, moved frame by frame,
    // show on the graph and nowhere above it.
    for (const bool connected : {false, true}) {
        // Both states of the graph are drawn, since it shows a pulsing caption when not connected
        // and moving marks on its curves when connected.
        QmlHarness harness;
        QQuickItem *root = harness.show(QStringLiteral(R"(
            import QtQuick
            import Ostrel.Ui
            Rectangle {
                width: 400; height: 400; color: "white"
                OstrelNetworkGraph { objectName: "graph"; x: 30; y: 200; width: 340; height: 160; connected: %1
                                     down: [0, 2000, 3000]; up: [0, 100, 200] }
            }
        )").arg(connected ? QStringLiteral("true") : QStringLiteral("false")).toUtf8());
        ASSERT_TRUE(root) << harness.warnings().join('\n').toStdString();
        harness.window()->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(harness.window()));
        auto *graph = qobject_cast<OstrelNetworkGraph *>(findNamed(root, "graph"));
        // The graph must be ticking, or the picture below would show a scene at rest and say
        // nothing about moved parts.
        ASSERT_TRUE(graph && graph->ticking());
        // Time for a number of ticks, so the moving parts have left the position they were first
        // drawn at.
        QTest::qWait(400);
        const QImage drawn = harness.window()->grabWindow().convertToFormat(QImage::Format_ARGB32);
        int above = 0;
        int on = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                const QColor c = drawn.pixelColor(x, y);
                // Picks out pixels that are clearly warmer than grey: red is more than 40 above
                // blue or green. White, black and greys have equal channels and do not count, so
                // the page's background is left out.
                if (c.red() - c.blue() > 40 || c.red() - c.green() > 40)
                    ++(y < 200 ? above : on);
            }
        }
        EXPECT_EQ(above, 0) << (connected ? "connected" : "not connected");
        // Guards the check above: if nothing coloured were drawn at all, the zero would mean
        // nothing.
        EXPECT_GT(on, 20) << (connected ? "connected" : "not connected");
    }
}

TEST(ShownFaces, EachFaceOnceWhateverItsSpacingHiddenTextAndTheGraphIncluded)
{
    // The page uses one sans face with two spacings, a mono face inside a hidden item, and a
    // graph, whose texts are no Text items. The faces collected from the window must cover them
    // without repeats.
    QmlHarness harness;
    QQuickItem *root = harness.show(R"(
        import QtQuick
        import Ostrel.Ui
        Column {
            width: 300
            Text { text: "Not connected."; font: OstrelText.sans(28, -0.03, 700) }
            Text { text: "Wider"; font: OstrelText.sans(28, 0.2, 700) }
            Item { visible: false; Text { font: OstrelText.mono(12, 0.14, 400) } }
            OstrelNetworkGraph { width: 300; height: 160 }
        }
    )");
    ASSERT_TRUE(root) << harness.warnings().join('\n').toStdString();
    const QStringList faces = shownFaces(*harness.window());
    QStringList sorted = faces;
    std::sort(sorted.begin(), sorted.end());
    sorted.removeDuplicates();
    // Equal to its sorted copy without duplicates means two things at once: the list is in order
    // and no entry comes twice.
    EXPECT_EQ(faces, sorted);

    // Counts the entries that match in family, size and weight. Letter spacing is left out on
    // purpose of the comparison: two entries that differ only in spacing would give 2 here.
    const auto count = [&](const QFont &wanted) {
        return std::count_if(faces.begin(), faces.end(), [&](const QString &face) {
            QFont font;
            // fromString() fails on a text that describes no font, and such an entry counts as no
            // match. Both sizes are compared, as a font has either a pixel size or a point size
            // set.
            return font.fromString(face) && font.family() == wanted.family() && font.pixelSize() == wanted.pixelSize() &&
                   font.pointSizeF() == wanted.pointSizeF() && font.weight() == wanted.weight();
        });
    };
    // The texts "Not connected." and "Wider" differ in spacing only and must share this one entry.
    EXPECT_EQ(count(OstrelText::sans(Qt::black, 28, std::nullopt, -0.03, 700).font()), 1);
    EXPECT_EQ(count(OstrelText::mono(Qt::black, 12).font()), 1);
    for (const QFont &graphFace : OstrelNetworkGraph::faces())
        EXPECT_EQ(count(graphFace), 1) << graphFace.toString().toStdString();
}

TEST(ShownFaces, PreparingSkipsWhatIsNoFaceAndStopsAtThirtyTwo)
{
    // Made from a real font, so the text has the form that QFont reads back.
    const QString face = OstrelText::mono(Qt::black, 10).font().toString();
    int between = 0;
    EXPECT_EQ(prepareFaces({face, QStringLiteral("JetBrains Mono"), QString(), QStringLiteral("14,600,bold")},
                           [&] { ++between; }),
              1);
    // The callback runs once for the one face prepared, and not for the three entries that are
    // skipped.
    EXPECT_EQ(between, 1);
    // The limit counts entries and not different faces: the same face given forty times is
    // prepared 32 times.
    EXPECT_EQ(prepareFaces(QStringList(40, face)), 32);
}

TEST(SwipeRow, ActionTapClosesAndRunsOnce)
{
    // Opens the row by dragging, runs its second action by a click, and checks that neither the
    // drag nor the click counts as a tap on the row itself.
    QmlHarness harness;
    QQuickItem *row = harness.show(R"(
        import QtQuick
        import Ostrel.Ui
        OstrelSwipeRow {
            width: 360; height: 56
            rowKey: "row"; firstActionKey: "first"; secondActionKey: "second"
            firstLabel: "Rename"; secondLabel: "Delete"
            property int seconds: 0
            property int taps: 0
            onSecondTriggered: seconds++
            onTapped: taps++
        }
    )");
    ASSERT_TRUE(row) << harness.warnings().join('\n').toStdString();
    harness.waitForFrame();
    // Opened by a finger's leftward drag, as a user opens it.
    QQuickWindow *window = harness.window();
    // The drag goes 200 pixels to the left in steps of 10, further than the 144 the row stays open
    // at, so the row has to stop at its limit and not follow the finger all the way.
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(300, 28));
    for (int x = 290; x >= 100; x -= 10)
        QTest::mouseMove(window, QPoint(x, 28), 5);
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(100, 28), 5);
    auto *swipe = row->property("swipe").value<QObject *>();
    // After the release the row settles by animation, so its resting place is waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return swipe->property("offset").toReal() == -144; }, 5000))
        << swipe->property("offset").toReal();
    ASSERT_TRUE(swipe->property("open").toBool());
    EXPECT_EQ(row->property("taps").toInt(), 0);
    QQuickItem *second = findNamed(row, "second");
    ASSERT_TRUE(second);
    // The point is in the action's own coordinates and is mapped to the window, as the action has
    // only now come to its place beside the row.
    QTest::mouseClick(harness.window(), Qt::LeftButton, {}, second->mapToScene(QPointF(36, 28)).toPoint());
    EXPECT_EQ(row->property("seconds").toInt(), 1);
    // Running an action also closes the row; value 0 is the closed state.
    EXPECT_TRUE(QTest::qWaitFor([&] { return swipe->property("value").toReal() == 0; }, 5000));
    EXPECT_EQ(row->property("taps").toInt(), 0);
}

// By the keyboard alone: the row takes Tab and Return taps it; Left slides its actions out and
// hands them the keyboard, Tab goes from the first to the second, Return runs one and gives the
// keyboard back to the closed row, Escape closes without running any. A dismissible row has no
// keyboard strip (its page offers the delete elsewhere), so Left does nothing there.
TEST(SwipeRow, TheKeyboardTapsOpensAndRunsItsActions)
{
    // Two rows are under each other, an ordinary one and a dismissible one, and their counters are
    // on the shared parent. The totals at the end therefore show any action that ran when it
    // should not have.
    QmlHarness harness;
    QQuickItem *root = harness.show(R"(
        import QtQuick
        import Ostrel.Ui
        Column {
            width: 360
            property int taps: 0
            property int firsts: 0
            property int seconds: 0
            property int dismissals: 0
            OstrelSwipeRow {
                objectName: "swipe"
                width: 360; height: 56
                rowKey: "row"; firstActionKey: "first"; secondActionKey: "second"
                firstLabel: "Rename"; secondLabel: "Delete"
                onTapped: parent.taps++
                onFirstTriggered: parent.firsts++
                onSecondTriggered: parent.seconds++
            }
            OstrelSwipeRow {
                objectName: "dismissSwipe"
                width: 360; height: 56
                dismissible: true
                rowKey: "dismissRow"; secondActionKey: "dismiss"; secondLabel: "Delete"
                onTapped: parent.taps++
                onDismissRequested: parent.dismissals++
            }
        }
    )");
    ASSERT_TRUE(root) << harness.warnings().join('\n').toStdString();
    QQuickWindow &window = *harness.window();
    window.requestActivate();
    harness.waitForFrame();
    auto *swipe = findNamed(root, "swipe")->property("swipe").value<QObject *>();
    // Waits for the slide to end and gives false after five seconds. It says nothing about the
    // focus, which is checked separately.
    const auto closed = [&] { return QTest::qWaitFor([&] { return swipe->property("value").toReal() == 0; }, 5000); };

    QStringList walked;
    // Three presses of Tab must be enough to reach the row; the names met on the way are printed
    // when they are not.
    ASSERT_TRUE(tabTo(window, QStringLiteral("row"), 3, &walked)) << walked.join(' ').toStdString();
    QTest::keyClick(&window, Qt::Key_Return);
    QTest::keyClick(&window, Qt::Key_Space);
    EXPECT_EQ(root->property("taps").toInt(), 2);

    // Keys pressed at once, while the row still slides, reach the actions.
    QTest::keyClick(&window, Qt::Key_Left);
    // No wait comes between the key and this check: the focus has to move with the key and not
    // when the slide is over, or quick typing would go to the row.
    EXPECT_EQ(focusedName(window), QStringLiteral("first"));
    QTest::keyClick(&window, Qt::Key_Tab);
    EXPECT_EQ(focusedName(window), QStringLiteral("second"));
    // Runs the second action from the keyboard. The focus must then go back to the row, since the
    // action that had it slides out of reach.
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_EQ(root->property("seconds").toInt(), 1);
    EXPECT_TRUE(closed());
    EXPECT_EQ(focusedName(window), QStringLiteral("row"));

    QTest::keyClick(&window, Qt::Key_Left);
    ASSERT_EQ(focusedName(window), QStringLiteral("first"));
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(closed());
    EXPECT_EQ(focusedName(window), QStringLiteral("row"));
    // Closed, the actions are out of the chain: Tab goes on to the next row.
    QTest::keyClick(&window, Qt::Key_Tab);
    // The two hidden actions come between the rows in the tree, and Tab would stop on them if they
    // had stayed in the chain.
    EXPECT_EQ(focusedName(window), QStringLiteral("dismissRow"));
    QTest::keyClick(&window, Qt::Key_Left);
    // Left did nothing on this row, so Return still belongs to the row and taps it: that is the
    // third tap, after Return and Space on the first row.
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_EQ(root->property("taps").toInt(), 3);
    // Neither the dismissal nor the first action ran at any time, and the second ran just once.
    EXPECT_EQ(root->property("dismissals").toInt(), 0);
    EXPECT_EQ(root->property("firsts").toInt(), 0);
    EXPECT_EQ(root->property("seconds").toInt(), 1);
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

}  // namespace

// A list stays at its top while its header grows, and where a jump took it when its rows are
// of several heights, which moves its top as it measures them.
TEST(ListView, KeepsToItsTopOnlyWhileThere)
{
    // The rows are 32 or 56 pixels high, so the list can only estimate the height of rows it has
    // not built, and it shifts its origin as it learns more. The test holds the position to the
    // origin at the top and to the chosen value elsewhere.
    QmlHarness harness;
    QQuickItem *list = harness.show(R"(import QtQuick
import Ostrel.Ui
OstrelListView {
    property real headerHeight: 100
    width: 400
    height: 600
    model: 700
    header: Item { width: 400; height: ListView.view.headerHeight }
    delegate: Item { required property int index; width: 400; height: index % 10 === 0 ? 32 : 56 }
})");
    ASSERT_TRUE(list) << harness.warnings().join('\n').toStdString();
    harness.waitForFrame();
    // The header grows by 40 pixels while the list is at its top. The list may take this up by
    // moving its origin, so the position is compared with originY and not with 0.
    list->setProperty("headerHeight", 140);
    harness.waitForFrame();
    EXPECT_EQ(list->property("contentY").toReal(), list->property("originY").toReal());

    // A long way down, further down, and back near the top. Ten rows are 32 + 9 * 56 = 536 pixels,
    // so 700 rows make 37520 and the jumps lie well inside the list.
    for (const qreal to : {10900.0, 20000.0, 300.0}) {
        list->setProperty("contentY", to);
        harness.waitForFrame();
        // Exact equality: a list that pulled itself to its top, or corrected the position after
        // measuring the rows, would differ.
        EXPECT_EQ(list->property("contentY").toReal(), to);
    }
}

// Once the list has scrolled down and back up, the arrow keys, Tab and Shift+Tab still go from a
// row to the one below or above it: in the design system's list, and in a bare list that keeps
// its rows in order.
TEST(ListView, KeysStepThroughTheRowsInOrderAfterScrollingBackUp)
{
    // The two openings are pasted in front of the same body, so both lists have the same rows and
    // the same expectations.
    for (const char *view : {"OstrelListView {", "ListView { id: bare; Component.onCompleted: OstrelRowOrder.keep(bare);"}) {
        SCOPED_TRACE(view);
        QmlHarness harness;
        QQuickItem *list = harness.show(QByteArray(R"(import QtQuick
import Ostrel.Ui
)") + view + R"(
    width: 400
    height: 600
    model: 300
    delegate: OstrelPressable { required property int index; objectName: "row" + index; width: 400; height: 50 }
})");
        ASSERT_TRUE(list) << harness.warnings().join('\n').toStdString();
        QQuickWindow *window = harness.window();
        window->requestActivate();
        // Scrolls up by one row of 50 pixels at a time and draws each position, so the rows at the
        // upper edge are built one after another. Such rows are made later than those below them,
        // and the order in which they were made is then not the order on screen.
        for (qreal y = 7500; y >= 7000; y -= 50) {
            list->setProperty("contentY", y);
            harness.waitForFrame();
        }
        // At position 7000 the view shows rows 140 to 151, so row 145 is built and has neighbours
        // on both sides.
        QQuickItem *start = findNamed(list, "row145");
        ASSERT_TRUE(start);
        start->forceActiveFocus();
        // Gives an empty name when nothing has the focus, so a lost focus fails the comparison and
        // does not crash the test.
        const auto focused = [&] { return window->activeFocusItem() ? window->activeFocusItem()->objectName() : QString(); };
        const struct {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            const char *lands;
        } steps[] = {
            {Qt::Key_Up, {}, "row144"},      {Qt::Key_Up, {}, "row143"},   {Qt::Key_Down, {}, "row144"},
            {Qt::Key_Tab, {}, "row145"},     {Qt::Key_Tab, {}, "row146"},  {Qt::Key_Backtab, Qt::ShiftModifier, "row145"},
            {Qt::Key_Backtab, Qt::ShiftModifier, "row144"},
        };
        // The steps go on from each other: the expected row depends on where the step before
        // ended. Shift+Tab arrives in Qt as the key Backtab.
        for (const auto &step : steps) {
            QTest::keyClick(window, step.key, step.modifiers);
            EXPECT_EQ(focused(), QString::fromLatin1(step.lands));
        }
        EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
    }
}

namespace {

// What holds the keyboard's focus now: the item itself, or the control around the text field
// that has it.
QQuickItem *focusedControl(QQuickWindow *window, QQuickItem *root, const QStringList &names)
{
    // Goes up from the item with the focus to the first one whose name is in the list, and not
    // beyond `root`. When none matches, the focused item itself is given, so that a failing test
    // can name it; null means that nothing has the focus.
    QQuickItem *focused = window->activeFocusItem();
    for (QQuickItem *item = focused; item; item = item->parentItem()) {
        if (names.contains(item->objectName()))
            return item;
        if (item == root)
            break;
    }
    return focused;
}

// Tab walks the controls in reading order, skipping what cannot act; Shift+Tab walks back;
// Return, Enter and Space act on the control that holds the focus, and a ring shows it.
TEST(Keyboard, TabWalksTheControlsInReadingOrderAndEnterOrSpaceActs)
{
    // The form mixes controls that act with two that do not: the disabled button "off" and the row
    // "still", which has no action. Neither is in the expected order, for Tab or for the arrow
    // keys.
    QmlHarness harness;
    QQuickItem *root = harness.show(R"(
        import QtQuick
        import Ostrel.Ui
        Column {
            id: form
            width: 400
            property int pressed: 0
            property int rowTaps: 0
            property bool on: false
            property int chipTaps: 0
            OstrelInput { objectName: "input"; label: "Email" }
            OstrelBtn { objectName: "send"; label: "Send"; action: () => form.pressed++ }
            OstrelBtn { objectName: "off"; label: "Off"; action: () => {}; disabled: true }
            OstrelRow { objectName: "row"; title: "Devices"; action: () => form.rowTaps++ }
            OstrelRow { objectName: "still"; title: "Version"; value: "1.0" }
            OstrelRow {
                title: "Kill switch"
                trailing: Component { OstrelToggle { objectName: "toggle"; value: form.on; action: v => form.on = v } }
            }
            OstrelCountryChip { objectName: "chip"; onTapped: form.chipTaps++; Text { text: "Sweden" } }
        }
    )");
    ASSERT_TRUE(root) << harness.warnings().join('\n').toStdString();
    QQuickWindow *window = harness.window();
    window->requestActivate();
    const QStringList order{QStringLiteral("input"), QStringLiteral("send"), QStringLiteral("row"), QStringLiteral("toggle"),
                            QStringLiteral("chip")};
    // Hides the harness's function of the same name in this test. That one gives the nearest name
    // of any kind; this one looks for the controls in `order`, also when the focus is on an inner
    // part of one.
    const auto focusedName = [&] {
        QQuickItem *item = focusedControl(window, root, order);
        return item ? item->objectName() : QString();
    };
    for (const QString &name : order) {
        QTest::keyClick(window, Qt::Key_Tab);
        EXPECT_EQ(focusedName(), name);
    }
    // Starts at the last but one, because the walk forward ended on the last control.
    for (qsizetype i = order.size() - 2; i >= 0; --i) {
        QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(focusedName(), order[i]);
    }

    // Return and Enter press the focused button; Space too. The ring is drawn around it.
    QTest::keyClick(window, Qt::Key_Tab);
    ASSERT_EQ(focusedName(), QStringLiteral("send"));
    QQuickItem *send = findNamed(root, "send");
    // The button's box with 4 pixels more on each side, since the ring is drawn outside the button
    // and would be cut off otherwise.
    const QRect around = send->mapRectToScene(QRectF(-4, -4, send->width() + 8, send->height() + 8)).toRect();
    // Taken while the button has the focus. The picture without the ring is taken of the same area
    // after the focus has moved to the row.
    const QImage ringed = harness.grab().copy(around);
    QTest::keyClick(window, Qt::Key_Return);
    QTest::keyClick(window, Qt::Key_Enter);
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_EQ(root->property("pressed").toInt(), 3);
    findNamed(root, "row")->forceActiveFocus();
    const QImage plain = harness.grab().copy(around);
    // A line along the top and one along the bottom already make about two widths of changed
    // pixels; the sides put a full ring above that.
    EXPECT_GT(differingPixels(ringed, plain, 24), 2 * send->width()) << "no ring around the focused button";
    int accent = 0;
    // Counts pixels that are exactly the accent colour. Blended pixels at rounded corners do not
    // count, which the low limit of one width allows for.
    for (int y = 0; y < ringed.height(); ++y)
        for (int x = 0; x < ringed.width(); ++x)
            accent += ringed.pixelColor(x, y) == QColor::fromRgba(OstrelTokens::light().accent) ? 1 : 0;
    EXPECT_GT(accent, send->width()) << "the ring is not in the accent token";
    QDir().mkpath(QStringLiteral("screens"));
    harness.grab().save(QStringLiteral("screens/focus_ring_row.png"));
    // The row has had the focus since the second picture was taken, so Return acts on it.
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(root->property("rowTaps").toInt(), 1);
    findNamed(root, "toggle")->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_Space);
    // The toggle's action writes to the form, and its value is bound to the form, so this checks
    // that the key went through the action.
    EXPECT_TRUE(root->property("on").toBool());
    findNamed(root, "chip")->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_EQ(root->property("chipTaps").toInt(), 1);

    // The arrow keys go from row to row.
    findNamed(root, "send")->forceActiveFocus();
    // Down from the button passes over the disabled button to the row, and the next one passes
    // over the row without an action to the toggle.
    QTest::keyClick(window, Qt::Key_Down);
    EXPECT_EQ(focusedName(), QStringLiteral("row"));
    QTest::keyClick(window, Qt::Key_Down);
    EXPECT_EQ(focusedName(), QStringLiteral("toggle"));
    QTest::keyClick(window, Qt::Key_Up);
    EXPECT_EQ(focusedName(), QStringLiteral("row"));
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

// A control that its own press disables (Send while it sends) keeps the keyboard without a
// warning, answers no more keys, and leaves the Tab chain once the focus has moved on.
TEST(Keyboard, AControlItsPressDisablesKeepsTheFocusQuietly)
{
    // The first press makes `sent` 1, and the binding on `pressable` turns the button off while it
    // still has the focus.
    QmlHarness harness;
    QQuickItem *root = harness.show(R"(
        import QtQuick
        import Ostrel.Ui
        Column {
            width: 200
            property int sent: 0
            OstrelPressable { objectName: "send"; width: 80; height: 30; pressable: parent.sent === 0; onActivated: parent.sent++ }
            OstrelPressable { objectName: "other"; width: 80; height: 30 }
        }
    )");
    ASSERT_TRUE(root) << harness.warnings().join('\n').toStdString();
    QQuickWindow *window = harness.window();
    window->requestActivate();
    QQuickItem *send = findNamed(root, "send");
    send->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window, Qt::Key_Return);
    // The second Return comes to a button that no longer acts, so the count must stay at 1.
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(root->property("sent").toInt(), 1);
    // Taking the focus away here would leave the user with the keyboard nowhere.
    EXPECT_TRUE(send->hasActiveFocus());
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
    findNamed(root, "other")->forceActiveFocus(Qt::TabFocusReason);
    // Read only now: the button may stay in the Tab chain while it holds the focus, and has to
    // leave it once the focus is elsewhere.
    EXPECT_FALSE(send->activeFocusOnTab());
}

// A click anywhere on an input's box, its caption and padding included, focuses its field, so
// that what is typed next goes in.
TEST(Input, AClickOnTheCaptionOrPaddingFocusesTheField)
{
    // A one-line password field and a field of several lines are both tried, at spots that lie on
    // the box but not on the text.
    QmlHarness harness;
    QQuickItem *root = harness.show(R"(
        import QtQuick
        import Ostrel.Ui
        Column {
            width: 400; height: 200
            OstrelInput { objectName: "password"; label: "Master password"; obscure: true }
            OstrelInput { objectName: "message"; label: "Message"; maxLines: 4 }
        }
    )");
    ASSERT_TRUE(root) << harness.warnings().join('\n').toStdString();
    for (const char *name : {"password", "message"}) {
        SCOPED_TRACE(name);
        QQuickItem *input = findNamed(root, QString::fromLatin1(name));
        QQuickItem *field = input->property("field").value<QQuickItem *>();
        ASSERT_TRUE(field);
        const std::pair<const char *, QPointF> spots[] = {
            {"caption", QPointF(40, 14)},
            {"top padding", QPointF(200, 4)},
            {"side padding", QPointF(5, 30)},
        };
        for (const auto &[spot, at] : spots) {
            SCOPED_TRACE(spot);
            // Takes the focus away before each click, so that every spot has to bring it back by
            // itself.
            root->forceActiveFocus();
            ASSERT_FALSE(field->hasActiveFocus());
            // The spots are in the control's own coordinates, counted from its upper left corner,
            // and hold wherever the control stands in the column.
            QTest::mouseClick(harness.window(), Qt::LeftButton, {}, input->mapToScene(at).toPoint());
            EXPECT_TRUE(field->hasActiveFocus());
        }
        // Typed once after the last spot, so exactly one character is expected in the field.
        QTest::keyClick(harness.window(), 'x');
        EXPECT_EQ(input->property("text").toString(), QStringLiteral("x"));
    }
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

// A right-click in a field offers the edits that apply to it: Copy takes the selection and
// Paste puts it back at the caret. A password field copies nothing; the Menu key opens the
// same menu and Escape gives the keyboard back to the field.
TEST(Input, ARightClickOffersTheEditsThatApply)
{
    // The menu's entries are found by name and are enabled or not by the state of the field. For
    // two ordinary fields the test goes through copy, paste and the keyboard; the password field
    // comes last, when the clipboard is already filled.
    QmlHarness harness;
    QQuickItem *root = harness.show(R"(
        import QtQuick
        import Ostrel.Ui
        Column {
            width: 400; height: 400
            OstrelInput { objectName: "name"; label: "Name"; text: "Ada" }
            OstrelInput { objectName: "password"; label: "Password"; obscure: true; text: "secret" }
            OstrelInput { objectName: "message"; label: "Message"; maxLines: 4; text: "Hi" }
        }
    )");
    ASSERT_TRUE(root) << harness.warnings().join('\n').toStdString();
    QQuickWindow *window = harness.window();
    // The menu is drawn over the page, so its entries are searched from the window's content.
    // Before the menu has first been opened there may be none, which menuShown allows for.
    const auto entry = [&](const char *name) { return findNamed(window->contentItem(), "field-menu-" + QString::fromLatin1(name)); };
    const auto menuShown = [&] { return entry("copy") && entry("copy")->isVisible(); };
    const auto pick = [&](const char *name) {
        QQuickItem *item = entry(name);
        QTest::mouseClick(window, Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    };
    // Clicks the middle of the field and tells whether the menu came up within two seconds.
    const auto rightClick = [&](QQuickItem *field) {
        QTest::mouseClick(window, Qt::RightButton, {}, field->mapToScene(QPointF(field->width() / 2, field->height() / 2)).toPoint());
        return QTest::qWaitFor(menuShown, 2000);
    };
    // Selects the whole text by keyboard first. The right-click that follows must keep the
    // selection, or Copy would have nothing to take.
    const auto selectAllAndRightClick = [&](QQuickItem *field) {
        field->forceActiveFocus();
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        return rightClick(field);
    };
    // The clipboard is shared with other tests, so it is emptied: what Paste inserts below must
    // have come from Copy.
    QGuiApplication::clipboard()->clear();
    for (const char *name : {"name", "message"}) {
        SCOPED_TRACE(name);
        QQuickItem *input = findNamed(root, QString::fromLatin1(name));
        QQuickItem *field = input->property("field").value<QQuickItem *>();
        ASSERT_TRUE(field);
        const QString before = input->property("text").toString();
        ASSERT_TRUE(selectAllAndRightClick(field));
        EXPECT_TRUE(entry("cut")->isEnabled());
        EXPECT_TRUE(entry("copy")->isEnabled());
        // Everything is selected already, so there is nothing left for this entry to do.
        EXPECT_FALSE(entry("selectAll")->isEnabled());
        pick("copy");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !menuShown(); }, 2000));
        // The menu had the focus while it was open and must give it back, as the next keys are
        // meant for the field.
        EXPECT_TRUE(field->hasActiveFocus());
        // Drops the selection and puts the caret at the end, so Paste adds to the text and does
        // not replace it.
        QTest::keyClick(window, Qt::Key_End);
        ASSERT_TRUE(rightClick(field));
        EXPECT_FALSE(entry("copy")->isEnabled());
        EXPECT_TRUE(entry("paste")->isEnabled());
        EXPECT_TRUE(entry("selectAll")->isEnabled());
        pick("paste");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !menuShown(); }, 2000));
        // Pasted at the end: "Ada" becomes "AdaAda", and "Hi" becomes "HiHi".
        EXPECT_EQ(input->property("text").toString(), before + before);
        // By keyboard: the Menu key and Shift+F10 open it, Escape closes it.
        for (const auto &[key, modifiers] : {std::pair{Qt::Key_Menu, Qt::NoModifier}, std::pair{Qt::Key_F10, Qt::ShiftModifier}}) {
            // Opened by keyboard there is no pointer position, so the menu has to find its own
            // place.
            QTest::keyClick(window, key, modifiers);
            ASSERT_TRUE(QTest::qWaitFor(menuShown, 2000));
            QTest::keyClick(window, Qt::Key_Escape);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !menuShown(); }, 2000));
            EXPECT_TRUE(field->hasActiveFocus());
        }
        QTest::keyClick(window, 'x');
        // The typed letter lands behind the pasted text, which shows that closing the menu left
        // both the focus and the caret where they were.
        EXPECT_EQ(input->property("text").toString(), before + before + "x");
    }
    QQuickItem *password = findNamed(root, "password")->property("field").value<QQuickItem *>();
    // All of the password is selected, so Cut and Copy are off because the field is obscured and
    // not for want of a selection.
    ASSERT_TRUE(selectAllAndRightClick(password));
    EXPECT_FALSE(entry("cut")->isEnabled());
    EXPECT_FALSE(entry("copy")->isEnabled());
    // The clipboard still holds the text copied last, and pasting into a password field is
    // allowed.
    EXPECT_TRUE(entry("paste")->isEnabled());
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

// A field of several lines keeps the caret in view as the text grows past its line limit,
// and the wheel scrolls it back to the first lines.
TEST(Input, AFieldOfSeveralLinesKeepsTheCaretInViewAndScrollsByTheWheel)
{
    // Two limits are tried, and eight lines are typed into either, so the text is longer than the
    // box in both cases.
    for (const int maxLines : {4, 5}) {
        SCOPED_TRACE(maxLines);
        QmlHarness harness;
        QQuickItem *root = harness.show(QStringLiteral(R"(
            import QtQuick
            import Ostrel.Ui
            Column {
                width: 400; height: 400
                OstrelInput { objectName: "message"; label: "Message"; maxLines: %1 }
            }
        )").arg(maxLines).toUtf8());
        ASSERT_TRUE(root) << harness.warnings().join('\n').toStdString();
        QQuickItem *input = findNamed(root, QStringLiteral("message"));
        auto *field = input->property("field").value<QQuickItem *>();
        ASSERT_TRUE(field);
        field->forceActiveFocus();
        // The height of the empty box, taken before the first letter, against which the growth is
        // measured.
        const qreal boxHeight = input->height();
        // The part of the field that shows: the field clipped by whatever clips it.
        const auto visibleArea = [&] {
            const auto box = [](QQuickItem *item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); };
            QRectF area = box(field);
            for (QQuickItem *item = field->parentItem(); item && item != root; item = item->parentItem()) {
                if (item->clip())
                    area = area.intersected(box(item));
            }
            return area;
        };
        for (int line = 1; line <= 8; ++line) {
            SCOPED_TRACE(line);
            if (line > 1)
                QTest::keyClick(harness.window(), Qt::Key_Return);
            typeText(harness.window(), QStringLiteral("line %1").arg(line));
            harness.waitForFrame();
            // The caret's rectangle is in the field's coordinates, which include the lines
            // scrolled out of view, so it is mapped to the window like the visible area.
            const QRectF caret = field->mapRectToScene(field->property("cursorRectangle").toRectF());
            const QRectF shown = visibleArea();
            // Half a pixel is allowed for rounding. The check runs after each line, so a view that
            // lags behind by a line fails at that line.
            EXPECT_GE(caret.top(), shown.top() - 0.5);
            EXPECT_LE(caret.bottom(), shown.bottom() + 0.5);
        }
        // The box stopped growing at its line limit.
        EXPECT_LT(input->height(), boxHeight + maxLines * 24);
        QRectF firstLine;
        // Asks for the place of the first character. The rectangle stays the same while the field
        // scrolls; only its mapping to the window changes, so it can be used again after the
        // wheel.
        QMetaObject::invokeMethod(field, "positionToRectangle", Q_RETURN_ARG(QRectF, firstLine), Q_ARG(int, 0));
        // Without this the wheel check below could pass on a field that had not scrolled at all.
        EXPECT_LT(field->mapRectToScene(firstLine).top(), visibleArea().top() - 1) << "the first line should have scrolled away";
        const QPointF at = input->mapToScene(QPointF(200, input->height() / 2));
        for (int i = 0; i < 10; ++i) {
            // One notch of an ordinary mouse wheel, away from the user: an angle of 120 and no
            // pixel distance. Ten of them are more than enough for the few hidden lines.
            QWheelEvent wheel(at, at, QPoint(0, 0), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QGuiApplication::sendEvent(harness.window(), &wheel);
        }
        harness.waitForFrame();
        EXPECT_GE(field->mapRectToScene(firstLine).top(), visibleArea().top() - 0.5) << "the wheel did not bring back the first line";
        EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
    }
}

// Escape closes a sheet or a dialog whether or not one of its fields has the focus, as a tap
// outside does, also once Tab has taken the focus to its buttons.
TEST(ModalSurfaces, EscapeClosesASheetOrADialogWithNoFieldFocused)
{
    // Three ways to the same key: a sheet where nothing was focused, a sheet after Tab has gone
    // through its buttons, and a confirmation after Tab. The page's controls do nothing, so only
    // the closing can change the result.
    QmlHarness harness;
    QQuickItem *page = harness.show(sheetPage(R"(
        Item {
            property var controller: null
            property var dialog: null
            implicitHeight: 300
            Column {
                width: parent.width
                OstrelBtn { objectName: "reset"; label: "Reset"; action: () => {} }
                OstrelBtn { objectName: "cancel"; label: "Cancel"; action: () => {} }
            }
            Component.onCompleted: page.body = this
        })"));
    ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
    harness.window()->requestActivate();
    ASSERT_TRUE(openSheet(page));
    // Sent with nothing in the sheet clicked or tabbed to, so the sheet itself has to receive the
    // key.
    QTest::keyClick(harness.window(), Qt::Key_Escape);
    ASSERT_TRUE(sheetClosed(page));
    EXPECT_FALSE(page->property("result").isValid());

    // With the sheet's buttons reached by Tab, Escape still closes it.
    page->setProperty("result", QStringLiteral("pending"));
    QQuickItem *body = openSheet(page);
    ASSERT_TRUE(body);
    QTest::keyClick(harness.window(), Qt::Key_Tab);
    // The first Tab goes to the first button of the sheet and not to a control of the page below.
    EXPECT_EQ(harness.window()->activeFocusItem(), findNamed(body, "reset"));
    QTest::keyClick(harness.window(), Qt::Key_Tab);
    EXPECT_EQ(harness.window()->activeFocusItem(), findNamed(body, "cancel"));
    QTest::keyClick(harness.window(), Qt::Key_Escape);
    ASSERT_TRUE(sheetClosed(page));

    // A confirmation the same way: Tab reaches its buttons in order, Escape answers no.
    auto dismissed = showOstrelConfirm(page, QStringLiteral("Cancel"), QStringLiteral("Delete"), QStringLiteral("Delete it?"));
    // The dialog needs to be up before Tab is sent, or the key would go to the page.
    harness.waitForFrame();
    QQuickItem *overlay = harness.window()->contentItem();
    QTest::keyClick(harness.window(), Qt::Key_Tab);
    EXPECT_EQ(harness.window()->activeFocusItem(), findWithLabel(overlay, QStringLiteral("Cancel")));
    QTest::keyClick(harness.window(), Qt::Key_Tab);
    EXPECT_EQ(harness.window()->activeFocusItem(), findWithLabel(overlay, QStringLiteral("Delete")));
    QTest::keyClick(harness.window(), Qt::Key_Escape);
    // Escape answers no, although the confirm button has the focus at that moment.
    EXPECT_FALSE(waitOrThrow(std::move(dismissed)));
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

// Whatever closes a sheet or a dialog (Escape, a click outside), the control that opened it has
// the keyboard again, and the next Escape reaches the page, which goes back on it.
TEST(ModalSurfaces, TheOpenerHasTheKeyboardBackOnceASheetOrADialogCloses)
{
    // The page counts the Escape keys that reach it. The sheet and the confirmation are each
    // closed by Escape and by a click outside, and after each of these the focus and the count are
    // checked.
    QmlHarness harness;
    QQuickItem *page = harness.show(R"(
        import QtQuick
        import Ostrel.Ui
        FocusScope {
            id: page
            width: 400; height: 600
            focus: true
            property int backs: 0
            property var result: "pending"
            Keys.onEscapePressed: page.backs++
            Component {
                id: sheet
                Rectangle { property var controller: null; property var dialog: null; implicitHeight: 300 }
            }
            Column {
                width: parent.width
                OstrelBtn { objectName: "first"; label: "First"; action: () => {} }
                OstrelBtn {
                    objectName: "sheetOpener"; label: "Sheet"
                    action: () => OstrelDialogs.showScrollSheet(page, sheet, {}, {}, function(r) { page.result = r })
                }
                OstrelBtn {
                    objectName: "confirmOpener"; label: "Confirm"
                    action: () => OstrelDialogs.confirm(page, "Cancel", "Delete", "Delete it?", {}, function(a) { page.result = a })
                }
            }
        }
    )");
    ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
    QQuickWindow *window = harness.window();
    window->requestActivate();
    // Tells whether a popup is fully there: visible and at opacity 1, so past its fade. The list
    // grows while it is walked, which visits the tree level by level without recursion.
    const auto popupOpen = [&] {
        QList<QQuickItem *> items{window->contentItem()};
        // An index is used because appending to the list may move its storage, which would end an
        // iterator.
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (items[i]->inherits("QQuickPopupItem") && items[i]->isVisible() && items[i]->opacity() == 1)
                return true;
            items.append(items[i]->childItems());
        }
        return false;
    };
    int backs = 0;
    for (const char *opener : {"sheetOpener", "confirmOpener"}) {
        for (const bool byEscape : {true, false}) {
            SCOPED_TRACE(std::string(opener) + (byEscape ? " closed by Escape" : " closed by a click outside"));
            // Looked up by the same name that the trace shows; it is compared with the focused
            // item once the surface is closed.
            QQuickItem *control = findNamed(page, QString::fromLatin1(opener));
            control->forceActiveFocus(Qt::TabFocusReason);
            page->setProperty("result", QStringLiteral("pending"));
            // Opened by keyboard, so that the opener really holds the focus at the time the
            // surface takes it.
            QTest::keyClick(window, Qt::Key_Return);
            ASSERT_TRUE(QTest::qWaitFor(popupOpen, 5000));
            harness.waitForFrame();
            QTest::qWait(400);  // a sheet slides up
            if (byEscape)
                QTest::keyClick(window, Qt::Key_Escape);
            else
                QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(3, 3));
            // A sheet leaves the result undefined and the confirmation gives false; either reads
            // differently from "pending".
            ASSERT_TRUE(QTest::qWaitFor([&] { return page->property("result").toString() != QLatin1String("pending"); }, 5000));
            EXPECT_EQ(window->activeFocusItem(), control) << window->activeFocusItem();
            // The Escape that closed the surface must not go on to the page as well, which would
            // close it and go back with one key.
            EXPECT_EQ(page->property("backs").toInt(), backs);
            QTest::keyClick(window, Qt::Key_Escape);
            // With nothing open any more, the next Escape is the page's: the count rises by one in
            // each round, whichever way the surface was closed.
            EXPECT_EQ(page->property("backs").toInt(), ++backs);
        }
    }
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

// What can be clicked says so under the pointer: the pointing hand and a shade, while it acts.
TEST(Pointer, ClickableControlsShowTheHandAndAShadeUnderThePointer)
{
    // An acting row and a disabled button are compared under the same pointer.
    QmlHarness harness;
    QQuickItem *root = harness.show(R"(
        import QtQuick
        import Ostrel.Ui
        Column {
            width: 400
            OstrelRow { objectName: "row"; title: "Devices"; action: () => {} }
            OstrelBtn { objectName: "off"; label: "Off"; action: () => {}; disabled: true }
        }
    )");
    ASSERT_TRUE(root) << harness.warnings().join('\n').toStdString();
    QQuickWindow *window = harness.window();
    // Each control has a shade item of the same name, so it is searched under its own control and
    // not from the page.
    const auto shadeOf = [&](const char *name) { return findNamed(findNamed(root, QString::fromLatin1(name)), "ostrel.hover"); };
    QQuickItem *row = findNamed(root, "row");
    QQuickItem *off = findNamed(root, "off");
    ASSERT_TRUE(shadeOf("row") && shadeOf("off"));
    // The pointer is first put on the disabled button. This moves it off the row, wherever earlier
    // tests left it, and shows at the same time that the button takes no shade.
    QTest::mouseMove(window, off->mapToScene(QPointF(off->width() / 2, off->height() / 2)).toPoint());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shadeOf("row")->isVisible(); }, 2000));
    EXPECT_FALSE(shadeOf("off")->isVisible());
    QTest::mouseMove(window, row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
    EXPECT_TRUE(QTest::qWaitFor([&] { return shadeOf("row")->isVisible(); }, 2000));
    // The cursor belongs to the area that takes the taps, so the hand appears exactly where a
    // click would act.
    EXPECT_EQ(findNamed(row, "ostrel.tapArea")->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

// A control that shows only an icon names itself as a tip while the pointer rests on it.
TEST(Pointer, AnIconOnlyButtonShowsItsNameAsATip)
{
    // The back button shows an arrow without text, so the tip is the only place where a pointer
    // user can read its name.
    QmlHarness harness;
    QQuickItem *root = harness.show(R"(
        import QtQuick
        import Ostrel.Ui
        Column {
            width: 360; height: 200
            OstrelNavBar { width: 360; showBack: true; title: "Devices" }
        }
    )");
    ASSERT_TRUE(root) << harness.warnings().join('\n').toStdString();
    QQuickWindow *window = harness.window();
    QQuickItem *back = findNamed(root, "nav-back");
    ASSERT_TRUE(back);
    // The tip is drawn above the page, so it is searched from the window's content; it may not
    // exist before it is first needed.
    const auto tip = [&] { return findNamed(window->contentItem(), "ostrel.tip"); };
    const auto tipShown = [&] { return tip() && tip()->isVisible(); };
    QTest::mouseMove(window, back->mapToScene(QPointF(back->width() / 2, back->height() / 2)).toPoint());
    // The tip comes after the pointer has rested for a while, and the wait leaves time for that
    // delay.
    ASSERT_TRUE(QTest::qWaitFor(tipShown, 3000));
    EXPECT_EQ(tip()->property("text").toString(), QStringLiteral("Back"));
    // A point below the 44 pixel bar, over nothing that has a tip.
    QTest::mouseMove(window, QPoint(300, 150));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tipShown(); }, 3000));
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

// The ring stands apart from a fill in its own colour: between an accent-filled button and
// its ring runs a gap in the page's colour.
TEST(Keyboard, TheRingOfAnAccentFilledButtonStandsApartFromItsFill)
{
    // The page is painted in the theme's background and the button stands 30 pixels down, so the
    // ring has room above it and the gap has a known colour.
    QmlHarness harness;
    QQuickItem *root = harness.show(R"(
        import QtQuick
        import Ostrel.Ui
        Rectangle {
            width: 400; height: 120
            color: OstrelTheme.tokens.bg
            OstrelBtn { objectName: "connect"; y: 30; label: "Connect"; variant: OstrelBtnVariant.Primary; action: () => {} }
        }
    )");
    ASSERT_TRUE(root) << harness.warnings().join('\n').toStdString();
    QQuickItem *button = findNamed(root, "connect");
    button->forceActiveFocus(Qt::TabFocusReason);
    const QImage shot = harness.grab();
    // The middle of the top edge is used because the corners are rounded and their pixels are
    // blended.
    const QPointF edge = button->mapToScene(QPointF(button->width() / 2, 0));
    const QColor accent = QColor::fromRgba(OstrelTokens::light().accent);
    const QColor bg = QColor::fromRgba(OstrelTokens::light().bg);
    // From the outside in: the ring, the gap, the fill.
    EXPECT_EQ(shot.pixelColor(int(edge.x()), int(edge.y()) - 2), accent);
    // The button's own top row already belongs to the gap, so the fill is drawn a little inside
    // the button's box while it has the focus. The ring lies outside the box, two pixels up, and
    // the fill is reached three pixels down.
    EXPECT_EQ(shot.pixelColor(int(edge.x()), int(edge.y())), bg);
    EXPECT_EQ(shot.pixelColor(int(edge.x()), int(edge.y()) + 3), accent);
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

// Left and Right step along the tabs, in reading order and mirrored right to left, and stop at
// either end; Return on a tab selects it.
TEST(TabBar, LeftAndRightStepAlongTheTabs)
{
    // The same walk is done in both directions of reading. Mirroring is handed to the bar's
    // children as well, as an application would do for a right-to-left language.
    for (const bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored ? "right to left" : "left to right");
        QmlHarness harness;
        QQuickItem *bar = harness.show(QStringLiteral(R"(
            import QtQuick
            import Ostrel.Ui
            OstrelTabBar {
                width: 412
                current: OstrelTab.Vpn
                LayoutMirroring.enabled: %1
                LayoutMirroring.childrenInherit: true
            }
        )").arg(mirrored ? "true" : "false").toUtf8());
        ASSERT_TRUE(bar) << harness.warnings().join('\n').toStdString();
        QQuickWindow *window = harness.window();
        window->requestActivate();
        // Forward means towards the later tabs: that is Right when reading left to right and Left
        // when mirrored.
        const Qt::Key forward = mirrored ? Qt::Key_Left : Qt::Key_Right;
        const Qt::Key back = mirrored ? Qt::Key_Right : Qt::Key_Left;
        findNamed(bar, "tab.vpn")->forceActiveFocus(Qt::TabFocusReason);
        // Already on the first tab: the focus must stay there and not jump round to the last.
        QTest::keyClick(window, back);
        EXPECT_EQ(window->activeFocusItem(), findNamed(bar, "tab.vpn"));
        // The last name stands twice because the fifth step has nowhere to go and must leave the
        // focus on Settings.
        for (const char *name : {"tab.esim", "tab.call", "tab.affiliate", "tab.settings", "tab.settings"}) {
            QTest::keyClick(window, forward);
            EXPECT_EQ(window->activeFocusItem(), findNamed(bar, name)) << name;
        }
        QTest::keyClick(window, back);
        EXPECT_EQ(window->activeFocusItem(), findNamed(bar, "tab.affiliate"));
        // The spy starts after the walk, so what it counts is the one selection made by Return on
        // the tab that has the focus, while `current` was set to Vpn.
        QSignalSpy selected(bar, SIGNAL(selected(int)));
        QTest::keyClick(window, Qt::Key_Return);
        ASSERT_EQ(selected.count(), 1);
        EXPECT_EQ(selected.first().first().toInt(), int(OstrelTab::Affiliate));
        EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
    }
}

}  // namespace
