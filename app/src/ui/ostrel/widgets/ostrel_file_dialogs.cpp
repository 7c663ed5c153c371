/*
 * Supports file dialogs that open in a window of their own above the app. It works out whether the
 * platform brings its own dialogs, where a dialog starts and where its window goes, and supplies
 * the texts for replacing a file. Once the window shows, fillWindow stretches Qt's own dialog over
 * it and keepActive keeps it in front of the app. opened and delivers tie it to the surfaces
 * tracked per window, so that a held window gets no new dialog and takes no pick.
 */
#include "ui/ostrel/widgets/ostrel_file_dialogs.h"

#include "core/platform/window_close_watch.h"
#include "l10n/translations.h"
#include "ui/ostrel/widgets/ostrel_dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlProperty>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace ostrel::ui {

// The home folder is the fallback and is not checked itself.
QString fileDialogStartFolder(const QString &downloads, const QString &home)
{
    if (!downloads.isEmpty() && QFileInfo(downloads).isDir())
        return downloads;
    return home;
}

// Goes by plugin file names alone and loads nothing. A directory without a platformthemes folder
// adds no names. The portal plugin answers to three theme names, so one file adds all three.
QStringList installedPlatformThemes(const QStringList &pluginDirectories)
{
    QStringList keys;
    for (const QString &directory : pluginDirectories) {
        for (const QString &plugin : QDir(directory + QStringLiteral("/platformthemes")).entryList(QDir::Files)) {
            if (plugin.contains(QLatin1String("gtk3")))
                keys << QStringLiteral("gtk3");
            else if (plugin.contains(QLatin1String("xdgdesktopportal")))
                keys << QStringLiteral("xdgdesktopportal") << QStringLiteral("flatpak") << QStringLiteral("snap");
            else if (plugin.contains(QLatin1String("KDEPlasmaPlatformTheme")))
                keys << QStringLiteral("kde");
        }
    }
    // The same plugin may lie under more than one library path.
    keys.removeDuplicates();
    return keys;
}

// Candidate theme names in the order they are tried: those requested, then those of the desktop,
// then generic. With nothing requested, "ubuntu:GNOME" gives ubuntu, gtk3, gnome, generic.
QStringList platformThemeNames(const QString &requested, const QString &desktop)
{
    QStringList names = requested.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    static const QStringList gtkDesktops{QStringLiteral("GNOME"), QStringLiteral("X-CINNAMON"), QStringLiteral("UNITY"),
                                         QStringLiteral("MATE"),  QStringLiteral("XFCE"),       QStringLiteral("LXDE")};
    const QString upper = desktop.toUpper();
    for (const QString &name : upper.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        // Compares the whole desktop string, not the single name. KDE within a longer list still
        // becomes kde through the lower-case branch below.
        if (upper == QLatin1String("KDE")) {
            names << QStringLiteral("kde");
        } else if (gtkDesktops.contains(name)) {
            names << QStringLiteral("gtk3") << QStringLiteral("gnome");
        } else {
            const QString lower = name.toLower();
            // "X-Foo" becomes foo.
            names << (lower.startsWith(QLatin1String("x-")) ? lower.mid(2) : lower);
        }
    }
    names << QStringLiteral("generic");
    return names;
}

bool platformFileDialogsAvailable(const QString &platformName, const QString &requestedTheme, const QString &desktop,
                                  const QStringList &installedThemes)
{
    // These two platforms count as having no dialogs, whatever themes are installed.
    if (platformName == QLatin1String("offscreen") || platformName == QLatin1String("minimal"))
        return false;
    static const QStringList withDialogs{QStringLiteral("gtk3"), QStringLiteral("xdgdesktopportal"), QStringLiteral("flatpak"),
                                         QStringLiteral("snap"), QStringLiteral("kde")};
    // The first candidate that is installed decides, and later ones are not looked at. On GNOME
    // with only the portal plugin installed and no theme requested, none of gtk3, gnome and
    // generic matches, so the answer is false.
    for (const QString &name : platformThemeNames(requestedTheme, desktop)) {
        if (installedThemes.contains(name))
            return withDialogs.contains(name);
    }
    return false;
}

