#pragma once

#include <QUrl>

namespace ostrel::esim {

// Registers the eSIM views' C++ types as the QML module Ostrel.Esim (painters, QR code and the
// save dialog); once per process.
void registerEsimQmlTypes();

QUrl esimManualInstallSheetUrl();
QUrl esimGuideBodyUrl();

}  // namespace ostrel::esim
