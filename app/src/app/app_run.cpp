#include "app/app_run.h"

#include "app/app_startup.h"
#include "app/bootstrap.h"
#include "app/error_hooks.h"
#include "app/startup_failure_window.h"
#include "core/platform/crash_reporter.h"

#include <QDebug>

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
        const auto error = std::current_exception();
        reportError(error);
        const auto [type, message] = platform::describeException(error);
        qCritical().noquote() << QStringLiteral("[startup] the interface could not start: %1: %2").arg(type, message);
        state.runtime.reset();
        state.failure = std::make_unique<StartupFailureWindow>(message.isEmpty() ? type : message);
        state.failure->show();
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
