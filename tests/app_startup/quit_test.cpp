// The app's quit: the window goes at the first ask, and one more ask, while the quit waits for
// held work, ends the wait at once instead of at its limit.

#include "app/app_run.h"
#include "core/platform/quit_wait.h"
#include "core/platform/termination_signals.h"

#include <QCoreApplication>
#include <QQuickWindow>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <optional>

using namespace std::chrono_literals;
using ostrel::platform::QuitWait;

TEST(Quit, TheWindowHidesAtTheFirstAskAndTheNextEndsTheWait)
{
    ostrel::platform::TerminationSignals termination;
    ASSERT_TRUE(termination.installed());
    QObject::connect(&termination, &ostrel::platform::TerminationSignals::received, [] { ostrel::app::askToQuit(); });
    QQuickWindow window;
    window.setGeometry(40, 60, 420, 700);

    const struct {
        const char *name;
        std::function<void()> askAgain;
    } cases[] = {
        {"SIGTERM", [] { ::raise(SIGTERM); }},
        {"SIGINT", [] { ::raise(SIGINT); }},
    };
    for (const auto &c : cases) {
        window.show();
        std::optional<QuitWait::Hold> held = QuitWait::instance().hold();
        bool visibleAtQuit = true;
        QTimer::singleShot(0, [] { ::raise(SIGTERM); });
        QCoreApplication::exec();
        visibleAtQuit = window.isVisible();
        QTimer::singleShot(0, c.askAgain);
        EXPECT_FALSE(ostrel::app::waitAtQuit(20s)) << c.name;
        EXPECT_TRUE(QuitWait::instance().cutShort()) << c.name;
        EXPECT_FALSE(visibleAtQuit) << c.name;
        held.reset();
    }
}
