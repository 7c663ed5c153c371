#include "app/app_run.h"

#include "app/app_startup.h"
#include "app/error_hooks.h"
#include "app/ostrel_app.h"
#include "app/single_instance.h"
#include "core/platform/quit_wait.h"
#include "core/platform/termination_signals.h"
#include "core/platform/well_known_dirs.h"
#include "core/router/router.h"
#include "features/onboarding/presentation/magic_link_paste.h"
#include "features/settings/presentation/language_screen_model.h"
#include "ui/ostrel/primitives/ostrel_text.h"

#include <ostrel/build_settings.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTimer>
#include <QWindow>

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

// Dev and loopback builds take "--open LOCATION" (scripts/run passes it on), to reach pages
// that no screen links to yet; given again, each next location is pushed over the one before.
// For measuring a page, "--reopen-after SECONDS" goes back from the last one and opens it again,
// and "--stall-log FILE" logs the window thread's stalls. Release builds ignore all three.
struct DevOpening {
    QStringList locations;
    std::optional<int> reopenAfterSeconds;
    QString stallLog;
};

DevOpening devOpening(const QStringList &arguments)
{
    DevOpening opening;
    if (!build::kAllowLoopbackHosts)
        return opening;
    for (qsizetype at = 1; at + 1 < arguments.size(); ++at) {
        const QString &name = arguments[at];
        const QString &value = arguments[at + 1];
        if (name == QStringLiteral("--open") && value.startsWith(u'/'))
            opening.locations.append(value);
        else if (name == QStringLiteral("--reopen-after") && value.toInt() > 0)
            opening.reopenAfterSeconds = value.toInt();
        else if (name == QStringLiteral("--stall-log"))
            opening.stallLog = value;
    }
    return opening;
}

// The start-up redirects settle before the first move; each move waits as long again.
constexpr std::chrono::milliseconds kOpenStep = 1500ms;

void startDevOpening(OstrelRun &run)
{
    const DevOpening opening = devOpening(QCoreApplication::arguments());
    core::Router *router = &run.runtime->root().router();
    if (!opening.stallLog.isEmpty())
        run.stallLog = StallLog::start(opening.stallLog, *router);
    StallLog *log = run.stallLog.get();
    const auto moveAt = [router](std::chrono::milliseconds at, auto move) { QTimer::singleShot(at, router, move); };
    std::chrono::milliseconds at = kOpenStep;
    for (const QString &location : opening.locations) {
        moveAt(at, [router, log, location] {
            if (log)
                log->mark(QStringLiteral("open ") + location);
            router->push(location);
        });
        at += kOpenStep;
    }
    if (!opening.reopenAfterSeconds || opening.locations.isEmpty())
        return;
    at += std::chrono::seconds(*opening.reopenAfterSeconds) - kOpenStep;
    moveAt(at, [router, log] {
        if (log)
            log->mark(QStringLiteral("close"));
        router->pop();
    });
    moveAt(at + kOpenStep, [router, log, location = opening.locations.last()] {
        if (log)
            log->mark(QStringLiteral("reopen ") + location);
        router->push(location);
    });
}

// The longest a later start waits for the run that holds the data folder to take its arguments.
constexpr std::chrono::milliseconds kHandOverLimit = 10s;

// A later start's arguments, in the run that holds the data folder: its window comes to the
// front, a sign-in link opens its check and each location is opened over the one before.
void openHanded(OstrelRun &run, const QStringList &arguments)
{
    QQuickWindow *window = run.runtime ? run.runtime->window() : nullptr;
    if (window) {
        if (window->windowStates().testFlag(Qt::WindowMinimized))
            window->showNormal();
        window->show();
        window->raise();
        window->requestActivate();
    }
    if (!run.runtime)
        return;
    core::Router &router = run.runtime->root().router();
    for (qsizetype at = 1; at < arguments.size(); ++at) {
        if (arguments[at - 1] == QStringLiteral("--open"))
            continue;
        if (const std::optional<QString> token = onboarding::extractMagicToken(arguments[at]))
            router.go(onboarding::verifyLocationFor(*token));
    }
    for (const QString &location : devOpening(arguments).locations) {
        if (run.stallLog)
            run.stallLog->mark(QStringLiteral("open ") + location);
        router.push(location);
    }
}

void hideWindows()
{
    for (QWindow *window : QGuiApplication::topLevelWindows())
        window->hide();
}

}  // namespace

void askToQuit()
{
    platform::QuitWait &wait = platform::QuitWait::instance();
    if (wait.draining()) {
        wait.cut();
        return;
    }
    hideWindows();
    QCoreApplication::quit();
}

bool waitAtQuit(std::chrono::milliseconds limit)
{
    // A quit by the window's close has not passed through the ask.
    hideWindows();
    return platform::QuitWait::instance().drain(limit);
}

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
    if (run.runtime)
        startDevOpening(run);
}

int runOstrel(int argc, char **argv)
{
    OstrelApplication application(argc, argv);
    nameOstrelApplication();
    // Before anything of the run starts: a second run on the data folder only hands over.
    SingleInstance instance(platform::WellKnownDirs::applicationSupport());
    if (!instance.claim()) {
        if (instance.handOver(QCoreApplication::arguments(), kHandOverLimit))
            return 0;
        qWarning().noquote() << QStringLiteral("[instance] another run holds this data folder and did not answer");
        return 1;
    }

    // A kill or Ctrl+C ends the run as a quit does; a running tunnel stays up.
    platform::TerminationSignals termination;
    QObject::connect(&termination, &platform::TerminationSignals::received, &application, [] { askToQuit(); });
    // The fonts load in the background while start-up reads its stores.
    ui::OstrelFonts::startRegisteringOstrelFonts();
    settings::startLoadingEndonymFonts();

    OstrelRun run;
    QObject::connect(&instance, &SingleInstance::handed, &application,
                     [&run](const QStringList &arguments) { openHanded(run, arguments); });
    startOstrel(run);
    const int code = application.exec();
    // Before the interface goes, and its HTTP clients abort what is still on its way.
    waitAtQuit(kQuitWaitLimit);
    run.stallLog.reset();
    run.runtime.reset();
    return code;
}

}  // namespace ostrel::app
