/*
 * Removes whatever link or directory stands at the "netlog" path and turns every exception into a
 * log line, so the caller has nothing to handle.
 */
#include "features/network/application/legacy_destination_log_purge.h"

#include "core/platform/well_known_dirs.h"

#include <vpn_errors.h>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace ostrel::network {

QCoro::Task<> purgeLegacyDestinationLog(QString supportDirectory)
{
    try {
        if (supportDirectory.isEmpty())
            supportDirectory = platform::WellKnownDirs::applicationSupport();
        const QString path = supportDirectory + QStringLiteral("/netlog");
        const QFileInfo info(path);
        // Tested before isDir(), which follows links and would also be true for a link to a
        // directory. A missing path or a plain file matches neither branch and is left alone.
        if (info.isSymLink()) {
            if (!QFile::remove(path))
                throw std::runtime_error("link not removed");
        } else if (info.isDir()) {
            // removeRecursively deletes links inside as links, without following them.
            if (!QDir(path).removeRecursively())
                throw std::runtime_error("directory not removed");
        }
    } catch (...) {
        qDebug().noquote() << QStringLiteral("[netlog] purge skipped: ") + vpn::exceptionTypeName(std::current_exception());
    }
    co_return;
}

}  // namespace ostrel::network
