// The scroller bar in a real window under wine, over the built-in skin:
// xdotool drags its thumb and handles through the X server, the pointer is
// read back after the release, and a capture taken by another window ends a
// drag with the pointer shown.
#if defined(_WIN32) && defined(ZUL_CONTROLS_WITH_SELECTORS)
#include "ControlsTestSupport.h"
#include "Core/CResourceIndex.h"
#include "Platform/CGdiSurface.h"
#include "Platform/CVisibleWindows.h"
#include "Support/PngWriter.h"
#include "Support/UI/SkinTestSupport.h"
#include "UI/Controls/Scrollers/CScrollerBar.h"
#include "UI/Controls/Scrollers/ScrollersCreators.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Resources/ResourcesCreators.h"
#include "XdotoolInput.h"
#include "skinResources.h"

#include <windows.h>

#include <cmath>
#include <functional>

namespace zul::controls_test {
namespace {

class RealScrollers : public ControlsTest {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(CResourceIndex::addTable(skinResources)); }
    static void TearDownTestSuite() { CResourceIndex::clear(); }
    void SetUp() override
    {
        ControlsTest::SetUp();
        for (const CCreatorRecord* table : {kResourcesCreators, kScrollersCreators})
            windows_test::registerCreatorsOnce(table);
        ASSERT_EQ(linesOf(test::buildSkinAt(*m_shared, 1.0)), std::vector<std::string>{});
        // Real settings, tablet mode off: drags hide the pointer and put it
        // back.
        m_settings->destroyTree();
        ASSERT_EQ(build(node("ui:global-settings", "global-settings", {{"builtin-refresh", "0"}})), "");
        m_settings = m_root->findObject(CString("ui.global-settings"));
    }
    void TearDown() override
    {
        EXPECT_EQ(displayCount(), 0) << "the pointer was left hidden";
        ControlsTest::TearDown();
    }
    // A resizeable 400-pixel bar at (10, 10) of a 420 x 40 window at
    // (200, 150), over a scrolled view; its window (0.25, 0.5).
    CScrollerBar* openBar()
    {
        const std::vector<CodeNode> children{
            node("ui:view", "s",
                 {{"placement", "overlay"},
                  {"is-scrollable", "1"},
                  {"width", "10"},
                  {"height", "10"},
                  {"outer-border", "L0 T30"}}),
            node("ui:view", "c",
                 {{"placement", "overlay"},
                  {"alignment-h", "left"},
                  {"alignment-v", "top"},
                  {"outer-border", "L10 T10"},
                  {"width", "400"},
                  {"height", "20"},
                  {"scrolled-view", "^.s"}},
                 {node("ui:scroller-bar", "bar",
                       {{"placement", "top"},
                        {"width", "full"},
                        {"height", "full"},
                        {"timer-tag", "core:timer"},
                        {"image-set", "shared::is.scroller"},
                        {"image-set-range", "BarH"},
                        {"color", "ScrollerBar"},
                        {"is-resizeable", "1"}})}),
        };
        EXPECT_EQ(openWindow("w", "ui:view", {{"palette", "Default"}, {"color", "Panel"}}, 200, 150, 420, 40, children),
                  "");
        window = renderer("ui.main.w");
        auto* bar = dynamic_cast<CScrollerBar*>(view("ui.main.w.c.bar"));
        EXPECT_TRUE(window && bar && window->isWindowCreated());
        if (!bar)
            return nullptr;
        EXPECT_EQ(linesOf(bar->setRatio(0.5, -1, true)), std::vector<std::string>{});
        CAttrMap scroll;
        scroll.findOrInsert("offset")->setDouble(0.25);
        EXPECT_EQ(linesOf(bar->runEvent(CString("scroll"), scroll)), std::vector<std::string>{});
        paint();
        return bar;
    }
    void paint()
    {
        ASSERT_EQ(linesOf(window->render()), std::vector<std::string>{});
        pumpFor(10);
        CGdiSurface::flush();
    }
    static void pumpFor(int rounds)
    {
        for (int round = 0; round < rounds; ++round) {
            CWindowSystem::pumpMessages();
            CWindowSystem::waitForMessages(10);
        }
    }
    // Pumps, rendering as the render timer would, until done or ten seconds.
    bool pumpUntil(const std::function<bool()>& done)
    {
        for (int round = 0; round < 1000; ++round) {
            if (done())
                return true;
            delete window->render();
            pumpFor(1);
        }
        return done();
    }
    // The screen point of a bar-relative position on the bar's middle line,
    // rounded as the bar rounds the pointer's place.
    std::string screenPoint(CScrollerBar& bar, double along) const
    {
        WindowRect rect;
        EXPECT_TRUE(CVisibleWindows::windowRect(window->window(), rect));
        const CRectD& total = bar.area->total();
        return std::to_string(rect.left + std::lround(total.x + along)) + " " +
               std::to_string(rect.top + std::lround(total.y + total.height / 2));
    }
    // Where a part's centre lies along the bar.
    static double centreOf(CScrollerBar& bar, int part)
    {
        const CRectD& r = bar.partRects[part];
        return r.x + r.width / 2;
    }
    // ShowCursor's counter, left as it was.
    static int displayCount()
    {
        const int count = ShowCursor(TRUE) - 1;
        ShowCursor(FALSE);
        return count;
    }
    void saveShot(const char* file)
    {
        paint();
        CLinearBitmap shot;
        ASSERT_TRUE(windows_test::captureWindow(*window, shot));
        EXPECT_TRUE(test::PngWriter::write(shot, file));
    }

