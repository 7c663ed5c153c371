#pragma once

#include <QObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace ostrel::ui {

class OstrelDialogHandle;

// Where a file dialog starts: the user's Downloads folder when it exists, else the home folder,
// never the app's own folder.
QString fileDialogStartFolder(const QString &downloads, const QString &home);

// The keys of the platform-theme plugins installed in the `platformthemes` folders under the
// plugin directories (gtk3; xdgdesktopportal, flatpak and snap; kde).
QStringList installedPlatformThemes(const QStringList &pluginDirectories);

// The platform themes Qt tries, in order: the one asked for (QT_QPA_PLATFORMTHEME), then the
// desktop's (XDG_CURRENT_DESKTOP), then the generic one. Qt 6.4 has no public call for the theme
// it loaded, so this is a copy of its private QGenericUnixTheme::themeNames().
QStringList platformThemeNames(const QString &requested, const QString &desktop);

// Whether the desktop's own file dialogs show: the theme Qt loads (the first of the names
// tried that an installed plugin brings) offers them, and no stand-in platform (offscreen,
// minimal) draws the app. Qt's built-in themes, used when no plugin fits, offer none.
bool platformFileDialogsAvailable(const QString &platformName, const QString &requestedTheme, const QString &desktop,
                                  const QStringList &installedThemes);

// Where a file dialog's own window opens: its size, fitted to the free area of the screen,
// centred over the app's window and kept within that area.
QRect fileDialogGeometry(const QRect &app, QSize size, const QRect &available);

// OstrelFileDialog's rules: its start folder, size and texts.
class OstrelFileDialogs : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QUrl startFolder READ startFolder CONSTANT)
    Q_PROPERTY(bool platformDialogs READ platformDialogs CONSTANT)
    Q_PROPERTY(QSize size READ size CONSTANT)
    Q_PROPERTY(QSize minimumSize READ minimumSize CONSTANT)
    Q_PROPERTY(QString saveLabel READ saveLabel CONSTANT)

public:
    using QObject::QObject;

    QUrl startFolder() const;
    bool platformDialogs() const;
    // The dialog's own window, wide enough for every row's name, size and date.
    QSize size() const { return {780, 540}; }
    QSize minimumSize() const { return {600, 400}; }
    QString saveLabel() const;
    // The file `name` in the start folder, for a save dialog's suggestion.
    Q_INVOKABLE QUrl startFile(const QString &name) const;
    // A dialog of `dialog`'s window opens: the handle it finishes when it is gone, through which
    // a forced update closes it; null when one holds the window, and the dialog stays shut.
    Q_INVOKABLE ostrel::ui::OstrelDialogHandle *opened(QQuickItem *dialog) const;
    // Whether a pick counts: not while a forced update holds the window.
    Q_INVOKABLE bool delivers(QQuickItem *dialog) const;
    // The dialog's own window over `app` (fileDialogGeometry on the app's screen).
    Q_INVOKABLE QRect geometryOver(QQuickWindow *app) const;
    // Makes Qt's dialog fill its own window `frame`, now and as the window is resized.
    Q_INVOKABLE void fillWindow(QQuickWindow *frame) const;
    // While `frame`, a modal dialog window over its transient parent, shows, it stays the active
    // window: an activation the desktop gives the blocked parent is handed back to it. A close
    // of the parent (which Qt drops while it is blocked) closes the dialog and then the parent.
    Q_INVOKABLE void keepActive(QQuickWindow *frame) const;
    // "Replace {name}?" when `file` is there already, else empty: a save there asks first. The
    // desktop's own dialogs ask themselves, so with them there is nothing to ask.
    Q_INVOKABLE QString replaceQuestion(const QUrl &file) const;
    // What the question adds: where the file is and that replacing it writes over it.
    Q_INVOKABLE QString replaceBody(const QUrl &file) const;
    Q_INVOKABLE QString replaceLabel() const;
    Q_INVOKABLE QString cancelLabel() const;
};

}  // namespace ostrel::ui
