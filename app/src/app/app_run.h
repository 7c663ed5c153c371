#pragma once

#include "app/bootstrap.h"
#include "app/stall_log.h"
#include "app/startup_failure_window.h"

#include <qcoro/qcorotask.h>

#include <memory>

namespace ostrel::app {

// What a start of the interface left: the running interface, or the window that says why
// there is none.
struct OstrelRun {
    QmlStart qml;  // made as start-up begins, handed to the interface
    std::unique_ptr<AppRuntime> runtime;
    std::unique_ptr<StartupFailureWindow> failure;
    std::unique_ptr<StallLog> stallLog;  // dev and loopback builds, when asked for
};

// The names the process's settings and paths are kept under; set before anything reads them.
void nameOstrelApplication();

// The QML engine, the start-up body, then the bootstrap; a bootstrap that throws leaves the
// failure window.
QCoro::Task<void> startOstrel(OstrelRun &run);

// The whole run of the app inside the crash reporter: the toolkit, the start-up body, the
// bootstrap and the event loop. A start-up that cannot show the interface shows a window
// that says why instead. Returns the exit code.
int runOstrel(int argc, char **argv);

}  // namespace ostrel::app
