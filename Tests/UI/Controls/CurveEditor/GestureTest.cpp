// The bandwidth drag, the right button's freehand stroke and list, the
// wheel, the extra buttons, the list's result and leaving the view.

#include "UI/Controls/CurveEditor/CurveMouseTestSupport.h"

#include "UI/Params/CValueList.h"
#include "UI/Views/CGlobalSettings.h"

#include <cmath>

namespace zul::curve_test {
namespace {

using Points = std::vector<int32_t>;
using Texts = std::vector<std::string>;

// The test's bandwidth range is 0.1 .. 4.
double plainOfBandwidth(double normalized)
{
    return 0.1 + 3.9 * normalized;
}

class GestureTest : public CurveMouseTest {
protected:
    // The filter types: one leading entry, then types 0 .. types - 1.
    void addTypeList(int types)
    {
        ASSERT_EQ(build(node("ui:value-list-manual", "modes", {{"add-empty-value", "1"}})), "");
        auto* list = dynamic_cast<CValueList*>(m_root->findObject(CString("ui.modes")));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->manualCount(), 1);
        CStringList items;
        items.add(CString(CValueList::kEmptyEntry));
        for (int i = 0; i < types; ++i)
            items.add(CString("Type ").append(CString::fromInt(i)));
        ASSERT_EQ(list->setItems(items), nullptr);
    }
    std::string wheel(double x, double y, double delta, Attrs attrs = {})
    {
        ASSERT_HOVER(x, y);
        attrs.push_back({"delta", std::to_string(delta)});
        return mouse("mouse-wheel", x, y, attrs);
    }
    void ASSERT_HOVER(double x, double y) { EXPECT_EQ(mouse("mouse-move", x, y), ""); }
    void setBandwidths(std::vector<double> normalized)
    {
        for (size_t i = 0; i < normalized.size(); ++i)
            pointAt(int32_t(i)).bandwidth = normalized[i];
    }
};

// Both the widening and the narrowing apply to every selected band; once
// one passes the range the offset grows no more, so going back lowers them
// all at once.
TEST_F(GestureTest, AnAltDragWidensEverySelectedBandAndStopsPastTheRange)
{
    ASSERT_EQ(buildEq(4), "");
    select({0, 2});
    setBandwidths({0.5, 0.5, 0.8});
    const CPointD grip = centreOf(0);
    const Attrs alt{{"is-alt", "1"}};
    ASSERT_EQ(mouse("mouse-press", grip.x, grip.y), "");
    takeWarps();
    // The first alt move starts the bandwidth drag where the pointer is.
    ASSERT_EQ(drag(grip.x + 40, grip.y, alt), "");
    EXPECT_TRUE(surface->isBandwidthDragActive);
    EXPECT_DOUBLE_EQ(pointAt(0).bandwidth, 0.5);
    ASSERT_EQ(drag(grip.x + 80, grip.y, alt), "");
    EXPECT_DOUBLE_EQ(pointAt(0).bandwidth, 0.6);
    EXPECT_DOUBLE_EQ(pointAt(2).bandwidth, 0.9);
    // Point 0 does not move with the pointer.
    EXPECT_DOUBLE_EQ(surface->pointDrag.offsetX, 0);
    EXPECT_DOUBLE_EQ(pointAt(0).x, normOfFrequency(100));
    ASSERT_EQ(drag(grip.x + 160, grip.y, alt), "");
    EXPECT_DOUBLE_EQ(pointAt(2).bandwidth, 1);
    EXPECT_DOUBLE_EQ(surface->bandwidthDrag.offsetX, 120);
    ASSERT_EQ(drag(grip.x + 200, grip.y, alt), "");
    EXPECT_DOUBLE_EQ(surface->bandwidthDrag.offsetX, 120);
    EXPECT_DOUBLE_EQ(pointAt(0).bandwidth, 0.8);
    ASSERT_EQ(drag(grip.x + 180, grip.y, alt), "");
    EXPECT_DOUBLE_EQ(pointAt(0).bandwidth, 0.75);
    EXPECT_DOUBLE_EQ(pointAt(2).bandwidth, 1);
    // Letting go of alt ends it: the pointer is shown and goes back where
    // the bandwidth drag began, then to the press point; the point drag
    // that goes on hides it again.
    takeWarps();
    ASSERT_EQ(drag(grip.x + 180, grip.y), "");
    EXPECT_FALSE(surface->isBandwidthDragActive);
    expectWarps({warpTo(grip.x + 40, grip.y), warpTo(grip.x, grip.y), "ShowCursor 1", "ShowCursor 0"}, __LINE__);
    ASSERT_EQ(mouse("mouse-release", grip.x, grip.y), "");
    EXPECT_DOUBLE_EQ(bridges.bw->plain(0, 0), plainOfBandwidth(0.75));
    EXPECT_DOUBLE_EQ(bridges.bw->plain(0, 2), plainOfBandwidth(1));
    // A release without a point drag is a click: the point under the pointer
    // alone stays selected, and the step is named after one point.
    EXPECT_EQ(takeUndoTexts(), Texts{"Control point position change"});
}

// On a vertical layer (points side by side) the stroke sets each crossed
// point's y to the stroke's height where it crosses; a press without motion
// sets the point whose cell holds the pointer.
TEST_F(GestureTest, AFreehandStrokeSetsTheCrossedPoints)
{
    ASSERT_EQ(buildEq(4, {{"is-freehand-mode-allowed", "1"}}, {{"is-vertical", "1"}}), "");
    bridges.mode->setValues(0, {1, 1, 0, 1});
    bridges.prevmode->setValues(0, {0, 0, 3, 0});
    const CPointD first = centreOf(0), third = centreOf(2), fourth = centreOf(3);
    const double secondY = pointAt(1).y;
    // Between the first and the second point, nearer the first.
    ASSERT_EQ(mouse("mouse-press-r", first.x + 2, 150), "");
    EXPECT_DOUBLE_EQ(pointAt(0).y, 1 - 150.0 / 200);
    EXPECT_DOUBLE_EQ(pointAt(1).y, secondY);
    // A stroke from y 150 to 50 across the third point and onto the fourth's
    // cell.
    ASSERT_EQ(mouse("mouse-move", fourth.x, 50, {{"is-button-r", "1"}, {"button", "82"}}), "");
    const double f = (third.x - (first.x + 2)) / (fourth.x - (first.x + 2));
    EXPECT_NEAR(pointAt(2).y, 1 - (150 - 100 * f) / 200, 1e-12);
    EXPECT_DOUBLE_EQ(pointAt(3).y, 0.75);
    // The crossed band that was off is on again.
    EXPECT_DOUBLE_EQ(bridges.mode->plain(0, 2), 3);
    ASSERT_EQ(mouse("mouse-release-r", fourth.x, 50), "");
    EXPECT_DOUBLE_EQ(bridges.gain->plain(0, 0), -12);
    EXPECT_DOUBLE_EQ(bridges.gain->plain(0, 3), 12);
    const Texts texts = takeUndoTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "Filter position change");
}

