#pragma once

#include <QString>

namespace ostrel::sync {

// Where the engine program is: OSTREL_SYNCTHING_BIN when set and not empty, else "syncthing"
// beside the app's own executable (the build puts our wrapper there).
struct DesktopEngineBinary {
    static QString resolve();
};

}  // namespace ostrel::sync
