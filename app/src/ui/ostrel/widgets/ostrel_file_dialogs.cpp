#include "ui/ostrel/widgets/ostrel_file_dialogs.h"

#include "l10n/translations.h"
#include "ui/ostrel/widgets/ostrel_dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QQmlProperty>
#include <QScreen>
#include <QStandardPaths>

#include <algorithm>

namespace ostrel::ui {

QString fileDialogStartFolder(const QString &downloads, const QString &home)
{
    if (!downloads.isEmpty() && QFileInfo(downloads).isDir())
        return downloads;
    return home;
}

bool platformFileDialogsAvailable(const QString &platformName, const QString &pluginsDirectory)
{
    if (platformName == QLatin1String("offscreen") || platformName == QLatin1String("minimal"))
        return false;
    const QDir themes(pluginsDirectory + QStringLiteral("/platformthemes"));
    for (const QString &plugin : themes.entryList(QDir::Files)) {
        if (plugin.contains(QLatin1String("gtk3")) || plugin.contains(QLatin1String("xdgdesktopportal")) ||
            plugin.contains(QLatin1String("KDEPlasmaPlatformTheme")))
            return true;
    }
    return false;
}

QRect fileDialogGeometry(const QRect &app, QSize size, const QRect &available)
{
    QRect box(QPoint(), available.isValid() ? size.boundedTo(available.size()) : size);
    box.moveCenter(app.center());
    if (available.isValid()) {
        box.moveLeft(std::clamp(box.left(), available.left(), available.right() - box.width() + 1));
        box.moveTop(std::clamp(box.top(), available.top(), available.bottom() - box.height() + 1));
    }
    return box;
}

QUrl OstrelFileDialogs::startFolder() const
{
    return QUrl::fromLocalFile(fileDialogStartFolder(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation),
                                                     QDir::homePath()));
}

bool OstrelFileDialogs::platformDialogs() const
{
    return platformFileDialogsAvailable(QGuiApplication::platformName(), QLibraryInfo::path(QLibraryInfo::PluginsPath));
}

QString OstrelFileDialogs::saveLabel() const { return l10n::tr().common().save(); }

QUrl OstrelFileDialogs::startFile(const QString &name) const
{
    const QString folder = startFolder().toLocalFile();
    return QUrl::fromLocalFile(QDir(folder).filePath(QFileInfo(name).fileName()));
}

OstrelDialogHandle *OstrelFileDialogs::opened(QQuickItem *dialog) const
{
    return dialog ? trackOstrelSurface(dialog->window()) : nullptr;
}

bool OstrelFileDialogs::delivers(QQuickItem *dialog) const
{
    return dialog && dialog->window() && !ostrelSurfacesHeld(dialog->window());
}

QRect OstrelFileDialogs::geometryOver(QQuickWindow *app) const
{
    if (!app)
        return QRect(QPoint(), size());
    return fileDialogGeometry(app->geometry(), size(), app->screen() ? app->screen()->availableGeometry() : QRect());
}

namespace {

// Qt's own dialog is a popup in the window it is given.
void collectPopups(QQuickItem *item, QList<QObject *> &popups)
{
    if (QObject *owner = item->parent(); owner && owner->inherits("QQuickPopup") && !popups.contains(owner))
        popups.append(owner);
    for (QQuickItem *child : item->childItems())
        collectPopups(child, popups);
}

void fill(QQuickWindow *frame)
{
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
    fill(frame);
    constexpr auto kFollowing = "ostrelFillsWindow";
    if (frame->property(kFollowing).toBool())
        return;
    frame->setProperty(kFollowing, true);
    QObject::connect(frame, &QWindow::widthChanged, frame, [frame] { fill(frame); });
    QObject::connect(frame, &QWindow::heightChanged, frame, [frame] { fill(frame); });
}

}  // namespace ostrel::ui
