#pragma once

#include <QString>

namespace ostrel::sync {

// The engine's licence notice for the app's licences page.
struct SyncthingLicense {
    QString package;  // "Syncthing"
    QString text;     // a short notice, a blank line, then the MPL-2.0 text
};

// Reads the bundled licence text; throws std::runtime_error when the resource is missing.
SyncthingLicense syncthingLicense();

}  // namespace ostrel::sync
