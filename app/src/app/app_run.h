#pragma once

namespace ostrel::app {

// The whole run of the app inside the crash reporter: the toolkit, the start-up body, the
// bootstrap and the event loop. A start-up that cannot show the interface shows a window
// that says why instead. Returns the exit code.
int runOstrel(int argc, char **argv);

}  // namespace ostrel::app
