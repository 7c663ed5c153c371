// SIGTERM and SIGINT reach the event loop as a signal of their own instead of ending the
// process, and the former handlers come back afterwards.

#include "core/platform/termination_signals.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <csignal>

using ostrel::platform::TerminationSignals;

namespace {

// Runs the event loop until `done`, for at most `limitMs`.
bool settleUntil(const std::function<bool()> &done, qint64 limitMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

}  // namespace

TEST(TerminationSignals, ReachTheEventLoop)
{
    QList<int> received;
    {
        TerminationSignals handlers;
        ASSERT_TRUE(handlers.installed());
        QObject::connect(&handlers, &TerminationSignals::received, [&received](int number) { received.append(number); });
        ::raise(SIGTERM);
        ::raise(SIGINT);
        ASSERT_TRUE(settleUntil([&] { return received.size() == 2; }));
        EXPECT_EQ(received, (QList<int>{SIGTERM, SIGINT}));

        // One set of handlers per process.
        TerminationSignals second;
        EXPECT_FALSE(second.installed());
    }
    struct sigaction now {};
    ::sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}
