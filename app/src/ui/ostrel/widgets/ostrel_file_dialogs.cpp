#include "ui/ostrel/widgets/ostrel_file_dialogs.h"

#include "l10n/translations.h"
#include "ui/ostrel/widgets/ostrel_dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QStandardPaths>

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

}  // namespace ostrel::ui
