// The pan button over two bars of one scrolled view, driven by synthetic
// mouse messages; the pointer is the native build's stand-in.
#ifndef _WIN32
#include "ScrollersTestSupport.h"

#include "Core/CAttrMap.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CError.h"
#include "Platform/CSystemPointer.h"
#include "Platform/Posix/CStandInPointer.h"
#include "Support/LogLines.h"
#include "UI/Controls/Scrollers/CScrollerPan.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Views/CWindowSharedData.h"

namespace zul::scrollers_test {
namespace {

// Tag test:failing-bar: a bar whose release ends its drag and then fails.
class CFailingBar : public CScrollerBar {
public:
    CError* onMouseRelease(CAttrMap& attrs) override
    {
        CError::logAndDelete(CScrollerBar::onMouseRelease(attrs));
        return ZUL_ERROR(fullName(), "@zulstr_test_Release The release failed.");
    }
};

// A 100 x 100 scrollable view with a 400-pixel horizontal bar "ui.root.c.bar"
// at the top, a 400-pixel vertical bar "ui.root.cv.bar" at the left and the
// pan "ui.root.pan" (20 x 20 at 200, 200) between them.
class ScrollerPan : public ScrollerTest {
protected:
    static void SetUpTestSuite()
    {
        static const CCreatorRecord table[] = {
            ZUL_CREATOR("test:failing-bar", CFailingBar),
            ZUL_CREATOR_TABLE_END,
        };
        CError* error = CCreatorRegistry::registerTable(table);
        EXPECT_EQ(error, nullptr);
        delete error;
    }

    static CodeNode barNode(bool vertical, Attrs more, const char* tag)
    {
        Attrs bar{{"placement", "top"},
                  {"width", "full"},
                  {"height", "full"},
                  {"timer-tag", "core:timer"},
                  {"image-set", vertical ? "shared::vbar" : "shared::bar"}};
        if (vertical)
            bar.push_back({"is-vertical", "1"});
        bar.insert(bar.end(), more.begin(), more.end());
        Attrs container{{"placement", "overlay"},
                        {"alignment-h", "left"},
                        {"alignment-v", "top"},
                        {"width", vertical ? "20" : "400"},
                        {"height", vertical ? "400" : "20"},
                        {"outer-border", vertical ? "L0 T30" : "L30 T0"},
                        {"scrolled-view", "^.s"}};
        return node("ui:view", vertical ? "cv" : "c", container, {node(tag, "bar", bar)});
    }

    // Both bars at ratio 0.5 with the bar attributes given; pan attributes
    // beyond the placement in panAttrs.
    CScrollerPan* build(Attrs panAttrs, Attrs barAttrs = {}, const char* horizontalTag = "ui:scroller-bar")
    {
        Attrs pan{{"placement", "overlay"},      {"alignment-h", "left"}, {"alignment-v", "top"},
                  {"outer-border", "L200 T200"}, {"width", "20"},         {"height", "20"}};
        pan.insert(pan.end(), panAttrs.begin(), panAttrs.end());
        EXPECT_EQ(buildRoot({node("ui:view", "s",
                                  {{"placement", "overlay"},
                                   {"is-scrollable", "1"},
                                   {"width", "100"},
                                   {"height", "100"},
                                   {"outer-border", "L450 T450"}}),
                             barNode(false, barAttrs, horizontalTag), barNode(true, barAttrs, "ui:scroller-bar"),
                             node("ui:scroller-pan", "pan", pan)},
                            512, 512),
                  "");
        render();
        horizontal = dynamic_cast<CScrollerBar*>(view("ui.root.c.bar"));
        vertical = dynamic_cast<CScrollerBar*>(view("ui.root.cv.bar"));
        for (CScrollerBar* bar : {horizontal, vertical}) {
            if (bar) {
                EXPECT_EQ(bar->setRatio(0.5, -1, true), nullptr);
            }
        }
        return dynamic_cast<CScrollerPan*>(view("ui.root.pan"));
    }

