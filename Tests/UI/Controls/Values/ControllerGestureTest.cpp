// Gesture scripts on the value controller: what reaches the bridge (writes,
// undo transactions, resets) and, natively, how the pointer is hidden and
// put back.
#include "ValueGestureSupport.h"

#include "Core/CStringList.h"
#include "Platform/CSystemPointer.h"
#include "UI/Controls/Values/CUIParamController.h"
#include "UI/Params/CValueList.h"

#include <cmath>

namespace zul::controls_test {

namespace {

using Lines = std::vector<std::string>;

struct GestureCase {
    const char* what;
    std::vector<double> values;
    Attrs controllerAttrs;
    const char* script;
    Lines journal;
};

class ControllerGestures : public ValueControlsTest {
protected:
    // A controller on the bridge "p" holding values (group 0).
    CUIParamController* make(const std::vector<double>& values, Attrs attrs = {})
    {
        bridge = addBridge("p", int(values.size()));
        if (!bridge)
            return nullptr;
        bridge->setValues(0, values);
        EXPECT_EQ(buildController("p", std::move(attrs)), "");
        CUIParamController* made = controller();
        if (bridge)
            bridge->take();
        takeWarps();
        return made;
    }
    CValueTestBridge* bridge = nullptr;
};

#ifndef _WIN32
const bool kNative = true;
#else
const bool kNative = false;
#endif

} // namespace

// Each gesture is one undo transaction, opened at its first write; the
// values follow the drag (0.05 per pixel up) about the mode's reference.
TEST_F(ControllerGestures, ScriptsGiveTheirWritesAndUndoEntries)
{
    const GestureCase cases[] = {
        {"mode 1: one entry for the whole drag",
         {0.5},
         {},
         "begin 1 0 1; move -2; move -2; end",
         {"begin m0 k-1 g", "0:0=0.6", "0:0=0.7", "commit"}},
        {"a press and a release write nothing", {0.5}, {}, "begin 1 0 1; end", {}},
        {"mode 1 drags only the gesture's elements",
         {0.5, 0.5},
         {},
         "begin 1 1 1; move 4; end",
         {"begin m0 k-1 g", "0:1=0.3", "commit"}},
        {"mode 0 spreads about the middle of the values",
         {0.2, 0.4, 0.6},
         {},
         "begin 0 -1 -1; move -4; end",
         {"begin m0 k-1 g", "0:0=0.16", "0:1=0.4", "0:2=0.64", "commit"}},
        {"mode 0 with is-axis-zero spreads about 0.5",
         {0.2, 0.4, 0.6},
         {{"is-axis-zero", "true"}},
         "begin 0 -1 -1; move -4; end",
         {"begin m0 k-1 g", "0:0=0.14", "0:1=0.38", "0:2=0.62", "commit"}},
        {"mode 2 ignores moves and sets every element",
         {0.2, 0.4},
         {},
         "begin 2 0 2; move -10; value 1.5; end",
         {"begin m0 k-1 g", "0:0=1", "0:1=1", "commit"}},
        {"a second press ends the first gesture",
         {0.5},
         {},
         "begin 1 0 1; move -2; begin 1 0 1; move -2; end",
         {"begin m0 k-1 g", "0:0=0.6", "commit", "begin m0 k-1 g", "0:0=0.7", "commit"}},
        {"limit at the ends: turning back lowers at once",
         {0.9},
         {},
         "begin 1 0 1; move -4 limit; move -4 limit; move 2 limit; move 2 limit; end",
         {"begin m0 k-1 g", "0:0=1", "0:0=1", "0:0=1", "0:0=0.9", "commit"}},
        {"without the limit the overshoot is worked off",
         {0.9},
         {},
         "begin 1 0 1; move -4; move -4; move 2; move 2; end",
         {"begin m0 k-1 g", "0:0=1", "0:0=1", "0:0=1", "0:0=1", "commit"}},
        {"a value just inside 1.0001 sets no limit",
         {0.95},
         {},
         "begin 1 0 1; move -1 limit; move 1 limit; end",
         {"begin m0 k-1 g", "0:0=1", "0:0=0.95", "commit"}},
        {"invert turns the direction",
         {0.5},
         {},
         "begin 1 0 1; move -2 invert; end",
         {"begin m0 k-1 g", "0:0=0.4", "commit"}},
        {"wheel: a mergeable entry keyed by the element",
         {0.5},
         {},
         "wheel 1 0 1",
         {"begin m1 k0 g", "0:0=0.7", "commit"}},
        {"wheel over two elements has no key",
         {0.5, 0.1},
         {},
         "wheel -1 0 2",
         {"begin m1 k-1 g", "0:0=0.3", "0:1=0", "commit"}},
        {"wheel is ignored once a drag has written",
         {0.5},
         {},
         "begin 1 0 1; move -2; wheel 1 0 1; end",
         {"begin m0 k-1 g", "0:0=0.6", "commit"}},
        {"wheel before the first move shifts the drag's start",
         {0.5},
         {},
         "begin 1 0 1; wheel 1 0 1; move -2; end",
         {"begin m1 k0 g", "0:0=0.7", "commit", "begin m0 k-1 g", "0:0=0.8", "commit"}},
        {"reset of all elements: one entry each",
         {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8},
         {},
         "reset -1 -1",
         {"reset 0:0", "reset 0:1", "reset 0:2", "reset 0:3", "reset 0:4", "reset 0:5", "reset 0:6", "reset 0:7"}},
        {"reset with use-first-element-reset",
         {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8},
         {{"use-first-element-reset", "true"}},
         "reset -1 -1",
         {"reset 0:0 first", "reset 0:1 first", "reset 0:2 first", "reset 0:3 first", "reset 0:4 first",
          "reset 0:5 first", "reset 0:6 first", "reset 0:7 first"}},
        {"scale -1 mirrors about the middle of the values",
         {0.2, 0.4, 0.6},
         {},
         "scale -1 -1 -1",
         {"begin m0 k-1 g", "0:0=0.6", "0:1=0.4", "0:2=0.2", "commit"}},
        {"scale -1 with is-axis-zero mirrors about 0.5",
         {0.2, 0.4, 0.6},
         {{"is-axis-zero", "true"}},
         "scale -1 -1 -1",
         {"begin m0 k-1 g", "0:0=0.8", "0:1=0.6", "0:2=0.4", "commit"}},
        {"scale 0 sets every value to the pivot",
         {0.2, 0.4, 0.6},
         {},
         "scale 0 1 2",
         {"begin m0 k-1 g", "0:1=0.4", "0:2=0.4", "commit"}},
        {"scale nests inside a running gesture",
         {0.2, 0.6},
         {},
         "begin 1 0 1; move -2; scale -1 -1 -1; end",
         {"begin m0 k-1 g", "0:0=0.3", "0:0=0.6", "0:1=0.3", "commit"}},
        {"an element count of 0 writes nothing", {}, {}, "begin 1 -1 -1; move -2; end", {}},
    };
    for (const GestureCase& c : cases) {
        SCOPED_TRACE(c.what);
        CUIParamController* made = make(c.values, c.controllerAttrs);
        ASSERT_NE(made, nullptr);
        run(*made, c.script);
        EXPECT_EQ(bridge->take(), c.journal);
        TearDown();
        SetUp();
    }
}

// The gesture hides the pointer at its first move and puts it back at the
// end; a pointer more than 40 pixels away is put back at once, and the
// drag goes on from there.
TEST_F(ControllerGestures, ADragHidesThePointerAndWarpsPast40Pixels)
{
    CUIParamController* made = make({0.5});
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(globalSettings->setAttrString(CString("drag-precision"), CString("1"), true), nullptr);
    run(*made, "begin 1 0 1; move -30; move -10");
    EXPECT_EQ(takeWarps(), kNative ? Lines{"ShowCursor 0"} : Lines{});
    run(*made, "move -5");
    EXPECT_EQ(takeWarps(), kNative ? Lines{"SetCursorPos 100,100"} : Lines{});
    double x = 0, y = 0;
    pointer(x, y);
    EXPECT_EQ(y, 100);
    run(*made, "move -5; end");
    EXPECT_EQ(bridge->take(), (Lines{"begin m0 k-1 g", "0:0=0.53", "0:0=0.54", "0:0=0.545", "0:0=0.55", "commit"}));
    EXPECT_EQ(takeWarps(), kNative ? (Lines{"SetCursorPos 100,100", "ShowCursor 1"}) : Lines{});
}

// The system pointer itself (the real one under Windows): hidden from the
// first move, put back at the start point past 40 pixels, shown and
// returned at the end. The display counter is read by a step up and back.
TEST_F(ControllerGestures, TheSystemPointerIsHiddenWarpedAndShown)
{
    const auto counter = [] {
        const int32_t up = CSystemPointer::show(true);
        CSystemPointer::show(false);
        return up - 1;
    };
    CUIParamController* made = make({0.5});
    ASSERT_NE(made, nullptr);
    const int32_t shown = counter();
    ASSERT_TRUE(CSystemPointer::setPosition(100, 100));
    run(*made, "begin 1 0 1; move -20");
    EXPECT_EQ(counter(), shown - 1) << "hidden";
    ASSERT_TRUE(CSystemPointer::setPosition(100, 55));
    run(*made, "move -25");
    int32_t x = 0, y = 0;
    ASSERT_TRUE(CSystemPointer::position(x, y));
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 100) << "put back past 40 pixels";
    ASSERT_TRUE(CSystemPointer::setPosition(100, 90));
    run(*made, "move -10; end");
    ASSERT_TRUE(CSystemPointer::position(x, y));
    EXPECT_EQ(y, 100) << "returned at the end";
    EXPECT_EQ(counter(), shown) << "shown again";
    EXPECT_EQ(bridge->take(), (Lines{"begin m0 k-1 g", "0:0=1", "0:0=1", "0:0=1", "commit"}));
}

