#include "app/app_run.h"

#include "app/app_startup.h"
#include "app/bootstrap.h"
#include "app/error_hooks.h"
#include "app/startup_failure_window.h"

#include <memory>

namespace ostrel::app {

namespace {

struct RunState {
    std::unique_ptr<AppRuntime> runtime;
    std::unique_ptr<StartupFailureWindow> failure;
};

QCoro::Task<void> startApp(RunState &state)
{
    const StartupResult startup = co_await runStartupBody(StartupSteps::forApp(), OstrelDevConfig::instance());
    try {
        state.runtime = bootstrap(startup);
    } catch (...) {
        state.runtime.reset();
        state.failure = showStartupFailure(std::current_exception());
    }
}

}  // namespace

int runOstrel(int argc, char **argv)
{
    OstrelApplication application(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Ostrel"));
    QGuiApplication::setOrganizationName(QStringLiteral("Ostrel"));

    RunState state;
    startApp(state);
    const int code = application.exec();
    state.runtime.reset();
    return code;
}

}  // namespace ostrel::app