    CWindowRenderer* window = nullptr;
};

} // namespace

// The thumb follows a drag; an end-handle drag hides the pointer, stops at
// the content's end and the release shows the pointer on the handle's
// centre.
TEST_F(RealScrollers, XdotoolDragsTheThumbAndAHandleInARealWindow)
{
    if (!test::hasXdotool())
        GTEST_SKIP() << "xdotool is not installed";
    CScrollerBar* bar = openBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(test::startXdotool("mousemove --sync " + screenPoint(*bar, 200) + " mousedown 1 mousemove --sync " +
                                   screenPoint(*bar, 220) + " mousemove --sync " + screenPoint(*bar, 240) +
                                   " mouseup 1"));
    EXPECT_TRUE(pumpUntil([&] { return std::fabs(bar->offset - 0.35) < 1e-9 && bar->pressedPart < 0; }))
        << "offset " << bar->offset << ", part " << bar->pressedPart;
    saveShot("scroller-thumb-wine.png");

    // Drag the end handle past the content's end.
    const double handle = centreOf(*bar, CScrollerBar::kEndHandlePart);
    ASSERT_TRUE(test::startXdotool("mousemove --sync " + screenPoint(*bar, handle) + " mousedown 1 mousemove --sync " +
                                   screenPoint(*bar, 370) + " mousemove --sync " + screenPoint(*bar, 399)));
    EXPECT_TRUE(pumpUntil([&] { return bar->pressedPart == CScrollerBar::kEndHandlePart && bar->ratio > 0.64; }))
        << "ratio " << bar->ratio;
    EXPECT_TRUE(bar->pointerHidden);
    EXPECT_EQ(displayCount(), -1);
    ASSERT_TRUE(test::startXdotool("mouseup 1"));
    EXPECT_TRUE(pumpUntil([&] { return bar->pressedPart < 0; }));
    EXPECT_NEAR(bar->ratio, 0.65, 1e-9) << "the end handle stops at the content's end";
    POINT at = {};
    ASSERT_TRUE(GetCursorPos(&at));
    EXPECT_EQ(std::to_string(at.x) + " " + std::to_string(at.y),
              screenPoint(*bar, centreOf(*bar, CScrollerBar::kEndHandlePart)))
        << "the pointer comes back on the handle's centre";
    EXPECT_EQ(displayCount(), 0);
    saveShot("scroller-handle-wine.png");
}

// Another window takes the capture while a handle is dragged: no release
// comes, and the drag ends with the pointer shown.
TEST_F(RealScrollers, ACaptureLostMidDragEndsItWithThePointerShown)
{
    if (!test::hasXdotool())
        GTEST_SKIP() << "xdotool is not installed";
    CScrollerBar* bar = openBar();
    ASSERT_NE(bar, nullptr);
    const double handle = centreOf(*bar, CScrollerBar::kStartHandlePart);
    ASSERT_TRUE(test::startXdotool("mousemove --sync " + screenPoint(*bar, handle) + " mousedown 1 mousemove --sync " +
                                   screenPoint(*bar, handle - 20) + " mousemove --sync " +
                                   screenPoint(*bar, handle - 40)));
    EXPECT_TRUE(pumpUntil([&] {
        return bar->pressedPart == CScrollerBar::kStartHandlePart && std::fabs(bar->offset - 0.15) < 1e-9;
    })) << "offset "
        << bar->offset << ", part " << bar->pressedPart;
    EXPECT_EQ(displayCount(), -1);
    HWND thief = CreateWindowExA(0, "STATIC", "thief", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(thief, nullptr);
    SetCapture(thief);
    EXPECT_TRUE(pumpUntil([&] { return bar->pressedPart < 0; }));
    EXPECT_EQ(displayCount(), 0) << "the pointer shows again";
    EXPECT_FALSE(bar->pointerHidden);
    ReleaseCapture();
    DestroyWindow(thief);
    ASSERT_TRUE(test::startXdotool("mouseup 1 mousemove --sync " + screenPoint(*bar, 20)));
    pumpFor(30);
    EXPECT_NEAR(bar->offset, 0.15, 1e-9) << "later moves drag nothing";
    saveShot("scroller-capture-lost-wine.png");
}

} // namespace zul::controls_test
#endif