// With ctrl the stroke only switches bands on: the coordinate it sets comes
// back from the parameter.
TEST_F(GestureTest, AFreehandStrokeWithCtrlKeepsTheValues)
{
    ASSERT_EQ(buildEq(4, {{"is-freehand-mode-allowed", "1"}}, {{"is-vertical", "1"}}), "");
    const double kept = pointAt(0).y;
    ASSERT_EQ(mouse("mouse-press-r", centreOf(0).x, 20, {{"is-ctrl", "1"}}), "");
    EXPECT_DOUBLE_EQ(pointAt(0).y, kept);
    ASSERT_EQ(mouse("mouse-release-r", centreOf(0).x, 20), "");
}

TEST_F(GestureTest, ARightClickAwayFromTheSelectionSelectsTheWholeLayer)
{
    ASSERT_EQ(buildEq(4), "");
    select({1});
    ASSERT_EQ(mouse("mouse-press-r", 350, 20), "");
    ASSERT_EQ(mouse("mouse-release-r", 350, 20), "");
    EXPECT_EQ(selectedPoints(), (Points{0, 1, 2, 3}));
    EXPECT_EQ(takeUndoTexts(), Texts{});
}

// One step is 0.2 x 0.025^p of the normalized bandwidth, with shift 1 / (1.5
// x (20/3)^q) of that; each step outside a press is an undo step of its own.
TEST_F(GestureTest, TheWheelStepsTheBandwidthOfTheBandUnderThePointer)
{
    ASSERT_EQ(buildEq(4), "");
    struct Case {
        double before;
        double delta;
        Attrs keys;
        double after;
    };
    const Case cases[] = {
        {0.5, 1, {}, 0.7},  {0.5, -1, {}, 0.3}, {0.5, 1, {{"is-shift", "1"}}, 0.5 + 0.2 / 1.5},
        {0.95, 1, {}, 1.0}, {0.1, -1, {}, 0.0},
    };
    const CPointD at = centreOf(1);
    for (const Case& c : cases) {
        pointAt(1).bandwidth = c.before;
        ASSERT_EQ(wheel(at.x, at.y, c.delta, c.keys), "");
        EXPECT_NEAR(pointAt(1).bandwidth, c.after, 1e-12) << c.before << " " << c.delta;
        EXPECT_NEAR(bridges.bw->plain(0, 1), plainOfBandwidth(c.after), 1e-12);
        EXPECT_EQ(takeUndoTexts(), Texts{"Filter bandwidth change"});
    }
    // The wheeled band is the selected one.
    EXPECT_DOUBLE_EQ(bridges.sel->plain(0, 0), 2);
    // A precision of 1 gives steps of 0.005.
    ASSERT_EQ(settings->setAttrString(CString("mouse-wheel-precision"), CString("1"), true), nullptr);
    pointAt(1).bandwidth = 0.5;
    ASSERT_EQ(wheel(at.x, at.y, 1), "");
    EXPECT_NEAR(pointAt(1).bandwidth, 0.505, 1e-12);
    // Over empty space nothing changes and no step is made.
    m_journal.clear();
    takeUndoTexts();
    ASSERT_EQ(wheel(380, 10, 1), "");
    EXPECT_EQ(m_journal, Texts{});
    EXPECT_EQ(takeUndoTexts(), Texts{});
}

