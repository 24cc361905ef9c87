#include "Platform/CVisibleWindows.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include "Platform/Posix/CStandInWindows.h"

#include <string>
#include <vector>

namespace zul {
namespace {

intptr_t ZUL_WINDOW_CALLBACK quietProcedure(WindowHandle, uint32_t, uintptr_t, intptr_t)
{
    return 0;
}

class StandInVisibleWindows : public testing::Test {
protected:
    CStandInWindows& state = CStandInWindows::instance();
    std::vector<WindowHandle> windows;

    void SetUp() override
    {
        CWindowSystem::registerClass(u"VisibleTest", &quietProcedure);
        state.resetScript();
    }
    void TearDown() override
    {
        for (WindowHandle window : windows)
            CWindowSystem::destroyWindow(window);
        CWindowSystem::unregisterClass(u"VisibleTest");
        state.resetScript();
    }
    WindowHandle open(const WindowRect& rect, uint32_t style, WindowHandle parent = nullptr)
    {
        windows.push_back(CVisibleWindows::createWindow(u"VisibleTest", u"Title", style, rect, parent));
        return windows.back();
    }
    std::string handle(WindowHandle window) { return std::to_string(reinterpret_cast<uintptr_t>(window)); }
};

TEST_F(StandInVisibleWindows, PointFindsTheTopmostShownWindow)
{
    constexpr uint32_t shown = CVisibleWindows::kStylePopup | CVisibleWindows::kStyleVisible;
    WindowHandle back = open({0, 0, 100, 100}, shown);
    WindowHandle front = open({50, 50, 150, 150}, shown);
    WindowHandle hidden = open({60, 60, 70, 70}, CVisibleWindows::kStylePopup);
    WindowHandle child = open({10, 10, 20, 20}, CVisibleWindows::kStyleChild | CVisibleWindows::kStyleVisible, front);
    (void)hidden;
    EXPECT_EQ(CVisibleWindows::windowFromPoint(10, 10), back);
    EXPECT_EQ(CVisibleWindows::windowFromPoint(60, 60), child) << "a child sits in its parent's client area";
    EXPECT_EQ(CVisibleWindows::windowFromPoint(99, 99), front);
    EXPECT_EQ(CVisibleWindows::windowFromPoint(150, 150), nullptr) << "right and bottom are outside";
}

TEST_F(StandInVisibleWindows, WorkAreaIsTheNearestMonitorsOne)
{
    state.monitors.push_back({{-1280, 0, 0, 1024}, {-1280, 30, 0, 1024}});
    struct Case {
        int32_t x, y;
        int32_t left, top;
    };
    for (const Case& c :
         {Case{10, 10, 0, 0}, Case{-5, 500, -1280, 30}, Case{-5000, -9, -1280, 30}, Case{4000, 2000, 0, 0}}) {
        WindowRect area;
        ASSERT_TRUE(CVisibleWindows::monitorWorkArea(c.x, c.y, area));
        EXPECT_EQ(area.left, c.left) << c.x << "," << c.y;
        EXPECT_EQ(area.top, c.top) << c.x << "," << c.y;
    }
}

TEST_F(StandInVisibleWindows, PlacementTitleFocusAndCaptureAreLogged)
{
    WindowHandle window = open({0, 0, 100, 50}, CVisibleWindows::kStylePopup);
    constexpr uint32_t kNoMoveNoZOrder = 0x2 | 0x4;
    ASSERT_TRUE(CVisibleWindows::setWindowPos(window, {500, 500, 700, 580}, kNoMoveNoZOrder));
    WindowRect rect;
    CVisibleWindows::windowRect(window, rect);
    EXPECT_EQ(rect.right, 200);
    EXPECT_EQ(rect.bottom, 80);
    char16_t cut[4];
    EXPECT_EQ(CVisibleWindows::title(window, cut, 4), 3);
    EXPECT_EQ(std::u16string(cut), u"Tit");
    EXPECT_EQ(CVisibleWindows::setFocus(window), nullptr);
    EXPECT_EQ(CVisibleWindows::focus(), window);
    CVisibleWindows::setCapture(window);
    CVisibleWindows::releaseCapture();
    CVisibleWindows::setCursorPosition(-3, 4);
    int32_t x = 0, y = 0;
    CVisibleWindows::cursorPosition(x, y);
    EXPECT_EQ(x, -3);
    EXPECT_EQ(y, 4);
    EXPECT_EQ(state.callLog,
              (std::vector<std::string>{"SetWindowPos 0x6 " + handle(window), "SetFocus " + handle(window),
                                        "SetCapture " + handle(window), "ReleaseCapture", "SetCursorPos -3,4"}));
    CWindowSystem::destroyWindow(window);
    windows.clear();
    EXPECT_EQ(CVisibleWindows::focus(), nullptr) << "a destroyed window loses the focus";
}

} // namespace
} // namespace zul
#endif
