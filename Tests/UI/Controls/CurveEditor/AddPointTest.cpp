// Adding bands, their automatic filter type, switching bands off and on, the
// filter type pop-up, the axis conversions and the gesture's held
// notifications.

#include "UI/Controls/CurveEditor/CurveEditorTestSupport.h"

#include "UI/Params/CMinMax.h"
#include "UI/Params/CUIParam.h"

#include <cmath>

namespace zul::curve_test {
namespace {

// The normalized value of a frequency on the test's 20..20000 Hz axis.
double normOfHz(double hz)
{
    // The axis spans three decades, 20000 / 20 = 1000, so dividing by log(1000) puts 20 Hz at 0
    // and 20000 Hz at 1. For 80 Hz it gives log(4) / log(1000), about 0.2007.
    return std::log(hz / 20.0) / std::log(1000.0);
}

class AddPointTest : public CurveEditorTest {
protected:
    // Builds an editor with one equaliser layer of the given number of bands and returns the
    // build's error text, which is empty on success. The bridges and both ranges are made before
    // the editor because the layer's attributes refer to them by name.
    std::string buildEq(int bands, Attrs attrs = {})
    {
        bridges = addEqBridges(bands);
        std::string built = build(node("ui:min-max", "freq-range", {{"min", "20"}, {"max", "20000"}, {"is-log", "1"}}));
        if (!built.empty())
            return built;
        built = build(node("ui:min-max", "gain-range", {{"min", "-24"}, {"max", "24"}}));
        if (!built.empty())
            return built;
        // Read as from, to, type: 0 to 100 Hz gives type 3 and 101 to 20000 Hz gives type 1. The
        // tests below depend on these two ranges.
        attrs.insert(attrs.begin(), {"add-band-auto-types", "0,100,3,101,20000,1"});
        built = buildEditor(attrs, {eqLayer({{"min-max-x", "ui.freq-range"}, {"min-max-y", "ui.gain-range"}})});
        if (built.empty()) {
            // A fixed plot makes pixels easy to work out: x is the normalized value times 400, and
            // y runs downwards, so gain 0 lies at 100.
            editor()->plotRect = CRectD{0, 0, 400, 200};
            // Undo texts and journal entries left by the build are dropped, so a test sees just
            // what its own calls write.
            takeUndoTexts();
            m_journal.clear();
        }
        return built;
    }
    CSLayer* eq() const { return editor()->layerAt(0); }