// Mode 2 leaves the pointer alone; tablet mode never moves it.
TEST_F(ControllerGestures, AbsoluteAndTabletGesturesLeaveThePointer)
{
    CUIParamController* made = make({0.5});
    ASSERT_NE(made, nullptr);
    run(*made, "begin 2 0 1; value 0.25; end");
    EXPECT_EQ(takeWarps(), Lines{});
    ASSERT_EQ(globalSettings->setAttrString(CString("tablet-mode"), CString("true"), true), nullptr);
    run(*made, "begin 1 0 1; move -50; move -5; end");
    EXPECT_EQ(takeWarps(), kNative ? (Lines{"ShowCursor 0", "ShowCursor 1"}) : Lines{});
}

// Without "ui.global-settings" the drag and wheel use the factors of the
// settings' defaults, and the pointer is hidden but never moved.
TEST_F(ControllerGestures, MissingGlobalSettingsGiveTheNeutralFactors)
{
    globalSettings->removeFromParent();
    globalSettings = nullptr;
    CUIParamController* made = make({0.5});
    ASSERT_NE(made, nullptr);
    run(*made, "begin 1 0 1; move -2; end; wheel 1 0 1 shift");
    EXPECT_EQ(bridge->take(), (Lines{"begin m0 k-1 g", "0:0=0.6", "commit", "begin m1 k0 g", "0:0=0.8", "commit"}));
}

