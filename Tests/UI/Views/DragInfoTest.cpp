/*
 * Moves a simulated pointer and checks the step, raw offset and limited offset that CDragInfo
 * works out from it. The fixture writes positions into the window's shared pointer state, starting
 * from 500, 500, and each update turns the move since the last one into a step. A running drag is
 * counted in the pointer's activeDrags from begin until end or its destructor. The tests also
 * cover how precision, tablet mode and missing settings change the step or the handling of the
 * pointer.
 */
#include "UI/Views/CDragInfo.h"
#include "WindowAccessSupport.h"

#ifndef _WIN32
#include "Platform/Posix/CStandInPointer.h"
#endif

namespace zul::views_test {

class DragInfoTest : public WindowAccessTest {
protected:
    void SetUp() override
    {
        WindowAccessTest::SetUp();
        ASSERT_EQ(build(windowRoot({node("ui:view", "knob", {{"placement", "top"}, {"height", "40"}})})), "");
        m_knob = view("ui.root.knob");
        pointAt(500, 500);
    }

    // A user's move: the window records where the pointer is.
    void pointAt(double x, double y)
    {
        m_sharedData->pointer().x = m_sharedData->pointer().dragX = x;
        m_sharedData->pointer().y = m_sharedData->pointer().dragY = y;
    }
    // The pointer has to move before the update, because the step is the distance covered since
    // the previous update. The other way round, each step would show up one call late.
    void moveBy(CDragInfo& drag, double dx, double dy, bool shift = false)
    {
        pointAt(m_sharedData->pointer().x + dx, m_sharedData->pointer().y + dy);
        drag.update(shift);
    }
    void setSetting(const char* name, const char* text)
    {
        ASSERT_EQ(m_settings->setAttrString(CString(name), CString(text), true), nullptr);
    }

