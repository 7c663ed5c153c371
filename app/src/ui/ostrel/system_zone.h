#pragma once

#include <QByteArray>

namespace ostrel::ui {

// The system's time zone id, read again at most once a second or when TZ changes: a list
// words a date per row, and each read of the id goes to the file system.
QByteArray systemZoneId();

}  // namespace ostrel::ui
