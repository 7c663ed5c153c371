#include "app/app_run.h"

#include "app/app_startup.h"
#include "app/error_hooks.h"
#include "app/ostrel_app.h"
#include "core/platform/quit_wait.h"
#include "core/platform/termination_signals.h"
#include "core/router/router.h"
#include "features/settings/presentation/language_screen_model.h"
#include "ui/ostrel/primitives/ostrel_text.h"

#include <ostrel/build_settings.h>

#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <optional>

namespace ostrel::app {

void nameOstrelApplication()
{
    QGuiApplication::setApplicationName(QStringLiteral("Ostrel"));
    QGuiApplication::setOrganizationName(QStringLiteral("Ostrel"));
}

namespace {

using namespace std::chrono_literals;

// The longest a quit waits for work that must reach the server, such as the revoke of a
// sign-out just before it.
constexpr std::chrono::milliseconds kQuitWaitLimit = 3s;

// Dev builds take "--open LOCATION" (scripts/run passes it on), to reach pages that no
// screen links to yet. Release builds ignore it.
std::optional<QString> locationToOpen()
{
    if (!build::kAllowLoopbackHosts)
        return std::nullopt;
    const QStringList arguments = QCoreApplication::arguments();
    const qsizetype at = arguments.indexOf(QStringLiteral("--open"));
    if (at < 0 || at + 1 >= arguments.size() || !arguments[at + 1].startsWith(u'/'))
        return std::nullopt;
    return arguments[at + 1];
}

}  // namespace

QCoro::Task<void> startOstrel(OstrelRun &run)
{
    // Before start-up's steps: the engine's loader thread compiles the window meanwhile.
    run.qml = QmlStart::begin();
    const StartupResult startup = co_await runStartupBody(StartupSteps::forApp(), OstrelDevConfig::instance());
    try {
        run.runtime = bootstrap(startup, std::move(run.qml));
    } catch (...) {
        run.runtime.reset();
        run.failure = showStartupFailure(std::current_exception());
    }
    if (const auto location = locationToOpen(); location && run.runtime) {
        // After the start-up redirects have settled.
        core::Router *router = &run.runtime->root().router();
        QTimer::singleShot(1500, router, [router, target = *location] { router->push(target); });
    }
}

int runOstrel(int argc, char **argv)
{
    OstrelApplication application(argc, argv);
    nameOstrelApplication();
    // A kill or Ctrl+C ends the run as a quit does; a running tunnel stays up.
    platform::TerminationSignals termination;
    QObject::connect(&termination, &platform::TerminationSignals::received, &application, [] { QCoreApplication::quit(); });
    // The fonts load in the background while start-up reads its stores.
    ui::OstrelFonts::startRegisteringOstrelFonts();
    settings::startLoadingEndonymFonts();

    OstrelRun run;
    startOstrel(run);
    const int code = application.exec();
    // Before the interface goes, and its HTTP clients abort what is still on its way.
    platform::QuitWait::instance().drain(kQuitWaitLimit);
    run.runtime.reset();
    return code;
}

}  // namespace ostrel::app
