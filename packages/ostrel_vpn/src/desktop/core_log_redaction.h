#pragma once

#include <QString>

namespace ostrel::vpn {

// Rewrites one tunnel-core log line so that user ids, secrets, IP addresses and host names
// never reach the app's log; at most 200 characters come back.
QString redactCoreLogLine(const QString &line);

}  // namespace ostrel::vpn