    // A mouse message at the window point, the pointer there as the
    // window's routing leaves it; flags are integer attributes.
    CError* at(CScrollerPan& pan, const char* name, double x, double y, Attrs flags = {})
    {
        CWindowSharedData::PointerRecord& record = m_sharedData->pointer();
        record.x = record.dragX = x;
        record.y = record.dragY = y;
        CSystemPointer::setPosition(int32_t(x), int32_t(y));
        CAttrMap attrs;
        attrs.findOrInsert("x")->setDouble(x - 200);
        attrs.findOrInsert("y")->setDouble(y - 200);
        for (const auto& [flag, value] : flags)
            attrs.findOrInsert(flag.c_str())->setInt(std::stoi(value));
        CError* error = pan.runEvent(CString(name), attrs);
        lastAttrs = attrs;
        return error;
    }
    static std::pair<int32_t, int32_t> pointer()
    {
        int32_t x = 0, y = 0;
        CSystemPointer::position(x, y);
        return {x, y};
    }
    static int32_t displayCount() { return CStandInPointer::instance().displayCount; }
    void setTabletMode(bool on)
    {
        CObject* settings = m_root->findObject(CString("ui.global-settings"));
        ASSERT_NE(settings, nullptr);
        ASSERT_EQ(settings->setAttrInt(CString("tablet-mode"), on ? 1 : 0, true), nullptr);
    }

