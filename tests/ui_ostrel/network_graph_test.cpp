/*
 * Pins the arithmetic behind the network graph without a window: how a peak rate becomes a unit
 * and an axis maximum, how the shown maximum eases towards its target, and how samples and labels
 * are placed. The pure functions are called directly, and GraphAnimationState is driven as the
 * graph would drive it: retarget() with the samples first, then tick() with a growing time.
 */
#include "qt_print.h"
#include "ui/ostrel/widgets/ostrel_network_graph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace ostrel::ui;

namespace {

// The target is counted in the chosen unit, not in bytes, and leaves 15 % of headroom before
// rounding up: 52000 is 52 of a 1000 unit, 59.8 with headroom, so 60, while 53000 gives 60.95 and
// goes on to 100.
TEST(GraphScale, UnitAndTargetByPeak)
{
    struct Case {
        qreal peak;
        qreal divisor;
        qreal target;
    };
    const Case cases[] = {
        {0, 1, 100},             // the B/s floor
        {50, 1, 100},
        {870, 1, 1100},          // 1000.5 is above 1000
        {869, 1, 1000},
        {1500, 1000, 2},
        {52000, 1000, 60},
        {53000, 1000, 100},
        {999999, 1000, 1200},    // 1149.99 rounded up to hundreds
        {1000000, 1000000, 2},
        {900000000, 1000000, 1100},
    };
    for (const Case &c : cases) {
        const graph::Scale s = graph::scale(true, c.peak);
        EXPECT_EQ(s.unit.divisor, c.divisor) << c.peak;
        EXPECT_EQ(s.target, c.target) << c.peak;
    }
    // With false as first argument the same 52000 is scaled in megabytes, where it is a sliver, so
    // the axis takes 2.
    const graph::Scale down = graph::scale(false, 52000);
    EXPECT_EQ(down.unit, graph::kMegabytes);
    EXPECT_EQ(down.target, 2);
    EXPECT_EQ(graph::pickYMax(graph::kKilobytes, 1001 / 1.15), 1100);
    // A peak that is no number still has to give a usable axis.
    EXPECT_EQ(graph::pickYMax(graph::kKilobytes, std::numeric_limits<qreal>::quiet_NaN()), 1000);
}

TEST(GraphScale, PeakOfBothSeries)
{
    const std::vector<qreal> down{1, 9, 3};
    const std::vector<qreal> up{4, 12};
    EXPECT_EQ(graph::peak(down, up), 12);
    EXPECT_EQ(graph::peak({}, {}), 0);
}

// A step covers 0.12 of the gap. After 54 steps 98 * 0.88^54, about 0.098, is left, which is under
// 0.1, so the 55th call lands on 2 exactly and the loop's exact comparison can end.
TEST(GraphScale, EasingFrom100To2TakesFiftyFiveFrames)
{
    qreal yMax = 100;
    int frames = 0;
    while (yMax != 2) {
        yMax = graph::easeYMax(yMax, 2);
        ++frames;
        ASSERT_LT(frames, 1000);
    }
    EXPECT_EQ(frames, 55);
    EXPECT_EQ(graph::easeYMax(2.05, 2), 2);  // snaps when closer than 0.1
}

TEST(GraphScale, FirstShowDoesNotEaseAndTheUnitChangesAtOnce)
{
    GraphAnimationState state;
    const std::vector<qreal> down{1500};
    state.retarget(true, down, {});
    EXPECT_EQ(state.unit, graph::kKilobytes);
    EXPECT_EQ(state.targetYMax, 2);
    EXPECT_EQ(state.yMax, 100);  // eases from the old maximum on later ticks
    state.tick(0.016);
    EXPECT_NEAR(state.yMax, 100 + 0.12 * (2 - 100), 1e-9);
    EXPECT_EQ(state.t, 0.016);
}

TEST(GraphScale, EasesAsFastWhateverTheTickerRate)
{
    // Ticks of 60 and of 20 a second reach the target at the same moment (the 55th sixtieth of
    // a second); after a long gap the scale is at its target on the next tick.
    for (const int perSecond : {60, 20}) {
        GraphAnimationState state;
        const std::vector<qreal> down{1500};
        state.retarget(true, down, {});
        int ticks = 0;
        while (state.yMax != 2) {
            ++ticks;
            // tick() takes the time since the start, not the time since the last tick.
            state.tick(qreal(ticks) / perSecond);
            ASSERT_LT(ticks, 1000);
        }
        EXPECT_NEAR(state.t, 55.0 / 60, 1.0 / perSecond) << perSecond << " ticks a second";
    }
    GraphAnimationState state;
    const std::vector<qreal> down{1500};
    state.retarget(true, down, {});
    state.tick(300);
    EXPECT_EQ(state.yMax, 2);
}

TEST(GraphLabels, ReadoutsGridAndTimeAxis)
{
    EXPECT_EQ(graph::formatRate(12340, graph::kKilobytes), QStringLiteral("12.3"));
    EXPECT_EQ(graph::formatRate(0, graph::kMegabytes), QStringLiteral("0.0"));
    EXPECT_EQ(graph::formatRate(123400, graph::kKilobytes), QStringLiteral("123"));
    const QStringList grid{graph::gridLabel(2, 0), graph::gridLabel(2, 1), graph::gridLabel(2, 2), graph::gridLabel(2, 3),
                           graph::gridLabel(2, 4)};
    EXPECT_EQ(grid, (QStringList{"0", "0.5", "1", "1.5", "2"}));
    EXPECT_EQ(graph::gridLabel(100, 1), QStringLiteral("25"));
    // Sixty samples span 59 seconds, so the quarter marks fall at 59, 44.25, 29.5 and 14.75 and
    // are rounded to whole seconds.
    QStringList axis;
    for (int i = 0; i <= 4; ++i)
        axis << graph::timeLabel(i, 60);
    EXPECT_EQ(axis, (QStringList{"-59s", "-44s", "-30s", "-15s", "now"}));
    for (int i = 0; i <= 4; ++i)
        EXPECT_EQ(graph::timeLabel(i, 1), QStringLiteral("now"));
    EXPECT_EQ(graph::timeLabel(0, 0), QStringLiteral("now"));
}

TEST(GraphPositions, SamplesStayInsideThePlot)
{
    EXPECT_EQ(graph::sampleOffset(500, graph::kBytes, 100, 50), 50);  // above yMax: at the edge
    EXPECT_EQ(graph::sampleOffset(50, graph::kBytes, 100, 50), 25);
    EXPECT_EQ(graph::sampleOffset(-5, graph::kBytes, 100, 50), 0);
}

}  // namespace
