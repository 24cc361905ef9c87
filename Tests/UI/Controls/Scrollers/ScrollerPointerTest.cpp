// The pointer input is read back from the stand-in pointer of the native
// build; under Windows the real pointer would move with it.
#ifndef _WIN32
#include "ScrollersTestSupport.h"

#include "Core/CAttrMap.h"
#include "Platform/CSystemPointer.h"
#include "Platform/Posix/CStandInPointer.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Views/CWindowSharedData.h"

namespace zul::scrollers_test {

namespace {

class ScrollerPointer : public ScrollerTest {
protected:
    // A 400-pixel bar whose window is (0.25, 0.5), handles included when
    // resizeable.
    CScrollerBar* barAtQuarter(Attrs more = {})
    {
        CScrollerBar* made = buildBar(400, std::move(more));
        if (!made)
            return nullptr;
        EXPECT_EQ(made->setRatio(0.5, -1, true), nullptr);
        EXPECT_EQ(send(*made, "scroll", {{"offset", 0.25}}), nullptr);
        return made;
    }
    // A mouse message at the bar-relative point, the pointer there as the
    // window's routing leaves it for drags.
    CError* at(CScrollerBar& bar, const char* name, double x, double y = 10, Attrs flags = {})
    {
        CWindowSharedData::PointerRecord& record = m_sharedData->pointer();
        record.x = record.dragX = bar.area->total().x + x;
        record.y = record.dragY = bar.area->total().y + y;
        CAttrMap attrs;
        attrs.findOrInsert("x")->setDouble(x);
        attrs.findOrInsert("y")->setDouble(y);
        for (const auto& [flag, value] : flags)
            attrs.findOrInsert(flag.c_str())->setInt(std::stoi(value));
        return bar.runEvent(CString(name), attrs);
    }
    static int32_t displayCount() { return CStandInPointer::instance().displayCount; }
    static void pointer(int32_t& x, int32_t& y) { CSystemPointer::position(x, y); }
};

} // namespace

// A press before the thumb pages back a page at once; the release ends it.
TEST_F(ScrollerPointer, ATrackPressPagesUntilTheRelease)
{
    CScrollerBar* bar = barAtQuarter();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(send(*bar, "scroll", {{"offset", 0.5}}), nullptr);
    ASSERT_EQ(at(*bar, "mouse-press", 20), nullptr);
    EXPECT_DOUBLE_EQ(bar->offset, 0);
    EXPECT_EQ(bar->pressedPart, CScrollerBar::kNoPart);
    ASSERT_EQ(at(*bar, "mouse-release", 20), nullptr);
    ASSERT_EQ(at(*bar, "mouse-press", 390), nullptr);
    EXPECT_DOUBLE_EQ(bar->offset, 0.5);
    ASSERT_EQ(at(*bar, "mouse-release", 390), nullptr);
    for (int i = 0; i < 6; ++i)
        tick(*bar);
    EXPECT_DOUBLE_EQ(bar->offset, 0.5) << "the release stopped paging";
    ASSERT_EQ(at(*bar, "mouse-press-r", 20), nullptr);
    EXPECT_DOUBLE_EQ(bar->offset, 0.5) << "a right press never pages";
}

// A plain thumb drag keeps the pointer; beyond either end it stops.
TEST_F(ScrollerPointer, AThumbDragStopsAtTheEnds)
{
    CScrollerBar* bar = barAtQuarter();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(at(*bar, "mouse-press", 200), nullptr);
    EXPECT_EQ(bar->pressedPart, CScrollerBar::kThumbPart);
    EXPECT_FALSE(bar->pointerHidden);
    ASSERT_EQ(at(*bar, "mouse-move", 240), nullptr);
    EXPECT_DOUBLE_EQ(bar->offset, 0.35);
    ASSERT_EQ(at(*bar, "mouse-move", 900), nullptr);
    EXPECT_DOUBLE_EQ(bar->offset, 0.5);
    ASSERT_EQ(at(*bar, "mouse-move", -900), nullptr);
    EXPECT_DOUBLE_EQ(bar->offset, 0);
    EXPECT_EQ(displayCount(), 0);
    ASSERT_EQ(at(*bar, "mouse-release", -900), nullptr);
}

// A handle drag hides the pointer; the release puts it at the centre of
// the handle and shows it again.
TEST_F(ScrollerPointer, TheReleaseShowsTheHiddenPointerAtThePartsCentre)
{
    CScrollerBar* bar = barAtQuarter({{"is-resizeable", "1"}});
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(at(*bar, "mouse-press", 297), nullptr);
    EXPECT_EQ(bar->pressedPart, CScrollerBar::kEndHandlePart);
    EXPECT_TRUE(bar->pointerHidden);
    ASSERT_EQ(at(*bar, "mouse-move", 337), nullptr);
    EXPECT_EQ(displayCount(), -1);
    EXPECT_NEAR(bar->ratio, 0.6, 1e-9);
    EXPECT_NEAR(bar->offset, 0.25, 1e-9);
    ASSERT_EQ(at(*bar, "mouse-move", 900), nullptr);
    EXPECT_NEAR(bar->ratio, 0.75, 1e-6) << "the end handle stops at the content's end";
    ASSERT_EQ(at(*bar, "mouse-release", 900), nullptr);
    EXPECT_EQ(displayCount(), 0);
    int32_t x = 0, y = 0;
    pointer(x, y);
    const CRectD& total = bar->area->total();
    EXPECT_EQ(x, int32_t(total.x + 397));
    EXPECT_EQ(y, int32_t(total.y + 10));
}

// The window loses the capture mid-drag: no release comes, the drag ends
// and the pointer shows again.
TEST_F(ScrollerPointer, ALostCaptureEndsTheDragAndShowsThePointer)
{
    CScrollerBar* bar = barAtQuarter({{"is-resizeable", "1"}});
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(at(*bar, "mouse-press", 103), nullptr);
    EXPECT_EQ(bar->pressedPart, CScrollerBar::kStartHandlePart);
    ASSERT_EQ(at(*bar, "mouse-move", 63), nullptr);
    EXPECT_EQ(displayCount(), -1);
    EXPECT_NEAR(bar->offset, 0.15, 1e-9);
    EXPECT_NEAR(bar->ratio, 0.6, 1e-9) << "the window's end stays";
    ASSERT_EQ(bar->runEvent(CString("mouse-cancel")), nullptr);
    EXPECT_EQ(displayCount(), 0);
    EXPECT_EQ(bar->pressedPart, CScrollerBar::kNoPart);
    ASSERT_EQ(at(*bar, "mouse-move", 10), nullptr);
    EXPECT_NEAR(bar->offset, 0.15, 1e-9) << "later moves drag nothing";
}

// A right drag of a resizeable bar's thumb zooms: moving right zooms out.
TEST_F(ScrollerPointer, ARightButtonThumbDragZooms)
{
    CScrollerBar* bar = barAtQuarter({{"is-resizeable", "1"}});
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(at(*bar, "mouse-press-r", 200), nullptr);
    EXPECT_TRUE(bar->pointerHidden);
    ASSERT_EQ(at(*bar, "mouse-move", 240, 10, {{"button", "82"}}), nullptr);
    EXPECT_NEAR(bar->ratio, 0.6, 1e-9);
    EXPECT_NEAR(bar->offset, 0.2, 1e-9);
    ASSERT_EQ(at(*bar, "mouse-release-r", 240), nullptr);
    EXPECT_EQ(displayCount(), 0);
}

// The wheel scrolls a plain bar and zooms a resizeable one; not while a
// part is dragged.
TEST_F(ScrollerPointer, TheWheelScrollsAPlainBarButNotDuringADrag)
{
    CScrollerBar* bar = barAtQuarter();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(at(*bar, "mouse-wheel", 10, 10, {{"delta", "1"}}), nullptr);
    EXPECT_NEAR(bar->offset, 0.15, 1e-9);
    ASSERT_EQ(at(*bar, "mouse-press", 200), nullptr);
    ASSERT_EQ(at(*bar, "mouse-wheel", 200, 10, {{"delta", "1"}}), nullptr);
    EXPECT_NEAR(bar->offset, 0.15, 1e-9);
    ASSERT_EQ(at(*bar, "mouse-release", 200), nullptr);
}

TEST_F(ScrollerPointer, TheWheelZoomsAResizeableBar)
{
    CScrollerBar* zoom = barAtQuarter({{"is-resizeable", "1"}});
    ASSERT_NE(zoom, nullptr);
    ASSERT_EQ(at(*zoom, "mouse-wheel", 10, 10, {{"delta", "1"}}), nullptr);
    EXPECT_NEAR(zoom->ratio, 0.6, 1e-9);
    EXPECT_NEAR(zoom->offset, 0.2, 1e-9);
}

// A double click switches the snapshot; marked as a pan it is a pan press.
TEST_F(ScrollerPointer, ADoubleClickSwitchesTheSnapshot)
{
    CScrollerBar* bar = barAtQuarter({{"is-resizeable", "1"}, {"is-snapshots-enabled", "1"}});
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(at(*bar, "mouse-press", 200, 10, {{"is-double-click", "1"}}), nullptr);
    EXPECT_NEAR(bar->ratio, 1, 1e-9);
    EXPECT_EQ(bar->pressedPart, CScrollerBar::kNoPart);
    ASSERT_EQ(at(*bar, "mouse-release", 200), nullptr);
    ASSERT_EQ(at(*bar, "mouse-press", 200, 10, {{"is-double-click", "1"}, {"is-pan", "1"}}), nullptr);
    EXPECT_EQ(bar->pressedPart, CScrollerBar::kThumbPart);
    ASSERT_EQ(at(*bar, "mouse-release", 200, 10, {{"is-pan", "1"}}), nullptr);
}

// A pan drag hides the pointer, highlights the thumb and puts the pointer
// back only at every tenth move outside the bar.
TEST_F(ScrollerPointer, APanPutsThePointerBackEveryTenthMoveOutside)
{
    CScrollerBar* bar = barAtQuarter();
    ASSERT_NE(bar, nullptr);
    const Attrs pan{{"is-pan", "1"}};
    ASSERT_EQ(at(*bar, "mouse-press", 600, 10, pan), nullptr);
    EXPECT_EQ(bar->hoveredPart, CScrollerBar::kThumbPart);
    EXPECT_TRUE(bar->pointerHidden);
    const CRectD total = bar->area->total();
    int restored = 0;
    for (int i = 1; i <= 20; ++i) {
        CSystemPointer::setPosition(0, 0);
        ASSERT_EQ(at(*bar, "mouse-move", 600, 10, pan), nullptr);
        int32_t x = 0, y = 0;
        pointer(x, y);
        if (x == int32_t(total.x + 600))
            ++restored;
    }
    EXPECT_EQ(restored, 2);
    EXPECT_EQ(bar->hoveredPart, CScrollerBar::kThumbPart) << "a drag keeps the hover";
    ASSERT_EQ(at(*bar, "mouse-release", 600, 10, pan), nullptr);
    EXPECT_EQ(bar->hoveredPart, CScrollerBar::kNoPart);
    EXPECT_EQ(displayCount(), 0);
}

// Moves hover the parts; a move off every part clears the hover.
TEST_F(ScrollerPointer, AMoveOffThePartsClearsTheHover)
{
    CScrollerBar* bar = barAtQuarter({{"is-resizeable", "1"}});
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(at(*bar, "mouse-move", 200), nullptr);
    EXPECT_EQ(bar->hoveredPart, CScrollerBar::kThumbPart);
    ASSERT_EQ(at(*bar, "mouse-move", 297), nullptr);
    EXPECT_EQ(bar->hoveredPart, CScrollerBar::kEndHandlePart);
    ASSERT_EQ(at(*bar, "mouse-move", 20), nullptr);
    EXPECT_EQ(bar->hoveredPart, CScrollerBar::kNoPart);
    ASSERT_EQ(at(*bar, "mouse-move", 200), nullptr);
    ASSERT_EQ(bar->runEvent(CString("mouse-exit")), nullptr);
    EXPECT_EQ(bar->hoveredPart, CScrollerBar::kNoPart);
}

// A bar destroyed mid-drag shows the pointer again (the fixture's tear-down
// checks the display counter).
TEST_F(ScrollerPointer, ABarDestroyedMidDragShowsThePointer)
{
    CScrollerBar* bar = barAtQuarter({{"is-resizeable", "1"}});
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(at(*bar, "mouse-press", 297), nullptr);
    ASSERT_EQ(at(*bar, "mouse-move", 300), nullptr);
    EXPECT_EQ(displayCount(), -1);
}

} // namespace zul::scrollers_test