TEST_F(GestureTest, TheWheelDuringAPressChangesTheSelectionWithinTheGesture)
{
    ASSERT_EQ(buildEq(4), "");
    select({0, 1, 2});
    setBandwidths({0.1, 0.2, 0.3});
    const CPointD grip = centreOf(1);
    ASSERT_EQ(mouse("mouse-press", grip.x, grip.y), "");
    ASSERT_EQ(mouse("mouse-wheel", grip.x, grip.y, {{"delta", "1"}}), "");
    EXPECT_NEAR(pointAt(0).bandwidth, 0.3, 1e-12);
    EXPECT_NEAR(pointAt(2).bandwidth, 0.5, 1e-12);
    EXPECT_EQ(selectedPoints(), (Points{0, 1, 2}));
    EXPECT_EQ(takeUndoTexts(), Texts{});
    ASSERT_EQ(mouse("mouse-release", grip.x, grip.y), "");
    // A release without a point drag is a click: the point under the pointer
    // alone stays selected, and the step is named after one point.
    EXPECT_EQ(takeUndoTexts(), Texts{"Control point position change"});
}

// Seventeen types after one leading entry: forward from 16 gives 0, back
// from 0 gives 16, each an undo step.
TEST_F(GestureTest, ExtraButtonsStepTheFilterTypeAroundTheList)
{
    addTypeList(17);
    ASSERT_EQ(buildEq(4), "");
    surface->layerAt(0)->filterModeValueList = CString("ui.modes");
    bridges.mode->setValues(0, {16, 0, 5, 1});
    struct Case {
        int32_t point;
        const char* button;
        double type;
    };
    for (const Case& c : {Case{0, "1", 0}, Case{1, "2", 16}, Case{2, "1", 6}, Case{3, "2", 0}}) {
        const CPointD at = centreOf(c.point);
        ASSERT_EQ(mouse("mouse-move", at.x, at.y), "");
        ASSERT_EQ(mouse("mouse-xbutton-release", at.x, at.y, {{"xbutton", c.button}}), "");
        EXPECT_DOUBLE_EQ(bridges.mode->plain(0, c.point), c.type) << c.point;
        EXPECT_EQ(takeUndoTexts(), Texts{"Filter type change"});
    }
}

