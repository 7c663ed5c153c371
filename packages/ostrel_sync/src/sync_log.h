#pragma once

#include <QString>

namespace ostrel::sync {

// One debug line of the direct-transfer pieces; callers put "[drive-p2p] " in front and never
// a key, token or file name. Never fails.
void syncLog(const QString &line);

}  // namespace ostrel::sync
