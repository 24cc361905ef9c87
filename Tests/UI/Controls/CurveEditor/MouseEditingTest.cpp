// Editing points with the left button: scripted press, move and release
// sequences checked for the parameter writes, the pointer warps and the
// undo steps.

#include "UI/Controls/CurveEditor/CurveMouseTestSupport.h"

#include "UI/Views/CGlobalSettings.h"

#include <cmath>

namespace zul::curve_test {
namespace {

using Points = std::vector<int32_t>;
using Texts = std::vector<std::string>;

class MouseEditingTest : public CurveMouseTest {};

TEST_F(MouseEditingTest, AClickOnOneOfSeveralSelectedPointsLeavesItAloneADragMovesThemAll)
{
    ASSERT_EQ(buildEq(4), "");
    select({0, 1, 2});
    const CPointD grip = centreOf(1);
    ASSERT_EQ(pressDragRelease(grip, {}), "");
    EXPECT_EQ(selectedPoints(), Points{1});
    // Nothing moved: the step is cancelled.
    EXPECT_EQ(takeUndoTexts(), Texts{});

    select({0, 1, 2});
    const double before[] = {pointAt(0).x, pointAt(1).x, pointAt(2).x, pointAt(3).x};
    ASSERT_EQ(pressDragRelease(grip, {{grip.x + 10, grip.y}, {grip.x + 20, grip.y}}), "");
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(pointAt(i).x, before[i] + 20.0 / 400, 1e-12) << i;
        EXPECT_NEAR(normOfFrequency(bridges.freq->plain(0, i)), before[i] + 20.0 / 400, 1e-9) << i;
    }
    EXPECT_EQ(pointAt(3).x, before[3]);
    EXPECT_EQ(selectedPoints(), (Points{0, 1, 2}));
    EXPECT_EQ(takeUndoTexts(), Texts{"Control points group position change"});
}

// Points stop at the edge one after the other; the offset stops when the
// group's box lies just outside the plot, and moving back moves them at
// once. Beyond the view the hidden pointer goes back to the press point
// and the offset goes on from there.
TEST_F(MouseEditingTest, AGroupDragStopsAtTheBoundingBox)
{
    ASSERT_EQ(buildEq(4), "");
    select({0, 1, 2});
    const double x1 = pointAt(1).x, x2 = pointAt(2).x;
    const CPointD grip = centreOf(2);
    ASSERT_EQ(mouse("mouse-press", grip.x, grip.y), "");
    ASSERT_EQ(drag(grip.x - 0.3 * 400, grip.y), "");
    EXPECT_EQ(pointAt(0).x, 0);
    EXPECT_NEAR(pointAt(1).x, x1 - 0.3, 1e-12);
    EXPECT_NEAR(pointAt(2).x, x2 - 0.3, 1e-12);
    ASSERT_EQ(drag(-10, grip.y), "");
    EXPECT_NEAR(surface->pointDrag.offsetX, -x2 * 400, 1e-9);
    expectWarps({warpTo(grip.x, grip.y), "ShowCursor 0"}, __LINE__);
    ASSERT_EQ(drag(grip.x + 10, grip.y), "");
    EXPECT_EQ(pointAt(0).x, 0);
    EXPECT_EQ(pointAt(1).x, 0);
    EXPECT_NEAR(pointAt(2).x, 10.0 / 400, 1e-12);
    ASSERT_EQ(mouse("mouse-release", grip.x + 10, grip.y), "");
    EXPECT_DOUBLE_EQ(bridges.freq->plain(0, 0), 20);
}

TEST_F(MouseEditingTest, MinDistanceKeepsADraggedPointAwayFromItsNeighbours)
{
    ASSERT_EQ(buildEq(4, {}, {{"min-distance", "0.05"}}), "");
    const double x0 = pointAt(0).x, x2 = pointAt(2).x;
    const CPointD grip = centreOf(1);
    ASSERT_EQ(mouse("mouse-press", grip.x, grip.y), "");
    ASSERT_EQ(drag(grip.x + 100, grip.y), "");
    EXPECT_DOUBLE_EQ(pointAt(1).x, x2 - 0.05);
    ASSERT_EQ(drag(grip.x - 100, grip.y), "");
    EXPECT_DOUBLE_EQ(pointAt(1).x, x0 + 0.05);
    ASSERT_EQ(mouse("mouse-release", grip.x - 100, grip.y), "");
    EXPECT_EQ(takeUndoTexts(), Texts{"Control point position change"});
}

// Ctrl freezes x and ctrl + alt freezes y where they are; letting go goes
// on from there.
TEST_F(MouseEditingTest, AxisLocksEngageAndReleaseWithoutAJump)
{
    ASSERT_EQ(buildEq(4), "");
    const double x1 = pointAt(1).x, y1 = pointAt(1).y;
    const CPointD grip = centreOf(1);
    ASSERT_EQ(mouse("mouse-press", grip.x, grip.y), "");
    struct Step {
        double by;
        Attrs keys;
        double dx, dy;
    };
    const Step steps[] = {
        {10, {}, 10, 10}, {20, {{"is-ctrl", "1"}}, 10, 20},
        {30, {}, 20, 30}, {40, {{"is-ctrl", "1"}, {"is-alt", "1"}}, 30, 30},
        {50, {}, 40, 40},
    };
    for (const Step& step : steps) {
        ASSERT_EQ(drag(grip.x + step.by, grip.y + step.by, step.keys), "");
        EXPECT_NEAR(pointAt(1).x, x1 + step.dx / 400, 1e-12) << step.by;
        EXPECT_NEAR(pointAt(1).y, y1 - step.dy / 200, 1e-12) << step.by;
    }
    ASSERT_EQ(mouse("mouse-release", grip.x + 50, grip.y + 50), "");
}

TEST_F(MouseEditingTest, AShiftRubberBandReplacesTheSelection)
{
    ASSERT_EQ(buildEq(4, {{"is-selection-area-enabled", "1"}}), "");
    select({0});
    const Attrs shift{{"is-shift", "1"}};
    const CPointD second = centreOf(2);
    ASSERT_EQ(mouse("mouse-press", 300, 20, shift), "");
    EXPECT_TRUE(surface->isSelectionRectMode);
    ASSERT_EQ(drag(second.x - 4, 130, shift), "");
    EXPECT_EQ(selectedPoints(), Points{0});
    EXPECT_DOUBLE_EQ(surface->selectionRect.x, second.x - 4);
    EXPECT_DOUBLE_EQ(surface->selectionRect.width, 300 - (second.x - 4));
    EXPECT_DOUBLE_EQ(surface->selectionRect.height, 111);
    ASSERT_EQ(mouse("mouse-release", second.x - 4, 130), "");
    EXPECT_EQ(selectedPoints(), (Points{2, 3}));
    EXPECT_FALSE(surface->isSelectionRectMode);

    // A band around nothing leaves nothing selected.
    ASSERT_EQ(pressDragRelease({300, 10}, {{380, 40}}, shift), "");
    EXPECT_EQ(selectedPoints(), Points{});
    EXPECT_EQ(takeUndoTexts(), Texts{});
}

TEST_F(MouseEditingTest, CtrlDoubleClickResetsTheGainsAndTheReleaseDoesNothing)
{
    ASSERT_EQ(buildEq(4), "");
    select({0, 2});
    const CPointD at = centreOf(3);
    ASSERT_EQ(mouse("mouse-press", at.x, at.y, {{"is-double-click", "1"}, {"is-ctrl", "1"}}), "");
    EXPECT_EQ(bridges.gain->writes, (Texts{"reset 0:0 undo", "reset 0:2 undo"}));
    EXPECT_TRUE(surface->isReleaseSkipped);
    m_journal.clear();
    ASSERT_EQ(mouse("mouse-release", at.x, at.y), "");
    EXPECT_FALSE(surface->isReleaseSkipped);
    EXPECT_EQ(selectedPoints(), (Points{0, 2}));
    EXPECT_EQ(m_journal, Texts{});
    EXPECT_EQ(takeUndoTexts(), Texts{});
}

TEST_F(MouseEditingTest, ADoubleClickOnEmptySpaceAddsAPointAndStartsNoDrag)
{
    ASSERT_EQ(buildEq(4, {{"is-dblclick-add-point", "1"}}), "");
    ASSERT_EQ(mouse("mouse-press", 300, 50, {{"is-double-click", "1"}}), "");
    EXPECT_EQ(takeUndoTexts(), Texts{"Control point add"});
    EXPECT_DOUBLE_EQ(bridges.count->plain(0, 0), 5);
    EXPECT_FALSE(surface->pointDrag.isActive);
    ASSERT_EQ(mouse("mouse-release", 300, 50), "");
    EXPECT_EQ(selectedPoints(), Points{4});
}

TEST_F(MouseEditingTest, ADoubleClickOnAFullLayerAddsNothing)
{
    ASSERT_EQ(buildEq(32, {{"is-dblclick-add-point", "1"}}), "");
    ASSERT_EQ(mouse("mouse-press", 390, 10, {{"is-double-click", "1"}}), "");
    EXPECT_EQ(bridges.count->writes, Texts{});
    EXPECT_EQ(takeUndoTexts(), Texts{});
}

// The release puts the pointer back on the dragged point at the grab's
// offset, unless the settings say tablet.
TEST_F(MouseEditingTest, TheReleasePlacesThePointerUnlessInTabletMode)
{
    ASSERT_EQ(buildEq(4), "");
    const CPointD grip = centreOf(1);
    const CPointD press{grip.x + 2, grip.y + 1};
    ASSERT_EQ(pressDragRelease(press, {{press.x + 30, press.y + 40}}), "");
    const double x = 400 * pointAt(1).x + 2;
    const double y = 200 * (1 - pointAt(1).y) + 1;
    expectWarps({warpTo(x, y), "ShowCursor 0", "ShowCursor 1"}, __LINE__);
    ASSERT_EQ(settings->setAttrString(CString("tablet-mode"), CString("1"), true), nullptr);
    const CPointD moved = centreOf(1);
    ASSERT_EQ(pressDragRelease(moved, {{moved.x - 30, moved.y - 40}}), "");
    expectWarps({"ShowCursor 0", "ShowCursor 1"}, __LINE__);
}

// Without an update timer the values reach the parameters at the release
// alone, and they belong to the gesture's step; with one they follow each
// tick, one write per parameter run.
TEST_F(MouseEditingTest, TheReleaseWritesTheLastPositionsIntoTheStep)
{
    ASSERT_EQ(buildEq(4), "");
    const CPointD grip = centreOf(1);
    ASSERT_EQ(mouse("mouse-press", grip.x, grip.y), "");
    ASSERT_EQ(drag(grip.x + 10, grip.y), "");
    advance(100);
    EXPECT_EQ(bridges.freq->writes, Texts{});
    ASSERT_EQ(mouse("mouse-release", grip.x + 10, grip.y), "");
    EXPECT_EQ(bridges.freq->writes, Texts{"0:1+1"});
    EXPECT_EQ(takeUndoTexts(), Texts{"Control point position change"});
}

TEST_F(MouseEditingTest, TheUpdateTimerWritesTheDragOnEachTick)
{
    ASSERT_EQ(buildEq(4, {{"update-fps", "30"}}), "");
    select({0, 1});
    const CPointD grip = centreOf(1);
    ASSERT_EQ(mouse("mouse-press", grip.x, grip.y), "");
    ASSERT_EQ(drag(grip.x + 5, grip.y), "");
    ASSERT_EQ(drag(grip.x + 10, grip.y), "");
    EXPECT_EQ(bridges.freq->writes, Texts{});
    ASSERT_TRUE(runTimersUntil([&] { return !bridges.freq->writes.empty(); }, 100));
    EXPECT_EQ(bridges.freq->writes, Texts{"0:0+2"});
    ASSERT_EQ(mouse("mouse-release", grip.x + 10, grip.y), "");
    // After the release the ticks reach the editor no more.
    bridges.freq->writes.clear();
    ASSERT_EQ(drag(grip.x + 20, grip.y), "");
    advance(100);
    EXPECT_EQ(bridges.freq->writes, Texts{});
}

// A simple-xy curve: its end points keep their x, the others stay between
// them, and every move is written at once.
TEST_F(MouseEditingTest, SimpleXYEndsCannotMoveSideways)
{
    CCurveTestBridge* curve = addBridge("curve", {Range{}, Range{}});
    curve->setElements(0, {{0.0, 0.5, 0, 0}, {0.5, 0.5, 0, 0}, {1.0, 0.5, 0, 0}});
    ASSERT_EQ(buildEditor({{"is-simple-xy-param-mode", "1"},
                           {"image-set", "shared::mouse-images"},
                           {"placement", "overlay"},
                           {"width", "full"},
                           {"height", "full"}},
                          {layer("curve", {{"is-editable", "1"}}, {param("ui-param-xy", "curve")})}),
              "");
    ASSERT_EQ(m_renderer->render(), nullptr);
    surface = editor();
    m_renderer->setWindowHandle(reinterpret_cast<WindowHandle>(uintptr_t(1)));
    ASSERT_EQ(pressDragRelease({2, 100}, {{42, 120}}), "");
    EXPECT_DOUBLE_EQ(curve->plain(0, 0, 0), 0);
    EXPECT_DOUBLE_EQ(curve->plain(0, 0, 1), 0.4);
    ASSERT_EQ(pressDragRelease({200, 100}, {{450, 100}}), "");
    EXPECT_DOUBLE_EQ(curve->plain(0, 1, 0), 0.999);
    // sel-next does nothing in this mode.
    select({1});
    ASSERT_EQ(surface->runEvent(CString("sel-next")), nullptr);
    EXPECT_EQ(selectedPoints(), Points{1});
}

TEST_F(MouseEditingTest, TabletModeMakesNoWarpOfTheRestoredPointer)
{
    ASSERT_EQ(buildEq(4), "");
    ASSERT_EQ(settings->setAttrString(CString("tablet-mode"), CString("1"), true), nullptr);
    const CPointD grip = centreOf(1);
    ASSERT_EQ(mouse("mouse-press", grip.x, grip.y), "");
    // Out of the view: the pointer would be put back at the press point.
    ASSERT_EQ(drag(grip.x + 20, 260), "");
    ASSERT_EQ(mouse("mouse-release", grip.x + 20, 260), "");
    expectWarps({"ShowCursor 0", "ShowCursor 1"}, __LINE__);
}

} // namespace
} // namespace zul::curve_test