// A discrete parameter takes whole plain values from a drag, one choice per
// 16 pixels whatever its range (-5..5 and 0..1 here), and a wheel notch moves
// one plain unit whatever the range's start (-5..5: the normalized form of +1
// alone would jump to the top). A drag past the last choice pins there, so
// that turning back takes a choice's distance, not the overshoot.
TEST_F(ControllerGestures, DiscreteParametersStepAChoicePerShortDragAndOneUnitPerNotch)
{
    struct Case {
        const char* what;
        double low, high, start;
        const char* script;
        Lines journal;
    } const cases[] = {
        {"eleven choices",
         -5,
         5,
         0.5,
         "begin 1 0 1; move -7; move -2; move -16; move 30; end; wheel 1 0 1; wheel -0.005 0 1",
         {"begin m0 k-1 g", "0:0=0.5", "0:0=0.6", "0:0=0.7", "0:0=0.5", "commit", "begin m1 k0 g", "0:0=0.6", "commit",
          "begin m1 k0 g", "0:0=0.5", "commit"}},
        {"two choices", 0, 1, 0, "begin 1 0 1; move -9; move 17; end", {"begin m0 k-1 g", "0:0=1", "0:0=0", "commit"}},
        {"pinned past the last choice",
         0,
         1,
         1,
         "begin 1 0 1; move -8 limit; move -8 limit; move 1 limit; move 16 limit; end",
         {"begin m0 k-1 g", "0:0=1", "0:0=1", "0:0=1", "0:0=0", "commit"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CUIParamController* made = make({c.start});
        ASSERT_NE(made, nullptr);
        bridge->setRanges({{c.low, c.high}});
        bridge->discrete = true;
        run(*made, c.script);
        EXPECT_EQ(bridge->take(), c.journal);
        TearDown();
        SetUp();
    }
}

// With two components per element only component 1 moves.
TEST_F(ControllerGestures, TwoComponentParametersEditTheSecond)
{
    CUIParamController* made = make({0.5});
    ASSERT_NE(made, nullptr);
    bridge->setRanges({{0.0, 1.0}, {0.0, 1.0}});
    bridge->setElements(0, {{0.3, 0.5, 0.0, 0.0}});
    made->uiParam = nullptr;
    run(*made, "begin 1 0 1; move -2; end");
    EXPECT_EQ(bridge->take(), (Lines{"begin m0 k-1 g", "0:0=0.3/0.6", "commit"}));
}

// Multichange over the groups 1 and 3 (0 and 2 here): the same delta in
// group 2, clamped on its own; the transaction names both groups. An item
// whose group is not a number takes no part.
TEST_F(ControllerGestures, MultichangeMovesTheActiveGroupsByTheSameDelta)
{
    bridge = addBridge("p", 1);
    ASSERT_NE(bridge, nullptr);
    bridge->setValues(2, {0.9});
    ASSERT_EQ(buildController("p", {{"active-audio-groups", "ui.root.groups"}}), "");
    ASSERT_EQ(buildUnder("ui.root", node("ui:value-list-manual", "groups", {})), "");
    auto* groups = dynamic_cast<CValueList*>(m_root->findObject(CString("ui.root.groups")));
    ASSERT_NE(groups, nullptr);
    CStringList items;
    for (const char* item : {"Main;1", "Side;3", "Odd;x"})
        items.add(CString(item));
    ASSERT_EQ(groups->setItems(items), nullptr);
    CUIParamController* made = controller();
    ASSERT_NE(made, nullptr);
    made->setMultichange(true);
    bridge->take();
    run(*made, "wheel 1 0 1; begin 1 0 1; move 2; end");
    EXPECT_EQ(bridge->take(), (Lines{"begin m1 k0 g0,2", "0:0=0.7", "2:0=1", "commit", "begin m0 k-1 g0,2", "0:0=0.6",
                                     "2:0=0.9", "commit"}));
    made->setMultichange(false);
    run(*made, "wheel 1 0 1");
    EXPECT_EQ(bridge->take(), (Lines{"begin m1 k0 g", "0:0=0.8", "commit"}));
}

// A follower on its master's bridge writes into the master's change, and
// leaves the pointer to the master.
TEST_F(ControllerGestures, AFollowerRecordsNothingOfItsOwn)
{
    bridge = addBridge("p", 2);
    ASSERT_NE(bridge, nullptr);
    ASSERT_EQ(buildRoot({node("test:value-holder", "a", {},
                              {paramNode("ui-param", "p"),
                               node("ui:ui-param-controller", "ui-param-controller", {{"ui-param", "^ui-param"}})}),
                         node("test:value-holder", "b", {},
                              {paramNode("ui-param", "p", {{"element", "1"}}),
                               node("ui:ui-param-controller", "ui-param-controller", {{"ui-param", "^ui-param"}})})}),
              "");
    CUIParamController* lead = controller("a");
    CUIParamController* follower = controller("b");
    ASSERT_TRUE(lead && follower);
    bridge->take();
    takeWarps();
    lead->beginGesture(1, 0, 1, nullptr);
    follower->beginGesture(1, 0, 1, lead);
    setPointer(100, 96);
    lead->dragMove(false, false, false);
    follower->dragMove(false, false, false);
    follower->endGesture();
    lead->endGesture();
    EXPECT_EQ(bridge->take(), (Lines{"begin m0 k-1 g", "0:0=0.7", "0:1=0.7", "commit"}));
    // Only the leader hides the pointer and puts it back.
    EXPECT_EQ(takeWarps(), kNative ? (Lines{"SetCursorPos 100,100", "ShowCursor 0", "ShowCursor 1"}) : Lines{});
}

// With an update timer the gesture's values wait for its tick; a release
// writes the last value of each element in ascending order.
TEST_F(ControllerGestures, UpdateTimerHoldsTheWritesUntilItsTick)
{
    CUIParamController* made = make({0.5, 0.5, 0.5}, {{"update-fps", "10"}});
    ASSERT_NE(made, nullptr);
    ASSERT_NE(made->updateTimer, nullptr);
    run(*made, "begin 1 0 3; move -2; move -2");
    EXPECT_EQ(bridge->take(), Lines{});
    run(*made, "end");
    EXPECT_EQ(bridge->take(), (Lines{"begin m0 k-1 g", "0:0=0.7", "0:1=0.7", "0:2=0.7", "commit"}));
    run(*made, "begin 1 1 2; move 2; tick; move 2");
    EXPECT_EQ(bridge->take(), (Lines{"begin m0 k-1 g", "0:1=0.6", "0:2=0.6"}));
    run(*made, "wheel 1 0 1; end");
    EXPECT_EQ(bridge->take(), (Lines{"0:1=0.5", "0:2=0.5", "commit"}));
}

#ifndef _WIN32
// The real timer: nothing before its first tick on the virtual clock;
// "update-fps" 0 releases it.
TEST_F(ControllerGestures, TheTimerTicksOnTheClockAndZeroFreesIt)
{
    CUIParamController* made = make({0.5}, {{"update-fps", "10"}});
    ASSERT_NE(made, nullptr);
    run(*made, "begin 1 0 1; move -2");
    advance(50);
    EXPECT_EQ(bridge->take(), Lines{});
    advance(60);
    EXPECT_EQ(bridge->take(), (Lines{"begin m0 k-1 g", "0:0=0.6"}));
    run(*made, "end");
    EXPECT_EQ(bridge->take(), Lines{"commit"});
    ASSERT_EQ(made->setAttrString(CString("update-fps"), CString("0"), true), nullptr);
    EXPECT_EQ(made->updateTimer, nullptr);
    run(*made, "begin 1 0 1; move -2; end");
    EXPECT_EQ(bridge->take(), (Lines{"begin m0 k-1 g", "0:0=0.7", "commit"}));
}
#endif

// The view commands' messages drive the same operations.
TEST_F(ControllerGestures, ScaleMessagesDriveTheController)
{
    CUIParamController* made = make({0.2, 0.6}, {{"is-axis-zero", "true"}});
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->runEvent(CString("start-scale")), nullptr);
    setPointer(100, 98);
    CAttrMap shift;
    shift.findOrInsert("is-shift")->setBool(false);
    ASSERT_EQ(made->runEvent(CString("advance-scale"), shift), nullptr);
    ASSERT_EQ(made->runEvent(CString("finish-scale")), nullptr);
    CAttrMap invert;
    invert.findOrInsert("scale")->setFromChars("-1.0");
    ASSERT_EQ(made->runEvent(CString("scale"), invert), nullptr);
    EXPECT_EQ(bridge->take(), (Lines{"begin m0 k-1 g", "0:0=0.17", "0:1=0.61", "commit", "begin m0 k-1 g", "0:0=0.83",
                                     "0:1=0.39", "commit"}));
}

// A scale factor that is not a number changes nothing.
TEST_F(ControllerGestures, ANaNScaleChangesNothing)
{
    CUIParamController* made = make({0.2, 0.6}, {{"is-axis-zero", "true"}});
    ASSERT_NE(made, nullptr);
    CAttrMap scale;
    scale.findOrInsert("scale")->setDouble(std::nan(""));
    ASSERT_EQ(made->runEvent(CString("scale"), scale), nullptr);
    EXPECT_EQ(bridge->take(), Lines{});
}

// A path that never resolves is logged once, not on every move.
TEST_F(ControllerGestures, AnUnresolvedPathIsLoggedOnce)
{
    ASSERT_EQ(buildRoot({node("ui:view", "holder", {},
                              {node("ui:ui-param-controller", "ui-param-controller", {{"ui-param", "^nowhere"}})})}),
              "");
    CUIParamController* made = controller();
    ASSERT_NE(made, nullptr);
    m_log.clear();
    run(*made, "begin 1 0 1; move -2; move -2; wheel 1 0 1; end");
    int reported = 0;
    for (const std::string& line : m_log)
        reported += line.find("refers to a non-existent object '^nowhere'") != std::string::npos;
    EXPECT_EQ(reported, 1);
}

} // namespace zul::controls_test
