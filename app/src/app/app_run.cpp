#include "app/app_run.h"

#include "app/app_startup.h"
#include "app/error_hooks.h"

namespace ostrel::app {

void nameOstrelApplication()
{
    QGuiApplication::setApplicationName(QStringLiteral("Ostrel"));
    QGuiApplication::setOrganizationName(QStringLiteral("Ostrel"));
}

QCoro::Task<void> startOstrel(OstrelRun &run)
{
    const StartupResult startup = co_await runStartupBody(StartupSteps::forApp(), OstrelDevConfig::instance());
    try {
        run.runtime = bootstrap(startup);
    } catch (...) {
        run.runtime.reset();
        run.failure = showStartupFailure(std::current_exception());
    }
}

int runOstrel(int argc, char **argv)
{
    OstrelApplication application(argc, argv);
    nameOstrelApplication();

    OstrelRun run;
    startOstrel(run);
    const int code = application.exec();
    run.runtime.reset();
    return code;
}

}  // namespace ostrel::app