    // Filled by buildEq() or by the test itself; the bridges must be there before the editor is
    // built.
    EqBridges bridges;
};

TEST_F(AddPointTest, AutomaticTypeFollowsTheRoundedFrequency)
{
    ASSERT_EQ(buildEq(2), "");
    struct Case {
        double hz;
        double type;
    };
    // The ranges hold whole numbers, so the frequency is rounded before it is looked up. 100.4
    // becomes 100 and still gets type 3, while 100.6 becomes 101 and gets type 1. Unrounded, both
    // would fall into the gap between 100 and 101. The last two cases are the ends of the axis.
    for (const Case& c : {Case{80, 3}, Case{100.4, 3}, Case{100.6, 1}, Case{20000, 1}, Case{20, 3}})
        EXPECT_EQ(editor()->getAutoFilterType(0, normOfHz(c.hz)), c.type) << c.hz;
    // A layer index that does not exist gives type 0 instead of an error, and so does an empty
    // list of ranges below.
    EXPECT_EQ(editor()->getAutoFilterType(5, 0.5), 0);
    editor()->autoBandTypes.clear();
    EXPECT_EQ(editor()->getAutoFilterType(0, normOfHz(80)), 0);
}

// The new band's values are written first and the count last, the default
// bandwidth included, all in the one step "Control point add".
TEST_F(AddPointTest, ANewBandIsOneUndoStepWithTheCountLast)
{
    ASSERT_EQ(buildEq(5), "");
    // Five bands exist, so the sixth value, 3.5, is a leftover behind the count. The new band must
    // not inherit it, which is why the default 2.5 is expected in the journal.
    bridges.bw->setValues(0, {1, 1, 1, 1, 1, 3.5});
    // The y pixel is 100 - 200 * 6 / 48 = 75. Measured from the bottom that is 125 / 200 = 0.625,
    // and -24 + 0.625 * 48 gives back the gain 6.
    ASSERT_EQ(editor()->addPoint(0, 400 * normOfHz(80), 100 - 200 * 6.0 / 48, false, -1), nullptr);
    EXPECT_EQ(takeUndoTexts(), (std::vector<std::string>{"Control point add"}));
    // The journal is shared by the bridges, so it proves the order across parameters. Mode 3 comes
    // from the automatic type of 80 Hz. The count goes from 5 to 6 after the band's values, and
    // the selection is written as 6 for the band at index 5.
    EXPECT_EQ(m_journal, (std::vector<std::string>{"freq 0:5=80", "gain 0:5=6", "bw 0:5=2.5", "mode 0:5=3",
                                                   "prevmode 0:5=0", "count 0:0=6", "sel 0:0=6"}));
    EXPECT_EQ(editor()->lastAddedPoint, (CSPointRef{0, 5}));
    // Nothing resets the bandwidth outside the step.
    for (const std::string& write : bridges.bw->writes)
        EXPECT_EQ(write.find("reset"), std::string::npos) << write;
}

TEST_F(AddPointTest, AFullLayerTakesNoBand)
{
    ASSERT_EQ(buildEq(32), "");
    // With 32 bands the layer is full. The refusal is silent: addPoint() returns no error,
    // whichever value the fourth argument has, and leaves lastAddedPoint at its default.
    ASSERT_EQ(editor()->addPoint(0, 200, 100, false, -1), nullptr);
    ASSERT_EQ(editor()->addPoint(0, 200, 100, true, -1), nullptr);
    EXPECT_EQ(editor()->lastAddedPoint, CSPointRef());
    EXPECT_EQ(bridges.count->writes, std::vector<std::string>{});
    EXPECT_EQ(bridges.freq->writes, std::vector<std::string>{});
    EXPECT_TRUE(takeUndoTexts().empty());
}

TEST_F(AddPointTest, DoubleClickSwitchesABandOffAndOnAgain)
{
    ASSERT_EQ(buildEq(3), "");
    // Mode 0 means switched off. Band 1 is on with type 5, and band 2 is off with no earlier type
    // in prevmode, so the two bands cover restoring a type and choosing one.
    bridges.mode->setValues(0, {1, 5, 0});
    bridges.prevmode->setValues(0, {0, 0, 0});
    CControlSurface* surface = editor();
    surface->toggleFilter(CSPointRef{0, 1}, false);
    // Switching off moves the type into prevmode before it is lost from mode; the next toggle
    // takes the 5 back from there.
    EXPECT_DOUBLE_EQ(bridges.mode->plain(0, 1), 0);
    EXPECT_DOUBLE_EQ(bridges.prevmode->plain(0, 1), 5);
    surface->toggleFilter(CSPointRef{0, 1}, false);
    EXPECT_DOUBLE_EQ(bridges.mode->plain(0, 1), 5);
    // A band on is left alone by the start of a drag. Switching on changes
    // the type alone, and a step of one parameter is named after it.
    surface->toggleFilter(CSPointRef{0, 1}, true);
    EXPECT_EQ(takeUndoTexts(), (std::vector<std::string>{"Filter type change", "Filter type change"}));

    // A band never on gets the type of its frequency (300 Hz: type 1).
    ASSERT_EQ(bridges.freq->deliver(), nullptr);
    surface->toggleFilter(CSPointRef{0, 2}, false);
    EXPECT_DOUBLE_EQ(bridges.mode->plain(0, 2), 1);
}

TEST_F(AddPointTest, PopupToggleNamesTheListAndThePreselectedType)
{
    // The tag decides which surface class the build creates, so it is set before buildEq(). The
    // cast below fails with any other surface.
    m_editorTag = "test:recording-surface";
    ASSERT_EQ(build(node("ui:value-list-manual", "modes", {{"add-empty-value", "1"}})), "");
    ASSERT_EQ(buildEq(3, {{"popup-list-tag", "popup-list"}}), "");
    auto* surface = dynamic_cast<CRecordingSurface*>(editor());
    ASSERT_NE(surface, nullptr);
    // The layer refers to the list by name, and the name is looked up when the pop-up opens.
    // Changing it later in the test therefore takes effect without a rebuild.
    eq()->filterModeValueList = CString("ui.modes");
    bridges.mode->setValues(0, {1, 7, 1});
    // The marker is placed by hand so that the click at 50,50 has something to hit: its rectangle
    // covers 45 to 55 both ways and it stands for band 1.
    auto* marker = new CSPointMarker;
    marker->point = CSPointRef{0, 1};
    marker->centreX = marker->centreY = 50;
    marker->hitRect = CRectD{45, 45, 10, 10};
    surface->markers.add(marker);
    ASSERT_EQ(surface->openFilterTypePopup(50, 50), nullptr);
    ASSERT_EQ(surface->toggles.size(), 1u);
    const double left = surface->area->total().x;
    const double top = surface->area->total().y;
    char shiftX[32], shiftY[32];
    std::snprintf(shiftX, sizeof shiftX, "%g", 50 + left);
    std::snprintf(shiftY, sizeof shiftY, "%g", 50 + top);
    // The selected item is 8 for the band's mode 7, one more than the mode value. The position is
    // left out here and compared as a number.
    std::map<std::string, std::string> expected = {
        {"popup-tag", "popup-list"},   {"is-manual-coords", "1"},         {"is-popup-toggle-always-create", "1"},
        {"popup-inner-border", "LR6"}, {"popup-text-source", "ui.modes"}, {"selected-item", "8"},
    };
    // A copy is taken so that the two shifts can be removed after their own check and the rest
    // compared as one map. They are the click position plus the origin of the surface's area.
    std::map<std::string, std::string> seen = surface->toggles[0];
    EXPECT_DOUBLE_EQ(std::stod(seen["shift-x"]), 50 + left);
    EXPECT_DOUBLE_EQ(std::stod(seen["shift-y"]), 50 + top);
    seen.erase("shift-x");
    seen.erase("shift-y");
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(surface->isPopupOpened);
    // Opening the pop-up also makes the clicked band the only selected one.
    ASSERT_EQ(surface->selectionList.count(), 1);
    EXPECT_EQ(surface->selectionList[0], (CSPointRef{0, 1}));

    // Without a value list behind the name nothing is pre-selected.
    eq()->filterModeValueList = CString("ui.no-list");
    ASSERT_EQ(surface->openFilterTypePopup(50, 50), nullptr);
    ASSERT_EQ(surface->toggles.size(), 2u);
    EXPECT_EQ(surface->toggles[1].count("selected-item"), 0u);
}

TEST_F(AddPointTest, AxisConversionsRoundTrip)
{
    ASSERT_EQ(buildEq(2), "");
    CControlSurface* surface = editor();
    ASSERT_NE(eq()->minMaxX, nullptr);
    EXPECT_DOUBLE_EQ(eq()->minMaxX->minimum(), 20);
    EXPECT_DOUBLE_EQ(eq()->minMaxX->maximum(), 20000);
    EXPECT_TRUE(eq()->minMaxX->isLog());
    CUIParam* freq = eq()->param(CSLayer::kX);
    // The parameter's own range has the same ends as the display range. That is why the axis
    // position and the parameter value agree further down, with 0.5 mapping to 0.5.
    EXPECT_DOUBLE_EQ(freq->getDisplayNumber(0, 0), 20);
    EXPECT_DOUBLE_EQ(freq->getDisplayNumber(1, 0), 20000);
    for (double position : {0.0, 0.1, 0.25, 0.5, 0.9, 1.0}) {
        // Axis 0 is the logarithmic frequency and axis 1 the linear gain, so both kinds of mapping
        // are taken to the parameter and back.
        for (uint8_t axis : {0, 1}) {
            const double param = surface->convertAxisValue(axis, 0, position, true);
            EXPECT_NEAR(surface->convertAxisValue(axis, 0, param, false), position, 1e-12) << position;
        }
    }
    EXPECT_NEAR(surface->convertAxisValue(0, 0, 0.5, true), 0.5, 1e-12);
    // Without a range the value passes unchanged.
    EXPECT_DOUBLE_EQ(surface->convertAxisValue(0, 7, 0.3, true), 0.3);
}

TEST_F(AddPointTest, ScalePowerBendsTheAxis)
{
    ASSERT_EQ(
        build(node("ui:min-max", "bent", {{"min", "20"}, {"max", "20000"}, {"is-log", "1"}, {"scale-power", "2"}})),
        "");
    bridges = addEqBridges(2);
    ASSERT_EQ(buildEditor({}, {eqLayer({{"min-max-x", "ui.bent"}})}), "");
    // A scale power of 2 takes the square root towards the parameter, 0.25 to 0.5, and squares on
    // the way back, 0.5 to 0.25.
    EXPECT_NEAR(editor()->convertAxisValue(0, 0, 0.25, true), 0.5, 1e-12);
    EXPECT_NEAR(editor()->convertAxisValue(0, 0, 0.5, false), 0.25, 1e-12);
}

// A logarithmic range through 0 has no logarithm: the mapping gives 0, never
// a NaN that pixel and key roundings would take.
TEST_F(AddPointTest, LogarithmicRangesWithoutPositiveEndsGiveZero)
{
    ASSERT_EQ(build(node("ui:min-max", "broken", {{"min", "0"}, {"max", "20000"}, {"is-log", "1"}})), "");
    bridges = addEqBridges(2);
    ASSERT_EQ(buildEditor({}, {eqLayer({{"min-max-x", "ui.broken"}})}), "");
    // Both ends, the middle and a NaN input are tried in both directions, as a check on ordinary
    // values alone would miss a NaN passed straight through.
    for (double value : {0.0, 0.5, 1.0, std::nan("")}) {
        for (bool toParam : {true, false}) {
            const double converted = editor()->convertAxisValue(0, 0, value, toParam);
            EXPECT_TRUE(std::isfinite(converted)) << value << toParam;
        }
    }
}

// The notifications held during a gesture reach the layer 0.2 s after the
// release; starting the timer again delivers the pending ones at once.
TEST_F(AddPointTest, HeldNotificationsArriveAfterTheUnholdTimer)
{
    ASSERT_EQ(buildEq(3), "");
    CControlSurface* surface = editor();
    surface->holdLayerParams();
    // setValues() changes the bridge silently, so the notification has to be raised by hand. The
    // layer keeps its old gain of 1, which is (1 + 24) / 48 = 25 / 48, while the hold lasts.
    bridges.gain->setValues(0, {12, 12, 12});
    ASSERT_EQ(bridges.gain->notify(0, 0, 3), nullptr);
    EXPECT_DOUBLE_EQ(eq()->points[1].y, 25.0 / 48);
    ASSERT_EQ(surface->startUnholdTimer(), nullptr);
    ASSERT_NE(surface->unholdTimer, nullptr);
    EXPECT_DOUBLE_EQ(surface->unholdTimer->getAttrDouble(CString("interval"), 0), 0.2);
#ifndef _WIN32
    // The stand-in's clock is virtual: the delivery time is exact.
    advance(199);
    EXPECT_DOUBLE_EQ(eq()->points[1].y, 25.0 / 48);
#endif
    // The surface clears its timer pointer once the timer has done its work, which makes that the
    // sign to wait for. Gain 12 then shows as 36 / 48.
    ASSERT_TRUE(runTimersUntil([&] { return surface->unholdTimer == nullptr; }, 10));
    EXPECT_DOUBLE_EQ(eq()->points[1].y, 36.0 / 48);

    surface->holdLayerParams();
    bridges.gain->setValues(0, {0, 0, 0});
    ASSERT_EQ(bridges.gain->notify(0, 0, 3), nullptr);
    ASSERT_EQ(surface->startUnholdTimer(), nullptr);
    // A second gesture begins before the first one's timer has run. Starting the timer again must
    // not lose the waiting change, so gain 0 shows as 24 / 48 without any wait.
    surface->holdLayerParams();
    ASSERT_EQ(surface->startUnholdTimer(), nullptr);
    EXPECT_DOUBLE_EQ(eq()->points[1].y, 24.0 / 48);
    CWindowSystem::pumpMessages();
}

} // namespace
} // namespace zul::curve_test

