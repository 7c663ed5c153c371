#pragma once

#include "app/bootstrap.h"
#include "app/stall_log.h"
#include "app/startup_failure_window.h"

#include <qcoro/qcorotask.h>

#include <chrono>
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

// A quit the user or the system asks for (SIGTERM, SIGINT): the first hides the windows and
// quits the event loop; one more while the quit waits for held work ends the wait at once.
void askToQuit();

// After the event loop: hides the windows and waits, up to `limit`, for the work the quit must
// not cut off; a further ask to quit ends the wait. True when nothing was left held.
bool waitAtQuit(std::chrono::milliseconds limit);

// The whole run of the app inside the crash reporter: the toolkit, the start-up body, the
// bootstrap and the event loop. A start-up that cannot show the interface shows a window
// that says why instead. Returns the exit code.
int runOstrel(int argc, char **argv);

}  // namespace ostrel::app
