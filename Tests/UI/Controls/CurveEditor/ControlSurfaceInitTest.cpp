// The editor's initialisation: the attributes it reads, the readout
// attributes, clips, colour slots and the auto-scroll timer it makes, and
// the order of the description's queued handlers against init.

#include "UI/Controls/CurveEditor/CurveEditorTestSupport.h"

#include "Core/CTimer.h"
#include "UI/Views/CColorSlotTable.h"

namespace zul::curve_test {
namespace {

// The fixture builds no editor of its own, because the attributes under test have to be there when
// the editor is built.
class ControlSurfaceInitTest : public CurveEditorTest {};

TEST_F(ControlSurfaceInitTest, AutoBandTypesAreReadInTriples)
{
    struct Case {
        const char* text;
        std::vector<std::array<int, 3>> ranges; // {type, from, to}
    };
    // The text gives from, to, type, and the cases cover how it is parsed. A number left over
    // after a full triple is dropped, and two numbers alone make no range. Text that is no number
    // counts as 0. Hexadecimal is accepted in three spellings, so 0x14, #C8 and $3 are 20, 200 and
    // 3. Empty fields are skipped, not read as 0.
    const Case cases[] = {
        {"20,200,3,5000", {{3, 20, 200}}},
        {"20, 200 ,x", {{0, 20, 200}}},
        {"0x14,#C8,$3", {{3, 20, 200}}},
        {"0,100,3,101,20000,1", {{3, 0, 100}, {1, 101, 20000}}},
        {"20,,200,,3", {{3, 20, 200}}},
        {"20,200", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(buildEditor({{"add-band-auto-types", c.text}}), "") << c.text;
        std::vector<std::array<int, 3>> read;
        for (const CSAutoBandType* range : editor()->autoBandTypes)
            read.push_back({range->type, range->from, range->to});
        EXPECT_EQ(read, c.ranges) << c.text;
        // The next case builds the same names again, so the old tree has to go first.
        view("ui.root")->destroyTree();
    }
}

TEST_F(ControlSurfaceInitTest, RulerPathsAreSplitAtRunsOfSpaces)
{
    // Four paths are given and two survive: "plain" exists but is an ordinary view, and
    // "ui.missing" does not exist. Both are passed over without failing the build. The leading ^
    // resolves to the editor's parent, here ui.root.
    ASSERT_EQ(buildEditor({{"ruler", "  ^.x    ^.plain   ui.missing  ui.root.y  "}}, {},
                          {node("ui:ruler", "x", {}), node("ui:ruler", "y", {}), node("ui:view", "plain", {})}),
              "");
    const CArray<CView*>& rulers = editor()->rulers;
    ASSERT_EQ(rulers.count(), 2);
    EXPECT_EQ(textOf(rulers[0]->fullName()), "ui.root.x");
    EXPECT_EQ(textOf(rulers[1]->fullName()), "ui.root.y");
}

TEST_F(ControlSurfaceInitTest, ClipsColourSlotsAndTimerAreMade)
{
    ASSERT_EQ(buildEditor({}), "");
    CControlSurface* surface = editor();
    // The view's own two clips come first.
    EXPECT_EQ(surface->selectionRectClip, 2);
    EXPECT_EQ(surface->crosshairClipH, 3);
    EXPECT_EQ(surface->crosshairClipV, 4);
    EXPECT_EQ(surface->currentLinesClip, 5);
    EXPECT_EQ(surface->clips.count(), 6);

    ASSERT_NE(surface->colorSlotTable, nullptr);
    const char* names[] = {"/CSSelectBG",        "/CSSelectLine",  "/CSSegment",
                           "/CSSegmentUnderlay", "/CrosshairLine", "/GraphCurrentLines"};
    // The table may hold further slots, but the first six must come in this order, because slots
    // are addressed by index.
    ASSERT_GE(surface->colorSlotTable->slotNames.count(), 6);
    for (int slot = 0; slot < 6; ++slot)
        EXPECT_EQ(textOf(*surface->colorSlotTable->slotNames[slot]), names[slot]) << slot;

    auto* timer = dynamic_cast<CTimer*>(surface->autoScrollTimer);
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(textOf(timer->fullName()), "ui.root.curve.auto-scroll-timer");
    EXPECT_DOUBLE_EQ(timer->period(), 1.0 / 60);
    // Idle until a press or a pending scroll gives its steps work.
    EXPECT_FALSE(timer->isRunning());
    // The plot starts tiny but not zero, so dividing by its width or height stays defined until a
    // real rectangle is set.
    EXPECT_DOUBLE_EQ(surface->plotRect.width, 0.001);
    EXPECT_DOUBLE_EQ(surface->plotRect.height, 0.001);
}

TEST_F(ControlSurfaceInitTest, ReadoutAttributesStartAtTheirDefaults)
{
    ASSERT_EQ(buildEditor({}), "");
    CControlSurface* surface = editor();
    // The second argument is what a missing attribute would return. Using 99, which is no default
    // here, proves that init really set the attribute.
    EXPECT_EQ(surface->getAttrInt(CString("curpos-band-sel"), 99), -1);
    EXPECT_EQ(textOf(surface->getAttrStringCopy(CString("curpos-alignment"))), "bottom");
    EXPECT_EQ(textOf(surface->getAttrStringCopy(CString("curpos-active-color"))), "Default");
    for (const char* name : {"curpos-hide-labels", "curpos-hide-spectrum", "curpos-hide-values"})
        EXPECT_EQ(surface->getAttrInt(CString(name), 99), 1) << name;
}

// init clears the crosshair flag; the description's handler was queued by
// the attribute pass and runs afterwards, when the children are built.
TEST_F(ControlSurfaceInitTest, QueuedHandlersRunAfterInit)
{
    // Flags are accepted both as "true" and as "1".
    ASSERT_EQ(buildEditor({{"is-crosshair-shown", "true"}, {"is-slider-mode", "1"}, {"ui-style-shadow-hidden", "0"}},
                          {layer("eq", {{"is-editable", "1"}, {"is-sorted", "1"}, {"is-hidden", "1"}})}),
              "");
    CControlSurface* surface = editor();
    // Had the handler run before init, the flag would have been cleared again and would be false
    // here.
    EXPECT_TRUE(surface->isCrosshairShown);
    EXPECT_TRUE(surface->isSliderMode);
    EXPECT_FALSE(surface->isShadowHidden);
    // The layer's handlers ran once its record existed.
    ASSERT_EQ(surface->layers.count(), 1);
    EXPECT_EQ(surface->layers[0]->isEditable, 1);
    EXPECT_EQ(surface->layers[0]->isSorted, 1);
    // The attribute says hidden while the record stores visible, so the value is turned round:
    // is-hidden 1 becomes isVisible 0.
    EXPECT_EQ(surface->layers[0]->isVisible, 0);
}

TEST_F(ControlSurfaceInitTest, FlagsAndNumbersAreRead)
{
    ASSERT_EQ(buildEditor({{"control-points-alpha", "0.75"},
                           {"is-dblclick-add-point", "1"},
                           {"is-simple-xy-param-mode", "true"},
                           {"max-point-number-shown", "9"},
                           {"max-point-number-shown-groups", "2"},
                           {"is-show-hairlines", "1"}}),
              "");
    CControlSurface* surface = editor();
    EXPECT_DOUBLE_EQ(surface->controlPointsAlpha, 0.75);
    EXPECT_TRUE(surface->isDblClickAddPoint);
    EXPECT_TRUE(surface->isSimpleXYMode);
    // This flag was not among the attributes, so it shows that reading its neighbours does not
    // switch it on.
    EXPECT_FALSE(surface->isExportX);
    EXPECT_EQ(surface->maxPointNumbers, 9);
    EXPECT_EQ(surface->maxPointNumbersGroups, 2);
    EXPECT_TRUE(surface->isShowHairlines);
    // A freshly built editor still owes its first drawing of the points.
    EXPECT_TRUE(surface->isPointsRedrawPending);
}

TEST_F(ControlSurfaceInitTest, WithoutTimerTagInitFailsAtItsLastStep)
{
    // All other default attributes stay in place, so the missing timer template is the only reason
    // for the failure.
    Attrs attrs = defaultsWithout("timer-tag");
    attrs.push_back({"scroller-base-view-x", "ui.root.scroller"});
    ASSERT_EQ(
        build(views_test::rootNode({}, {node("ui:view", "scroller", {}), node("ui:control-surface", "curve", attrs)})),
        "Run-time template '' does not exist.");
    ASSERT_NE(editor(), nullptr);
    // The scroller view was found although init failed, which shows that the timer is made after
    // the views are resolved. The editor itself can still be reached by its name.
    EXPECT_EQ(editor()->scrollerBaseViewX, view("ui.root.scroller"));
    EXPECT_EQ(editor()->autoScrollTimer, nullptr);
}

TEST_F(ControlSurfaceInitTest, ScrollerBaseViewsMustBeViews)
{
    // An object that exists but is no view. It separates the error for a wrong type from the one
    // for a missing name.
    ASSERT_EQ(build(node("core:object", "thing", {})), "");
    EXPECT_EQ(buildEditor({{"scroller-base-view-y", "ui.nothing"}}),
              "Name attribute 'scroller-base-view-y' refers to a non-existent object 'ui.nothing' ('ui.nothing')");
    // A failed build leaves its tree behind, so it is removed before the same names are built
    // again.
    view("ui.root")->destroyTree();
    EXPECT_EQ(buildEditor({{"scroller-base-view-y-alt", "ui.thing"}}),
              "Name attribute 'scroller-base-view-y-alt' refers to object 'ui.thing' ('ui.thing') of incompatible "
              "type.");
}

// Without a sweep filter mode of -1 the temporary points need their list of
// groups.
TEST_F(ControlSurfaceInitTest, SweepNeedsItsGroupsList)
{
    EXPECT_EQ(build(views_test::rootNode(
                  {}, {node("ui:control-surface", "curve", defaultsWithout("temp-point-filter-mode"))})),
              "Object name attribute 'temp-point-audio-groups' cannot be empty.");
    view("ui.root")->destroyTree();
    // The groups list is built first because the editor looks it up by name during its own build.
    ASSERT_EQ(build(node("ui:value-list-manual", "groups", {})), "");
    ASSERT_EQ(buildEditor({{"temp-point-filter-mode", "3"},
                           {"temp-point-audio-groups", "ui.groups"},
                           {"temp-point-layer-name", "second"}},
                          {layer("first", {}), layer("second", {})}),
              "");
    EXPECT_EQ(editor()->sweep.filterMode, 3);
    // The layer is given by name and kept as an index: "second" is the layer at index 1.
    EXPECT_EQ(editor()->sweep.layer, 1);
    EXPECT_NE(editor()->sweep.groupsList, nullptr);
}

TEST_F(ControlSurfaceInitTest, UpdateFpsMakesRetunesAndDropsTheUpdateTimer)
{
    ASSERT_EQ(buildEditor({{"update-fps", "30"}}), "");
    CControlSurface* surface = editor();
    auto* timer = dynamic_cast<CTimer*>(surface->updateTimer);
    ASSERT_NE(timer, nullptr);
    EXPECT_DOUBLE_EQ(timer->period(), 1.0 / 30);
    ASSERT_EQ(surface->setAttrInt(CString("update-fps"), 10, true), nullptr);
    // A new rate changes the period of the existing timer, so the pointer stays the same: 10 per
    // second gives 0.1 s. A rate of 0 removes the timer altogether.
    EXPECT_EQ(surface->updateTimer, timer);
    EXPECT_DOUBLE_EQ(timer->period(), 0.1);
    ASSERT_EQ(surface->setAttrInt(CString("update-fps"), 0, true), nullptr);
    EXPECT_EQ(surface->updateTimer, nullptr);
}

// The fixture's pointer services, which the drag code relies on: the record
// a view reads and the log of the pointer's warps.
TEST_F(ControlSurfaceInitTest, PointerRecordAndWarpLogServeTheEditor)
{
    ASSERT_EQ(buildEditor({}), "");
    // The pointer state is set through the fixture and read back twice, from the shared data and
    // through the view, to show that both see one record.
    setPointer(120, 80);
    setCtrl(true);
    EXPECT_TRUE(m_sharedData->pointer().isCtrl);
    CWindowSharedData::PointerRecord* record = editor()->getWindowPointerRecord();
    ASSERT_NE(record, nullptr);
    EXPECT_DOUBLE_EQ(record->x, 120);
    editor()->setCursorPos(30, 40, false);
    editor()->setCursorVisible(false);
    editor()->setCursorVisible(true);
#ifndef _WIN32
    EXPECT_EQ(takeWarps(), (std::vector<std::string>{"SetCursorPos 30,40", "ShowCursor 0", "ShowCursor 1"}));
#endif
    EXPECT_TRUE(takeWarps().empty());
}

} // namespace
} // namespace zul::curve_test
