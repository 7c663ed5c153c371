#include "qt_print.h"
#include "ui/ostrel/widgets/ostrel_sheet.h"
#include "ui/ostrel/widgets/ostrel_swipe_row.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ostrel::ui;
using ms = std::chrono::milliseconds;
using Release = SheetScrollDrag::Release;

namespace {

TEST(SheetRelease, VelocityAndPositionRules)
{
    struct Case {
        qreal velocity;
        qreal value;
        bool cancelled;
        Release release;
    };
    const Case cases[] = {
        {701, 0.9, false, Release::Close},   // a fast downward fling closes from anywhere
        {700, 0.6, false, Release::Reopen},  // exactly 700 follows the half-open rule
        {700, 0.4, false, Release::Close},
        {0, 0.4, false, Release::Close},     // slow and less than half open
        {0, 0.5, false, Release::Reopen},
        {0, 0.6, false, Release::Reopen},
        {-699, 0.1, false, Release::Close},
        {-700, 0.1, false, Release::Reopen},  // a fast upward fling reopens from anywhere
        {-2000, 0.05, false, Release::Reopen},
        {2000, 0.1, true, Release::Reopen},   // a cancel always reopens
    };
    for (const Case &c : cases)
        EXPECT_EQ(SheetScrollDrag::releaseAction(c.velocity, c.value, c.cancelled), c.release)
            << c.velocity << " " << c.value;
}

struct FakeSheet : SheetDragHost {
    qreal value = 1;
    qreal height = 400;
    bool closing = false;
    bool atTop = true;
    bool refuseClose = false;
    int stops = 0, reopens = 0, closeRequests = 0;

    qreal sheetValue() const override { return value; }
    void setSheetValue(qreal v) override { value = std::clamp<qreal>(v, 0, 1); }
    bool sheetClosing() const override { return closing; }
    void stopSheet() override { ++stops; }
    void openSheetFully() override { ++reopens; }
    bool requestClose() override
    {
        ++closeRequests;
        return !refuseClose;
    }
    qreal viewHeight() const override { return height; }
    bool listAtTop() const override { return atTop; }
};

struct SheetFixture : ::testing::Test {
    FakeSheet sheet;
    SheetScrollDrag drag{sheet};
    ms now{0};
    qreal y = 100;

