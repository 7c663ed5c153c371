/*
 * Checks that an auto-disposed async provider stays in its container for a limited time after a
 * successful build and leaves it without delay after a failed one. The provider counts its builds
 * in a global and returns that count, so the value read back tells which build produced it. The
 * test switches failure on through a second global, and resets both before it makes its container.
 */
#include "async_test_support.h"
#include "core/providers/providers.h"
#include "core/providers/timed_keep_alive.h"

#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace ostrel::core;
using namespace std::chrono_literals;
using ostrel::testing::waitUntil;

namespace {

int builds = 0;

// Kept 200 ms after each success; a failure when `failing` is set.
bool failing = false;
const AsyncProvider<int> heldProvider{"heldProvider",
                                      [](Ref &ref) -> QCoro::Task<int> {
                                          ++builds;
                                          if (failing)
                                              throw std::runtime_error("no");
                                          // Reached only when the throw above did not happen, so a
                                          // failed build never asks for a hold.
                                          keepAliveFor(ref, 200ms);
                                          co_return builds;
                                      },
                                      {.autoDispose = true}};

TEST(TimedKeepAlive, ASuccessOutlivesItsWatchersForTheHoldOnly)
{
    builds = 0;
    failing = false;
    ProviderContainer container;
    { const auto watch = container.listen(heldProvider, [](const AsyncValue<int> &) {}); }
    EXPECT_TRUE(container.exists(heldProvider));  // unwatched, but held
    EXPECT_EQ(container.read(heldProvider).value(), 1);
    EXPECT_EQ(builds, 1);
    ASSERT_TRUE(waitUntil([&] { return !container.exists(heldProvider); }, 2000));

    // Invalidating drops the old hold; the new success takes its own.
    { const auto watch = container.listen(heldProvider, [](const AsyncValue<int> &) {}); }
    container.invalidate(heldProvider);
    // Build 1 ran before the hold ended, the new watch made build 2 and the invalidation led to
    // build 3.
    EXPECT_EQ(container.read(heldProvider).value(), 3);
    // Half of the 200 ms hold, so the provider must still be there.
    QTest::qWait(100);
    EXPECT_TRUE(container.exists(heldProvider));
    ASSERT_TRUE(waitUntil([&] { return !container.exists(heldProvider); }, 2000));

    // A failure takes no hold.
    failing = true;
    { const auto watch = container.listen(heldProvider, [](const AsyncValue<int> &) {}); }
    EXPECT_FALSE(container.exists(heldProvider));
}

}  // namespace