    CScrollerBar* horizontal = nullptr;
    CScrollerBar* vertical = nullptr;
    CAttrMap lastAttrs;
};

// A drag from the pan moves both bars by the pointer's travel, with the
// pointer hidden; the events reach the bars marked "is-pan", and the release
// ends both drags and puts the pointer back at the press point.
TEST_F(ScrollerPan, aDragPansBothAxesAndReturnsThePointer)
{
    CScrollerPan* pan = build({{"scroller-h", "^.c.bar"}, {"scroller-v", "^.cv.bar"}});
    ASSERT_NE(pan, nullptr);
    ASSERT_EQ(at(*pan, "mouse-press", 210, 210), nullptr);
    EXPECT_TRUE(lastAttrs.boolAt("is-pan"));
    EXPECT_EQ(horizontal->pressedPart, CScrollerBar::kThumbPart);
    EXPECT_EQ(vertical->pressedPart, CScrollerBar::kThumbPart);
    EXPECT_TRUE(pan->pressed);
    ASSERT_EQ(at(*pan, "mouse-move", 250, 230), nullptr);
    EXPECT_NEAR(horizontal->offset, 0.1, 1e-9);
    EXPECT_NEAR(vertical->offset, 0.05, 1e-9);
    EXPECT_EQ(displayCount(), -1);
    ASSERT_EQ(at(*pan, "mouse-release", 250, 230), nullptr);
    EXPECT_EQ(horizontal->pressedPart, CScrollerBar::kNoPart);
    EXPECT_EQ(vertical->pressedPart, CScrollerBar::kNoPart);
    EXPECT_EQ(displayCount(), 0);
    EXPECT_EQ(pointer(), std::make_pair(210, 210));
    EXPECT_TRUE(m_sharedData->pointer().ignoreNextMove) << "the window drops the move the return causes";
}

// A double click switches each bar's snapshot once and starts no drag; the
// release that follows still returns the pointer.
TEST_F(ScrollerPan, aDoubleClickSwitchesBothSnapshotsOnce)
{
    CScrollerPan* pan = build({{"scroller-h", "^.c.bar"}, {"scroller-v", "^.cv.bar"}},
                              {{"is-resizeable", "1"}, {"is-snapshots-enabled", "1"}});
    ASSERT_NE(pan, nullptr);
    ASSERT_EQ(at(*pan, "mouse-press", 205, 205, {{"is-double-click", "1"}}), nullptr);
    for (CScrollerBar* bar : {horizontal, vertical}) {
        EXPECT_EQ(bar->snapshotIndex, 1);
        EXPECT_NEAR(bar->ratio, 1, 1e-9) << "the other snapshot shows everything";
        EXPECT_EQ(bar->pressedPart, CScrollerBar::kNoPart);
    }
    EXPECT_EQ(displayCount(), 0);
    ASSERT_EQ(at(*pan, "mouse-release", 215, 215), nullptr);
    EXPECT_EQ(horizontal->snapshotIndex, 1);
    EXPECT_EQ(vertical->snapshotIndex, 1);
    EXPECT_EQ(pointer(), std::make_pair(205, 205));
}

// The right button pans as well; where right clicks are not allowed the
// button shows no push, but the bars still get the drag.
TEST_F(ScrollerPan, theRightButtonPansWithoutPushingTheButton)
{
    CScrollerPan* pan = build({{"scroller-h", "^.c.bar"}, {"scroller-v", "^.cv.bar"}});
    ASSERT_NE(pan, nullptr);
    ASSERT_EQ(at(*pan, "mouse-press-r", 210, 210), nullptr);
    EXPECT_FALSE(pan->pressed);
    EXPECT_TRUE(lastAttrs.boolAt("is-pan"));
    EXPECT_EQ(horizontal->pressedPart, CScrollerBar::kThumbPart);
    EXPECT_EQ(vertical->pressedPart, CScrollerBar::kThumbPart);
    ASSERT_EQ(at(*pan, "mouse-move", 190, 250), nullptr);
    EXPECT_NEAR(horizontal->offset, 0, 1e-9) << "held at the start";
    EXPECT_NEAR(vertical->offset, 0.1, 1e-9);
    ASSERT_EQ(at(*pan, "mouse-release-r", 190, 250), nullptr);
    EXPECT_EQ(vertical->pressedPart, CScrollerBar::kNoPart);
    EXPECT_EQ(displayCount(), 0);
    EXPECT_EQ(pointer(), std::make_pair(210, 210));
}

// In tablet mode the pointer stays where the button was released.
TEST_F(ScrollerPan, tabletModeLeavesThePointer)
{
    CScrollerPan* pan = build({{"scroller-h", "^.c.bar"}, {"scroller-v", "^.cv.bar"}});
    ASSERT_NE(pan, nullptr);
    setTabletMode(true);
    ASSERT_EQ(at(*pan, "mouse-press", 210, 210), nullptr);
    ASSERT_EQ(at(*pan, "mouse-move", 250, 230), nullptr);
    ASSERT_EQ(at(*pan, "mouse-release", 250, 230), nullptr);
    EXPECT_EQ(pointer(), std::make_pair(250, 230));
    EXPECT_EQ(displayCount(), 0);
}

// With only "scroller-v" the vertical bar still pans; the missing one is
// logged and skipped.
TEST_F(ScrollerPan, onlyTheVerticalBarStillPans)
{
    CScrollerPan* pan = build({{"scroller-v", "^.cv.bar"}});
    ASSERT_NE(pan, nullptr);
    test::LogLines log;
    ASSERT_EQ(at(*pan, "mouse-press", 210, 210), nullptr);
    EXPECT_TRUE(log.contains("Target object not found by attribute: scroller-h"));
    ASSERT_EQ(at(*pan, "mouse-move", 250, 250), nullptr);
    EXPECT_NEAR(vertical->offset, 0.1, 1e-9);
    EXPECT_NEAR(horizontal->offset, 0, 1e-9);
    EXPECT_EQ(horizontal->pressedPart, CScrollerBar::kNoPart);
    ASSERT_EQ(at(*pan, "mouse-release", 250, 250), nullptr);
    EXPECT_EQ(vertical->pressedPart, CScrollerBar::kNoPart);
    EXPECT_EQ(pointer(), std::make_pair(210, 210));
}

// A horizontal bar whose release fails: the vertical bar still ends its
// drag, the pointer is shown and put back, and the error is returned.
TEST_F(ScrollerPan, aFailingBarStopsNeitherTheOtherBarNorThePointerReturn)
{
    CScrollerPan* pan = build({{"scroller-h", "^.c.bar"}, {"scroller-v", "^.cv.bar"}}, {}, "test:failing-bar");
    ASSERT_NE(pan, nullptr);
    ASSERT_NE(dynamic_cast<CFailingBar*>(horizontal), nullptr);
    ASSERT_EQ(at(*pan, "mouse-press", 210, 210), nullptr);
    ASSERT_EQ(at(*pan, "mouse-move", 250, 250), nullptr);
    CError* error = at(*pan, "mouse-release", 250, 250);
    ASSERT_NE(error, nullptr);
    delete error;
    EXPECT_EQ(vertical->pressedPart, CScrollerBar::kNoPart);
    EXPECT_EQ(displayCount(), 0);
    EXPECT_EQ(pointer(), std::make_pair(210, 210));
}

} // namespace
} // namespace zul::scrollers_test
#endif
