#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

namespace ostrel::network {

// Deletes the former destination log, the directory "netlog" under the app's support
// directory, once at start. Never fails: a failure is logged ("[netlog] purge skipped: "
// and the error's type). A "netlog" that is a link is removed as a link; nothing it points
// to is followed.
QCoro::Task<> purgeLegacyDestinationLog(QString supportDirectory = {});

}  // namespace ostrel::network