namespace zul::scrollers_test {

// The pan button drags the bar named by "scroller-h" as a pan and, on the
// release, puts the pointer back where it was pressed.
TEST_F(ScrollerTest, ThePanButtonPansItsBarAndReturnsThePointer)
{
    CScrollerBar* bar = buildBar(400);
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->setRatio(0.5, -1, true), nullptr);
    ASSERT_EQ(buildUnder("ui.root", node("ui:scroller-pan", "pan",
                                         {{"placement", "overlay"},
                                          {"alignment-h", "left"},
                                          {"alignment-v", "top"},
                                          {"outer-border", "L10 T200"},
                                          {"width", "20"},
                                          {"height", "20"},
                                          {"scroller-h", "^.c.bar"}})),
              "");
    render();
    CView* pan = view("ui.root.pan");
    ASSERT_NE(pan, nullptr);
    CWindowSharedData::PointerRecord& record = m_sharedData->pointer();
    auto event = [&](const char* name, double x) {
        record.x = record.dragX = x;
        record.y = record.dragY = 210;
        CAttrMap attrs;
        attrs.findOrInsert("x")->setDouble(x - 10);
        attrs.findOrInsert("y")->setDouble(10);
        return pan->runEvent(CString(name), attrs);
    };
    ASSERT_EQ(event("mouse-press", 20), nullptr);
    EXPECT_EQ(bar->pressedPart, CScrollerBar::kThumbPart);
    EXPECT_EQ(bar->hoveredPart, CScrollerBar::kThumbPart);
    ASSERT_EQ(event("mouse-move", 60), nullptr);
    EXPECT_NEAR(bar->offset, 0.1, 1e-9);
    EXPECT_EQ(CStandInPointer::instance().displayCount, -1);
    ASSERT_EQ(event("mouse-release", 60), nullptr);
    EXPECT_EQ(CStandInPointer::instance().displayCount, 0);
    EXPECT_EQ(bar->pressedPart, CScrollerBar::kNoPart);
    int32_t x = 0, y = 0;
    CSystemPointer::position(x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(20, 210));
}

} // namespace zul::scrollers_test

#endif
