// The renderer in real windows: a stand-alone main window and the plug-in
// window inside a plain parent window are painted through the message loop,
// and what the screen shows equals the tiles the render pass drew; windows
// are clamped to the display's monitor.
#ifdef _WIN32
#include "Platform/CVisibleWindows.h"
#include "RendererTestSupport.h"
#include "Support/PngWriter.h"
#include "UI/CWindowClass.h"

#include <chrono>
#include <string>

namespace zul::windows_test {
namespace {

class RealWindows : public RendererTest {
protected:
    void TearDown() override
    {
        RendererTest::TearDown();
        if (m_host)
            CWindowSystem::destroyWindow(m_host);
    }
    // One pass; the message loop paints the window.
    void renderAndPaint(CWindowRenderer& renderer)
    {
        ASSERT_EQ(linesOf(renderer.render()), std::vector<std::string>{});
    }
    // The message loop runs until the screen shows the tiles, that is until
    // the window has been painted, or a generous while has passed: a loaded
    // machine may paint late, never differently.
    void expectScreenShowsTiles(CWindowRenderer& renderer, const char* png)
    {
        CLinearBitmap composed, shot;
        ASSERT_TRUE(composeTiles(renderer, composed));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        std::string difference;
        do {
            CWindowSystem::pumpMessages();
            CWindowSystem::waitForMessages(10);
            CGdiSurface::flush();
            ASSERT_TRUE(captureWindow(renderer, shot));
            difference = firstDifference(composed, shot);
        } while (!difference.empty() && std::chrono::steady_clock::now() < deadline);
        EXPECT_TRUE(test::PngWriter::write(shot, png));
        EXPECT_EQ(difference, "");
    }

    WindowHandle m_host = nullptr;
};

TEST_F(RealWindows, AStandAloneMainWindowShowsItsTiles)
{
    ASSERT_EQ(build(sceneWindow("w", {{"is-main-window", "true"}})), "");
    CWindowRenderer* made = renderer("ui.w");
    ASSERT_TRUE(made->isWindowCreated());
    EXPECT_FALSE(made->isChildWindow());
    renderAndPaint(*made);
    expectScreenShowsTiles(*made, "windows-main-wine.png");
}

TEST_F(RealWindows, ThePluginWindowInsideAPlainParentShowsItsTiles)
{
    m_host = CVisibleWindows::createWindow(CWindowClass::instance().uiWindowClassName().chars16(), u"host",
                                           CVisibleWindows::kStylePopup | CVisibleWindows::kStyleVisible,
                                           {120, 90, 620, 490}, nullptr);
    ASSERT_NE(m_host, nullptr);
    m_root->setAttrPtr(CString("ParentWindow"), m_host, false);
    ASSERT_EQ(build(sceneWindow("w", {{"is-main-window", "true"}})), "");
    CWindowRenderer* made = renderer("ui.w");
    ASSERT_TRUE(made->isChildWindow());
    WindowRect rect;
    ASSERT_TRUE(CVisibleWindows::windowRect(made->window(), rect));
    EXPECT_EQ(rect.left, 120);
    EXPECT_EQ(rect.top, 90);
    renderAndPaint(*made);
    expectScreenShowsTiles(*made, "windows-plugin-wine.png");
}

TEST_F(RealWindows, WindowsAreClampedToTheDisplaysWorkArea)
{
    // Wider than the test session's display (1600 pixels).
    ASSERT_EQ(build(windowNode("w", {{"width", "2000"}, {"height", "200"}, {"window-alignment", "bottom"}},
                               {{"is-main-window", "true"}})),
              "");
    CWindowRenderer* made = renderer("ui.w");
    ASSERT_TRUE(made->isWindowCreated());
    CVisibleWindows::setWindowPos(made->window(), {-50, 40, 1950, 240}, CWindowRenderer::kMoveFlags);
    ASSERT_EQ(linesOf(made->runEvent(CString("update-window-origin"))), std::vector<std::string>{});
    WindowRect rect, work;
    ASSERT_TRUE(CVisibleWindows::windowRect(made->window(), rect));
    ASSERT_TRUE(CVisibleWindows::monitorWorkAreaOfRect(rect, work));
    ASSERT_LT(work.right - work.left, 2000) << "the display is narrower than the window";
    EXPECT_EQ(linesOf(made->runEvent(CString("constrain-window"))), std::vector<std::string>{});
    ASSERT_TRUE(CVisibleWindows::windowRect(made->window(), rect));
    EXPECT_EQ(rect.left, work.left) << "too wide: the left edge";
    EXPECT_EQ(rect.top, 40);
}

} // namespace
} // namespace zul::windows_test
#endif
