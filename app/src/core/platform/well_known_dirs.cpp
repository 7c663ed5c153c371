/*
 * Works out the four directories anew on each call: fixed folders under the base when one is in
 * effect, otherwise Qt's standard locations. Nothing is cached, so a changed override applies from
 * the next call.
 */
#include "core/platform/well_known_dirs.h"

#include <QDir>
#include <QMutex>
#include <QStandardPaths>

namespace ostrel::platform {

namespace {

QMutex overrideLock;
QString baseOverride;

QString resolve(const char *leaf, QStandardPaths::StandardLocation location)
{
    const QString root = WellKnownDirs::base();
    // Base "/x/" and leaf "tmp" join to "/x//tmp", which cleanPath turns into "/x/tmp".
    if (!root.isEmpty())
        return QDir::cleanPath(root + QLatin1Char('/') + QLatin1String(leaf));
    return QStandardPaths::writableLocation(location);
}

}  // namespace

QString WellKnownDirs::applicationSupport() { return resolve("application_support", QStandardPaths::AppDataLocation); }
QString WellKnownDirs::temporary() { return resolve("tmp", QStandardPaths::TempLocation); }
QString WellKnownDirs::documents() { return resolve("documents", QStandardPaths::DocumentsLocation); }
QString WellKnownDirs::downloads() { return resolve("downloads", QStandardPaths::DownloadLocation); }

void WellKnownDirs::setBaseOverride(const QString &root)
{
    QMutexLocker locker(&overrideLock);
    baseOverride = root;
}

QString WellKnownDirs::base()
{
    {
        // The lock covers only reading the override; it is released before the environment is
        // read.
        QMutexLocker locker(&overrideLock);
        if (!baseOverride.isEmpty())
            return baseOverride;
    }
    return qEnvironmentVariable("OSTREL_DATA_DIR");
}

}  // namespace ostrel::platform