    CView* m_knob = nullptr;
};

TEST_F(DragInfoTest, TheShiftFactorScalesTheStep)
{
    setSetting("shift-key-precision", "1");
    EXPECT_NEAR(m_settings->shiftKeyPrecision(), 0.1, 1e-12);
    CDragInfo drag;
    drag.begin(m_knob, nullptr, false, false, false);
    // With the factor 0.1 the move 10, -4 becomes 1, -0.4. The same move without shift counts in
    // full, so the offset ends at 1 + 10 = 11.
    moveBy(drag, 10, -4, true);
    EXPECT_NEAR(drag.stepX, 1, 1e-12);
    EXPECT_NEAR(drag.stepY, -0.4, 1e-12);
    moveBy(drag, 10, -4, false);
    EXPECT_EQ(drag.stepX, 10);
    EXPECT_EQ(drag.stepY, -4);
    EXPECT_NEAR(drag.offsetX, 11, 1e-12);
    // Text that is no number reads as setting 0, whose factor is 1 / 1.5.
    setSetting("shift-key-precision", "x");
    EXPECT_NEAR(m_settings->shiftKeyPrecision(), 1 / 1.5, 1e-12);
}

// The step is cut where the raw offset passes a limit, and the offset ends
// on the limit, not a cut step beyond it.
TEST_F(DragInfoTest, RangeModeCutsTheStepAndStopsAtTheLimit)
{
    CDragInfo drag;
    drag.begin(m_knob, nullptr, false, false, false);
    drag.setAxisRange(-50, 30);
    struct Row {
        double move, step, offset, raw;
    };
    // The raw offset runs on past a limit while the offset waits there. At raw 45 the step of 25
    // is cut to 10, which takes the offset from 20 to 30; at raw 50 nothing is left to step.
    // Coming back by 60 counts in full, from 30 to -30, although raw is only at -10. The last move
    // then has 20 left before -50.
    const Row rows[] = {{20, 20, 20, 20}, {25, 10, 30, 45}, {5, 0, 30, 50}, {-60, -60, -30, -10}, {-50, -20, -50, -60}};
    for (const Row& row : rows) {
        moveBy(drag, row.move, 0);
        EXPECT_EQ(drag.stepX, row.step) << row.move;
        EXPECT_EQ(drag.offsetX, row.offset) << row.move;
        EXPECT_EQ(drag.rawX, row.raw) << row.move;
    }
}

TEST_F(DragInfoTest, LimitsClampTheOffsetNotTheStep)
{
    CDragInfo drag;
    drag.begin(m_knob, nullptr, false, false, false);
    // Unlike setAxisRange, these limits leave the step alone: from 95 a move of 10 still reports
    // 10, though the offset gains only 5.
    drag.hasMinX = drag.hasMaxX = true;
    drag.minX = 0;
    drag.maxX = 100;
    moveBy(drag, 95, 0);
    moveBy(drag, 10, 0);
    EXPECT_EQ(drag.stepX, 10);
    EXPECT_EQ(drag.offsetX, 100);

    struct Row {
        double offset;
        bool min;
    };
    // The sign of the offset picks the side: zero or less becomes the minimum, more than zero the
    // maximum. The opposite limit is dropped each time, so the rows can run one after another on
    // the same drag.
    for (const Row& row : {Row{0, true}, Row{-3, true}, Row{4, false}}) {
        drag.offsetX = row.offset;
        drag.limitAtCurrentOffset();
        EXPECT_EQ(drag.hasMinX, row.min) << row.offset;
        EXPECT_EQ(drag.hasMaxX, !row.min) << row.offset;
        EXPECT_EQ(row.min ? drag.minX : drag.maxX, row.offset);
    }
}

TEST_F(DragInfoTest, AFollowerTakesItsParentsCutStepAndKeepsItsLimits)
{
    CDragInfo parent, follower;
    parent.begin(m_knob, nullptr, false, false, false);
    parent.setAxisRange(0, 10);
    follower.begin(m_knob, &parent, false, false, false);
    follower.hasMaxX = true;
    follower.maxX = 4;
    // The parent has to be updated first, since the follower takes its step from there. The move
    // of 25 is cut to 10 by the parent's range, and the follower steps 10 too but holds its offset
    // at its own maximum of 4.
    moveBy(parent, 25, 0);
    follower.update(false);
    EXPECT_EQ(parent.stepX, 10);
    EXPECT_EQ(follower.stepX, 10);
    EXPECT_EQ(follower.offsetX, 4);
    EXPECT_EQ(m_sharedData->pointer().activeDrags.count(), 2);
}

TEST_F(DragInfoTest, RestoringThePointerMakesNoStep)
{
    CDragInfo drag;
    drag.begin(m_knob, nullptr, false, true, true);
    moveBy(drag, 40, 0);
    EXPECT_EQ(drag.getDistance(), 40);
    // Putting the pointer back marks one move to be ignored, and the drag measures on from the
    // restored place. The next move therefore gives 3 and not 503 - 540 = -37.
    drag.restoreCursorPos();
    EXPECT_EQ(m_sharedData->pointer().x, 500);
    EXPECT_TRUE(m_sharedData->pointer().takeIgnoredMove());
    moveBy(drag, 3, 0);
    EXPECT_EQ(drag.stepX, 3);
    EXPECT_EQ(drag.stepY, 0);

    drag.end();
    // Ending clears the offset but keeps the raw sum of 40 + 3 until the next begin resets it.
    EXPECT_EQ(drag.rawX, 43);
    EXPECT_EQ(drag.offsetX, 0);
    EXPECT_EQ(m_sharedData->pointer().activeDrags.count(), 0);
    EXPECT_TRUE(m_sharedData->pointer().isPointerVisible);
    drag.begin(m_knob, nullptr, false, false, false);
    EXPECT_EQ(drag.rawX, 0);
}

TEST_F(DragInfoTest, TabletModeNeverMovesThePointer)
{
    setSetting("tablet-mode", "1");
    CDragInfo drag;
    drag.begin(m_knob, nullptr, false, true, true);
    moveBy(drag, 40, 0);
    EXPECT_FALSE(m_sharedData->pointer().isPointerVisible);
    // Neither restoring, centring nor ending may shift the pointer here, so it stays at 500 + 40.
    // It is still hidden and shown again, and on POSIX the recorded calls hold nothing but that
    // pair.
    drag.restoreCursorPos();
    drag.centerCursorOn(CRectD{0, 0, 10, 10});
    drag.end();
    EXPECT_EQ(m_sharedData->pointer().x, 540);
    EXPECT_TRUE(m_sharedData->pointer().isPointerVisible);
#ifndef _WIN32
    EXPECT_EQ(CStandInPointer::instance().calls, (std::vector<std::string>{"ShowCursor 0", "ShowCursor 1"}));
#endif
}

TEST_F(DragInfoTest, AnEndedDragReturnsThePointerAndADestroyedOneLeavesTheList)
{
    {
        // The inner block ends the drag through its destructor, without a call to end. That must
        // both take it off the list and bring the pointer back from 507, 509.
        CDragInfo drag;
        drag.begin(m_knob, nullptr, false, false, true);
        moveBy(drag, 7, 9);
        EXPECT_EQ(m_sharedData->pointer().activeDrags.count(), 1);
    }
    EXPECT_EQ(m_sharedData->pointer().activeDrags.count(), 0);
    EXPECT_EQ(m_sharedData->pointer().x, 500);
    EXPECT_EQ(m_sharedData->pointer().y, 500);
}

// Without the settings a drag still steps (without the shift factor) and
// leaves the pointer where the user put it.
TEST_F(DragInfoTest, WithoutSettingsTheDragStepsAndNeverMovesThePointer)
{
    m_settings->destroyTree();
    CDragInfo drag;
    drag.begin(m_knob, nullptr, false, false, true);
    moveBy(drag, 10, -4, true);
    EXPECT_EQ(drag.stepX, 10);
    drag.restoreCursorPos();
    drag.end();
    EXPECT_EQ(m_sharedData->pointer().x, 510);
    EXPECT_TRUE(logged("NULL pointer usage detected!"));
}

} // namespace zul::views_test
