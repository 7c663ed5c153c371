#include "desktop_binary.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace ostrel::sync {

QString DesktopEngineBinary::resolve()
{
    const QString fromEnvironment = qEnvironmentVariable("OSTREL_SYNCTHING_BIN");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    const QString dir = self.isEmpty() ? QCoreApplication::applicationDirPath() : QFileInfo(self).absolutePath();
#ifdef Q_OS_WIN
    return dir + QStringLiteral("/syncthing.exe");
#else
    return dir + QStringLiteral("/syncthing");
#endif
}

}  // namespace ostrel::sync