namespace zul::curve_test {
namespace {

// One parameter with two components holds both coordinates of a point, so the number of points is
// the number of its elements and no count parameter is needed.
class SimpleXYAddTest : public CurveEditorTest {
protected:
    void SetUp() override
    {
        CurveEditorTest::SetUp();
        xy = addBridge("xy", {Range{0, 1}, Range{0, 1}});
        // The end points lie at x 0.1 and 0.9. On the 100 by 100 plot set below, a pixel is a
        // hundredth of the axis.
        xy->setElements(0, {{0.1, 0.2, 0, 0}, {0.5, 0.5, 0, 0}, {0.9, 0.8, 0, 0}});
        ASSERT_EQ(buildEditor({{"is-simple-xy-param-mode", "1"}},
                              {layer("curve", {{"is-editable", "1"}}, {param("ui-param-xy", "xy")})}),
                  "");
        editor()->plotRect = CRectD{0, 0, 100, 100};
    }
    CCurveTestBridge* xy = nullptr;
};

// New points of a curve go strictly between its end points, in x order.
TEST_F(SimpleXYAddTest, PointsAreInsertedBetweenTheEnds)
{
    // Pixel 10.05 is x 0.1005, only 0.0005 past the first point, and is refused as too close to
    // it. Pixel 95 is x 0.95, beyond the last point. Neither call reports an error or writes
    // anything.
    ASSERT_EQ(editor()->addPoint(0, 10.05, 50, false, -1), nullptr);
    EXPECT_EQ(editor()->lastAddedPoint, CSPointRef());
    ASSERT_EQ(editor()->addPoint(0, 95, 50, false, -1), nullptr);
    EXPECT_EQ(editor()->lastAddedPoint, CSPointRef());
    EXPECT_TRUE(xy->writes.empty());

    ASSERT_EQ(editor()->addPoint(0, 30, 40, false, -1), nullptr);
    // The new point is reported under index 3, the old count, while the parameter keeps x order:
    // the point is stored at index 1 and the one at 0.5 moves to index 2. Pixel 40 from the top
    // gives y 0.6.
    EXPECT_EQ(editor()->lastAddedPoint, (CSPointRef{0, 3}));
    ASSERT_EQ(xy->getElementCount(0), 4);
    EXPECT_DOUBLE_EQ(xy->plain(0, 1, 0), 0.3);
    EXPECT_DOUBLE_EQ(xy->plain(0, 1, 1), 0.6);
    EXPECT_DOUBLE_EQ(xy->plain(0, 2, 0), 0.5);
}

TEST_F(SimpleXYAddTest, CountsComeFromThePositionParameter)
{
    int32_t count = 0;
    int32_t maximum = 0;
    ASSERT_EQ(editor()->getPointCount(0, -1, count, maximum), nullptr);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(maximum, 999);
    // Outside this mode the count has to come from a count parameter, which this layer lacks, so
    // the same call now returns an error.
    editor()->isSimpleXYMode = false;
    EXPECT_EQ(messageOf(editor()->getPointCount(0, -1, count, maximum)), "UIParamCount not defined.");
}

class SweepWriteTest : public CurveEditorTest {};

// The sweep's point is written into every group that holds a temporary
// point, outside the undo step; a sweep removal of a band of another type
// leaves it.
TEST_F(SweepWriteTest, TheSweepPointSoundsInEveryGroup)
{
    EqBridges bridges = addEqBridges(3);
    // Group 2 has four bands against three in group 0, so the temporary point sits at index 3
    // there and at index 2 here. A write that reused one index for both groups would be caught.
    bridges.freq->setValues(2, {100, 200, 300, 400});
    bridges.count->setValues(2, {4});
    bridges.mode->setValues(0, {1, 1, 2});
    ASSERT_EQ(buildEditor({}, {eqLayer()}), "");
    CControlSurface* surface = editor();
    surface->sweep.point = CSPointRef{0, 2};
    surface->sweep.tempPoints.set(0, CSPointRef{0, 2});
    surface->sweep.tempPoints.set(2, CSPointRef{0, 3});
    surface->sweep.filterMode = 2;
    // On the gain range y 0.75 is -24 + 0.75 * 48 = 12, the value expected in group 2.
    surface->layerAt(0)->points[2].y = 0.75;
    surface->markPointForWrite(CSPointRef{0, 2});
    ASSERT_EQ(surface->flushPointWrites(), nullptr);
    // The other group gets its point as a single write first, then the flush writes the edited
    // group as a run of one element.
    EXPECT_EQ(bridges.gain->writes, (std::vector<std::string>{"2:3=12", "0:2+1"}));

    // Band 1 has type 1, not the sweep's filter mode 2, so the count stays at 3. Band 2 has the
    // matching type and is removed.
    ASSERT_EQ(surface->removePoint(CSPointRef{0, 1}, true, 0), nullptr);
    EXPECT_DOUBLE_EQ(bridges.count->plain(0, 0), 3);
    ASSERT_EQ(surface->removePoint(CSPointRef{0, 2}, true, 0), nullptr);
    EXPECT_DOUBLE_EQ(bridges.count->plain(0, 0), 2);
    EXPECT_TRUE(takeUndoTexts().empty());
}

} // namespace
} // namespace zul::curve_test