    void down(int pointer = 1) { drag.pointerDown(pointer, now, QPointF(10, y)); }
    void move(qreal dy, int pointer = 1, ms step = ms(16))
    {
        now += step;
        y += dy;
        drag.pointerMove(pointer, now, QPointF(10, y));
    }
};

TEST_F(SheetFixture, TheFirst18PixelsOfPullNeverMoveTheSheet)
{
    down();
    for (int i = 0; i < 18; ++i)
        move(1);
    EXPECT_FALSE(drag.dragging());
    EXPECT_EQ(sheet.value, 1);
    move(1);  // the 19th pixel
    EXPECT_TRUE(drag.dragging());
    EXPECT_EQ(sheet.stops, 1);
    EXPECT_NEAR(sheet.value, 1 - 1.0 / 400, 1e-9);
    move(40);
    EXPECT_NEAR(sheet.value, 1 - 41.0 / 400, 1e-9);
    EXPECT_FALSE(drag.listFollowsDrag(1, true));
}

TEST_F(SheetFixture, APullThatStartsScrolledWaitsForTheTopAndANewPull)
{
    sheet.atTop = false;
    down();
    move(30);
    EXPECT_FALSE(drag.dragging());
    EXPECT_EQ(drag.pull(), 0);
    sheet.atTop = true;  // the list reached its top
    move(10);
    EXPECT_FALSE(drag.dragging());
    move(9);
    EXPECT_TRUE(drag.dragging());
}

TEST_F(SheetFixture, PullUpwardsCancelsCollectedPullAndClosingResetsIt)
{
    down();
    move(10);
    move(-15);
    EXPECT_EQ(drag.pull(), 0);
    sheet.closing = true;
    move(30);
    EXPECT_EQ(drag.pull(), 0);
    EXPECT_FALSE(drag.dragging());
}

TEST_F(SheetFixture, FingerBackUpOnAFullyOpenSheetHandsOverToTheList)
{
    down();
    move(20);  // dragging, value 1 - 2/400
    move(-2);
    EXPECT_EQ(sheet.value, 1);
    EXPECT_FALSE(drag.dragging());
}

TEST_F(SheetFixture, ReleasesCloseOrReopenAndTheListDoesNotFling)
{
    down();
    for (int i = 0; i < 20; ++i)
        move(12);  // 240 px pulled at 750 px/s
    drag.pointerUp(1, now);
    EXPECT_EQ(sheet.closeRequests, 1);
    EXPECT_TRUE(drag.settling());
    EXPECT_FALSE(drag.listMayFling(true));
    EXPECT_TRUE(drag.listMayFling(false));

    // Slow, more than half open: reopens.
    sheet.value = 1;
    down();
    for (int i = 0; i < 30; ++i)
        move(1, 1, ms(100));
    drag.pointerUp(1, now);
    EXPECT_EQ(sheet.closeRequests, 1);
    EXPECT_EQ(sheet.reopens, 1);

    // A refused close reopens.
    sheet.value = 1;
    sheet.refuseClose = true;
    down();
    for (int i = 0; i < 20; ++i)
        move(12);
    drag.pointerUp(1, now);
    EXPECT_EQ(sheet.closeRequests, 2);
    EXPECT_EQ(sheet.reopens, 2);

    // A new touch ends the settling.
    down();
    EXPECT_FALSE(drag.settling());
    EXPECT_TRUE(drag.listMayFling(true));
}

TEST_F(SheetFixture, AFastPullThatPausesBeforeTheReleaseIsNoFling)
{
    sheet.height = 800;  // 240 px pulled leaves the sheet more than half open
    down();
    for (int i = 0; i < 20; ++i)
        move(12);  // 750 px/s
    drag.pointerUp(1, now + ms(200));
    EXPECT_EQ(sheet.closeRequests, 0);
    EXPECT_EQ(sheet.reopens, 1);

    // The same pull released at once is a fling.
    sheet.value = 1;
    down();
    for (int i = 0; i < 20; ++i)
        move(12);
    drag.pointerUp(1, now);
    EXPECT_EQ(sheet.closeRequests, 1);
}

TEST_F(SheetFixture, ASecondFingerIsIgnored)
{
    down(1);
    drag.pointerDown(2, now, QPointF(50, 50));
    EXPECT_EQ(drag.pointer(), 1);
    move(40, 2);
    EXPECT_FALSE(drag.dragging());
    drag.pointerUp(2, now);
    EXPECT_EQ(drag.pointer(), 1);
}

TEST_F(SheetFixture, ListPhysics)
{
    down();
    EXPECT_FALSE(drag.listFollowsDrag(5, true));  // no overscroll at the top
    EXPECT_TRUE(drag.listFollowsDrag(-5, true));
    EXPECT_TRUE(drag.listFollowsDrag(5, false));
}

TEST(SheetVelocity, LeastSquaresOverTheLast100Ms)
{
    PointerVelocityTracker tracker;
    for (int i = 0; i <= 10; ++i)
        tracker.add(ms(i * 10), QPointF(0, i * 7.0));  // 700 px/s
    EXPECT_NEAR(tracker.velocityY(), 700, 1e-6);
    PointerVelocityTracker still;
    still.add(ms(0), QPointF(0, 0));
    EXPECT_EQ(still.velocityY(), 0);
    // Old samples do not count.
    PointerVelocityTracker late;
    late.add(ms(0), QPointF(0, 0));
    late.add(ms(500), QPointF(0, 100));
    late.add(ms(510), QPointF(0, 100));
    EXPECT_NEAR(late.velocityY(), 0, 1e-6);
    // Counted back from the release: a pointer that rested before it has no speed left.
    EXPECT_NEAR(tracker.velocityY(ms(100)), 700, 1e-6);
    EXPECT_EQ(tracker.velocityY(ms(300)), 0);
    EXPECT_NEAR(tracker.velocityY(ms(150)), 700, 1e-6);  // samples 50..100 ms still count
}

TEST(SwipeRow, SettleTargets)
{
    struct Case {
        qreal value;
        qreal velocity;
        qreal target;
    };
    const Case cases[] = {
        {0.5, 0, 0},        // exactly half (72 px) closes
        {100.0 / 144, 0, 1},  // 100 px opens
        {30.0 / 144, -400, 1},
        {1, 400, 0},
        {0.6, 300, 1},      // exactly 300 follows the half rule
        {0.6, -300, 1},
        {0.4, -300, 0},
        {0.4, 301, 0},
        {0.4, -301, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(OstrelSwipeRowState::settleTarget(c.value, c.velocity), c.target) << c.value << " " << c.velocity;
}

TEST(SwipeRow, DragsFollowTheFingerWithinTheTravel)
{
    OstrelSwipeRowState row;
    row.drag(30);  // right on a closed row
    EXPECT_EQ(row.value(), 0);
    row.drag(-72);
    EXPECT_EQ(row.value(), 0.5);
    EXPECT_EQ(row.offset(), -72);
    row.drag(-200);
    EXPECT_EQ(row.value(), 1);
    EXPECT_TRUE(row.isOpen());
    // A tap on the open row closes it and runs nothing; on the closed row it says run.
    EXPECT_FALSE(row.tapContent());
    EXPECT_EQ(row.target(), 0);
    OstrelSwipeRowState closed;
    EXPECT_TRUE(closed.tapContent());
    row.settle(-400);
    EXPECT_EQ(row.target(), 1);
    row.closeForAction();
    EXPECT_EQ(row.target(), 0);
}

TEST(SwipeRow, ADismissibleRowTravelsItsWidthAndSlidesOutPastTheThreshold)
{
    struct Case {
        qreal value;
        qreal velocity;
        bool dismissed;
    };
    const Case cases[] = {
        {0.4, 0, false},  // exactly the threshold keeps it
        {0.41, 0, true},
        {0.1, -301, true},  // a fling to the left from anywhere
        {0.9, 301, false},  // a fling back
        {0.9, 300, true},   // exactly 300 follows the threshold
    };
    for (const Case &c : cases)
        EXPECT_EQ(OstrelSwipeRowState::dismissTarget(c.value, c.velocity), c.dismissed) << c.value << " " << c.velocity;

    OstrelSwipeRowState row;
    row.setTravel(360);
    row.drag(-180);
    EXPECT_EQ(row.value(), 0.5);
    EXPECT_EQ(row.offset(), -180);
    EXPECT_TRUE(row.settleDismiss(0));
    EXPECT_EQ(row.target(), 1);
    row.reset();
    EXPECT_EQ(row.target(), 0);
    OstrelSwipeRowState shortDrag;
    shortDrag.setTravel(360);
    shortDrag.drag(-36);
    EXPECT_FALSE(shortDrag.settleDismiss(0));
    EXPECT_EQ(shortDrag.target(), 0);
}

}  // namespace
