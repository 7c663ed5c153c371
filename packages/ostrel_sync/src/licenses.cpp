/*
 * Joins a fixed notice with the licence text, read from the program's Qt resources on each call,
 * into one record for display.
 */
#include "licenses.h"

#include <QFile>

#include <stdexcept>

namespace ostrel::sync {

SyncthingLicense syncthingLicense()
{
    // The ":/" prefix names a resource built into the program, so a failure to open it points to
    // the build, not to the user's disk.
    QFile file(QStringLiteral(":/packages/ostrel_sync/LICENSES/syncthing-MPL-2.0.txt"));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("the Syncthing licence text is not bundled");
    const QString notice = QStringLiteral(
        "Sending files to your own devices uses Syncthing 1.19.2 (Debian's package 1.19.2~ds1), "
        "under the Mozilla Public License 2.0. Its source code is published at "
        "https://github.com/syncthing/syncthing and in Debian's archive. Ostrel's own start and stop "
        "wrapper for mobile builds is available from Ostrel on request.");
    return {QStringLiteral("Syncthing"), notice + QStringLiteral("\n\n") + QString::fromUtf8(file.readAll())};
}

}  // namespace ostrel::sync