QRect fileDialogGeometry(const QRect &app, QSize size, const QRect &available)
{
    // Shrunk to the screen area first, so that in the clamps below the lower bound never exceeds
    // the upper one, which std::clamp requires.
    QRect box(QPoint(), available.isValid() ? size.boundedTo(available.size()) : size);
    box.moveCenter(app.center());
    if (available.isValid()) {
        // QRect's right edge is left + width - 1, hence the + 1. An app of 400x800 at 0,0 and a
        // dialog of 600x500 on an area of 1000x700 at 0,0: centring gives left -100 and top 150,
        // and the clamps make that 0 and 150.
        box.moveLeft(std::clamp(box.left(), available.left(), available.right() - box.width() + 1));
        box.moveTop(std::clamp(box.top(), available.top(), available.bottom() - box.height() + 1));
    }
    return box;
}

namespace {

// The desktop as Qt's Unix platforms read it: a copy of the private detection in Qt 6.4's
// QGenericUnixServices, which no public call gives.
QString desktopEnvironment()
{
    const QString current = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    // May be a list with colons; it is passed on whole and platformThemeNames splits it.
    if (!current.isEmpty())
        return current.toUpper();
    if (!qEnvironmentVariableIsEmpty("KDE_FULL_SESSION"))
        return QStringLiteral("KDE");
    const QString session = qEnvironmentVariable("DESKTOP_SESSION").toLower();
    if (session == QLatin1String("gnome") || !qEnvironmentVariableIsEmpty("GNOME_DESKTOP_SESSION_ID"))
        return QStringLiteral("GNOME");
    if (session == QLatin1String("xfce"))
        return QStringLiteral("XFCE");
    // Leads to the theme name unknown, which installedPlatformThemes never returns, so only a
    // requested theme can then match.
    return QStringLiteral("UNKNOWN");
}

}  // namespace

QUrl OstrelFileDialogs::startFolder() const
{
    return QUrl::fromLocalFile(fileDialogStartFolder(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation),
                                                     QDir::homePath()));
}

// Nothing is cached: each call reads the environment and scans the plugin directories again.
bool OstrelFileDialogs::platformDialogs() const
{
    return platformFileDialogsAvailable(QGuiApplication::platformName(), qEnvironmentVariable("QT_QPA_PLATFORMTHEME"),
                                        desktopEnvironment(), installedPlatformThemes(QCoreApplication::libraryPaths()));
}

QString OstrelFileDialogs::saveLabel() const { return l10n::tr().common().save(); }

QUrl OstrelFileDialogs::startFile(const QString &name) const
{
    const QString folder = startFolder().toLocalFile();
    // Only the last part of the name is kept, so "../a/b.txt" becomes b.txt in the start folder.
    return QUrl::fromLocalFile(QDir(folder).filePath(QFileInfo(name).fileName()));
}

// Null without an item or a window, and while the window is held. The handle has to be finished
// when the dialog ends, or it stays tracked until the window is destroyed.
OstrelDialogHandle *OstrelFileDialogs::opened(QQuickItem *dialog) const
{
    return dialog ? trackOstrelSurface(dialog->window()) : nullptr;
}

// Asked when a pick arrives, because the hold may have begun after the dialog opened.
bool OstrelFileDialogs::delivers(QQuickItem *dialog) const
{
    return dialog && dialog->window() && !ostrelSurfacesHeld(dialog->window());
}

QRect OstrelFileDialogs::geometryOver(QQuickWindow *app) const
{
    if (!app)
        return QRect(QPoint(), size());
    // Without a screen the area is an invalid rectangle, and the dialog is centred on the app with
    // neither shrinking nor clamping.
    return fileDialogGeometry(app->geometry(), size(), app->screen() ? app->screen()->availableGeometry() : QRect());
}

