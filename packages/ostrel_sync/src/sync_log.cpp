/*
 * Prints the line through Qt's debug stream without quotes or escaping.
 */
#include "sync_log.h"

#include <QDebug>

namespace ostrel::sync {

void syncLog(const QString &line) { qDebug().noquote() << line; }

}  // namespace ostrel::sync