TEST_F(GestureTest, ExtraButtonsLeaveTheTypeAloneWithoutTypes)
{
    addTypeList(0);
    ASSERT_EQ(buildEq(4), "");
    surface->layerAt(0)->filterModeValueList = CString("ui.modes");
    const CPointD at = centreOf(1);
    ASSERT_EQ(mouse("mouse-move", at.x, at.y), "");
    ASSERT_EQ(mouse("mouse-xbutton-release", at.x, at.y, {{"xbutton", "2"}}), "");
    EXPECT_EQ(bridges.mode->writes, Texts{});
}

// The list's entry k after the leading one retypes every selected band in
// one step; the remove entry (the leading one before it) removes them all.
TEST_F(GestureTest, APopupResultRetypesOrRemovesTheSelectedBandsInOneStep)
{
    addTypeList(17);
    ASSERT_EQ(buildEq(6), "");
    surface->layerAt(0)->filterModeValueList = CString("ui.modes");
    select({1, 3, 4});
    ASSERT_EQ(mouse("popup-result", 0, 0, {{"index", "8"}}), "");
    for (int32_t point : {1, 3, 4})
        EXPECT_DOUBLE_EQ(bridges.mode->plain(0, point), 7) << point;
    EXPECT_DOUBLE_EQ(bridges.mode->plain(0, 2), 1);
    EXPECT_EQ(takeUndoTexts(), Texts{"Filter type change"});

    // Removing: with one leading entry the remove entry is index -1 of the
    // types, so the result index is manual count - 2 = -1.
    ASSERT_EQ(mouse("popup-result", 0, 0, {{"index", "-1"}}), "");
    EXPECT_DOUBLE_EQ(bridges.count->plain(0, 0), 3);
    // Bands 0, 2 and 5 are left, in places 0, 1 and 2.
    EXPECT_DOUBLE_EQ(bridges.freq->plain(0, 0), 100);
    EXPECT_DOUBLE_EQ(bridges.freq->plain(0, 1), 600);
    EXPECT_DOUBLE_EQ(bridges.freq->plain(0, 2), 300);
    EXPECT_EQ(takeUndoTexts(), Texts{"Control point remove"});
}

TEST_F(GestureTest, APopupResultWithoutSelectionDoesNothing)
{
    addTypeList(17);
    ASSERT_EQ(buildEq(4), "");
    surface->layerAt(0)->filterModeValueList = CString("ui.modes");
    select({});
    ASSERT_EQ(mouse("popup-result", 0, 0, {{"index", "3"}}), "");
    EXPECT_DOUBLE_EQ(bridges.count->plain(0, 0), 4);
    EXPECT_EQ(m_journal, Texts{});
    EXPECT_EQ(takeUndoTexts(), Texts{});
}

TEST_F(GestureTest, LeavingTheViewClearsTheHoverAndHidesTheReadout)
{
    ASSERT_EQ(buildEq(4, {{"is-export-x", "1"}, {"is-export-y", "1"}}), "");
    const CPointD at = centreOf(2);
    ASSERT_EQ(surface->runEvent(CString("mouse-enter")), nullptr);
    ASSERT_EQ(mouse("mouse-move", at.x, at.y), "");
    EXPECT_EQ(surface->hoveredPoint, (CSPointRef{0, 2}));
    EXPECT_EQ(surface->getAttrInt(CString("curpos-hide-labels"), -1), 0);
    ASSERT_EQ(surface->runEvent(CString("mouse-exit")), nullptr);
    EXPECT_EQ(surface->hoveredPoint, CSPointRef());
    EXPECT_TRUE(surface->hoverList.isEmpty());
    EXPECT_TRUE(surface->isMouseOutside);
    EXPECT_EQ(surface->getAttrInt(CString("curpos-hide-labels"), -1), 1);
}

} // namespace
} // namespace zul::curve_test