namespace {

// Qt's own dialog is a popup in the window it is given.
void collectPopups(QQuickItem *item, QList<QObject *> &popups)
{
    // A popup is not an item, so the walk over the items meets it only as the QObject parent of
    // one. Its class is private to Qt and is matched by name. Several items can share one popup,
    // which is listed once.
    if (QObject *owner = item->parent(); owner && owner->inherits("QQuickPopup") && !popups.contains(owner))
        popups.append(owner);
    for (QQuickItem *child : item->childItems())
        collectPopups(child, popups);
}

void fill(QQuickWindow *frame)
{
    // Searched anew each time, so a popup created after the first call is picked up at the next
    // resize.
    QList<QObject *> popups;
    collectPopups(frame->contentItem(), popups);
    for (QObject *popup : popups) {
        QQmlProperty::write(popup, QStringLiteral("x"), 0);
        QQmlProperty::write(popup, QStringLiteral("y"), 0);
        QQmlProperty::write(popup, QStringLiteral("width"), frame->width());
        QQmlProperty::write(popup, QStringLiteral("height"), frame->height());
    }
}

}  // namespace

void OstrelFileDialogs::fillWindow(QQuickWindow *frame) const
{
    if (!frame)
        return;
    // Fills on every call, while the mark below keeps the size signals from being connected twice.
    fill(frame);
    constexpr auto kFollowing = "ostrelFillsWindow";
    if (frame->property(kFollowing).toBool())
        return;
    frame->setProperty(kFollowing, true);
    QObject::connect(frame, &QWindow::widthChanged, frame, [frame] { fill(frame); });
    QObject::connect(frame, &QWindow::heightChanged, frame, [frame] { fill(frame); });
}

namespace {

// Lives as long as its dialog window shows.
class ModalDialogKeeper : public QObject {
public:
    explicit ModalDialogKeeper(QQuickWindow *frame) : QObject(frame), m_frame(frame), m_app(frame->transientParent())
    {
        // When the app window gets the focus while the dialog shows, the focus is sent back. The
        // null check keeps a loss of focus to nothing from matching an app window that is gone.
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *focused) {
            if (focused && focused == m_app && m_frame && m_frame->isVisible())
                m_frame->requestActivate();
        });
        connect(frame, &QWindow::visibleChanged, this, [this](bool visible) {
            // Deleted later because this runs inside its own slot. The frame is also its parent,
            // so it cannot outlive the window.
            if (!visible)
                deleteLater();
        });
        m_closes = std::make_unique<platform::WindowCloseWatch>(m_app, [this] { closeBoth(); });
    }

private:
    void closeBoth()
    {
        // Copied to a local because closing the frame ends this object, possibly before the timer
        // fires; the timer's function therefore uses only the copy.
        QPointer<QWindow> app = m_app;
        if (m_frame)
            m_frame->close();  // the dialog answers as cancelled
        // Once the dialog is gone the app is no longer blocked, and its close goes through.
        QTimer::singleShot(0, app, [app] {
            if (app)
                app->close();
        });
    }

    QPointer<QQuickWindow> m_frame;
    QPointer<QWindow> m_app;
    std::unique_ptr<platform::WindowCloseWatch> m_closes;
};

}  // namespace

void OstrelFileDialogs::keepActive(QQuickWindow *frame) const
{
    // The window must already be visible: the keeper ends when it hides, so each showing needs its
    // own call.
    if (!frame || !frame->transientParent() || !frame->isVisible())
        return;
    new ModalDialogKeeper(frame);
    frame->requestActivate();
}

// An empty string means there is nothing to ask: platform dialogs are in use, the URL is not a
// local file, or no such file exists yet.
QString OstrelFileDialogs::replaceQuestion(const QUrl &file) const
{
    if (platformDialogs() || !file.isLocalFile() || !QFileInfo::exists(file.toLocalFile()))
        return {};
    return l10n::tr().common().fileDialog().replaceTitle(QFileInfo(file.toLocalFile()).fileName());
}

QString OstrelFileDialogs::replaceBody(const QUrl &file) const
{
    // Names the folder that holds the file, not the file itself: /home/u/a.txt gives /home/u.
    return l10n::tr().common().fileDialog().replaceBody(QDir::toNativeSeparators(QFileInfo(file.toLocalFile()).absolutePath()));
}

QString OstrelFileDialogs::replaceLabel() const { return l10n::tr().common().fileDialog().replace(); }

QString OstrelFileDialogs::cancelLabel() const { return l10n::tr().common().cancel(); }

}  // namespace ostrel::ui
