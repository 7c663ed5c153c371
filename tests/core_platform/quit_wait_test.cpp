// The quit's wait: it lets the event loop run while work is held, and no longer than its limit.

#include "core/platform/quit_wait.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

using ostrel::platform::QuitWait;
using namespace std::chrono_literals;

TEST(QuitWait, EndsWhenTheLastHoldGoesOrAtItsLimit)
{
    QuitWait &wait = QuitWait::instance();
    EXPECT_TRUE(wait.drain(10s));  // nothing held

    // Work that ends while the quit waits: the loop ran it, and nothing is left.
    std::optional<QuitWait::Hold> first = wait.hold();
    std::optional<QuitWait::Hold> second = wait.hold();
    EXPECT_EQ(wait.held(), 2);
    QTimer::singleShot(0, [&] { first.reset(); });
    QTimer::singleShot(5, [&] { second.reset(); });
    EXPECT_TRUE(wait.drain(10s));
    EXPECT_EQ(wait.held(), 0);

    // Work that does not end: the limit ends the wait, and the hold stays counted.
    QuitWait::Hold stuck = wait.hold();
    EXPECT_FALSE(wait.drain(20ms));
    EXPECT_FALSE(wait.cutShort());
    EXPECT_EQ(wait.held(), 1);

    // The user asks again to quit: the wait ends at once, the hold still counted.
    EXPECT_FALSE(wait.draining());
    QTimer::singleShot(0, [&] { wait.cut(); });
    EXPECT_FALSE(wait.drain(10min));
    EXPECT_TRUE(wait.cutShort());
    EXPECT_EQ(wait.held(), 1);
    QuitWait::Hold moved = std::move(stuck);
    EXPECT_EQ(wait.held(), 1);
}
