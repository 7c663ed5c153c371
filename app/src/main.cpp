#include "app/app_run.h"
#include "core/platform/crash_reporter.h"

int main(int argc, char *argv[])
{
    // Everything else runs inside the crash reporter, which sends nothing in this build.
    return ostrel::platform::runGuarded({}, [&] { return ostrel::app::runOstrel(argc, argv); });
}
