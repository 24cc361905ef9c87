// The drag frame and the error window over real windows: a dragged
// secondary window is pulled back onto the display's monitor, and the error
// pop-up is painted and copies its text to the system clipboard.
#ifdef _WIN32
#include "ControlsTestSupport.h"
#include "Platform/CClipboard.h"
#include "Platform/CGdiSurface.h"
#include "Platform/CVisibleWindows.h"
#include "Support/PngWriter.h"
#include "UI/WindowMessages.h"
#include "WineInputSupport.h"

#include <windows.h>

namespace zul::controls_test {
namespace {

WindowRect rectOf(const CWindowRenderer& renderer)
{
    WindowRect rect;
    EXPECT_TRUE(CVisibleWindows::windowRect(renderer.window(), rect));
    return rect;
}

std::u16string clipboardText()
{
    std::u16string text;
    CClipboard::readText([](const char16_t* units, int length,
                            void* context) { static_cast<std::u16string*>(context)->assign(units, size_t(length)); },
                         &text);
    return text;
}

class RealControls : public ControlsTest {
protected:
    void renderAndPaint(CWindowRenderer& renderer)
    {
        ASSERT_EQ(linesOf(renderer.render()), std::vector<std::string>{});
        for (int i = 0; i < 20; ++i) {
            CWindowSystem::pumpMessages();
            CWindowSystem::waitForMessages(10);
        }
        CGdiSurface::flush();
    }
    static void pumpOnce()
    {
        CWindowSystem::pumpMessages();
        CWindowSystem::waitForMessages(5);
    }
    static void sendInput(DWORD flags) { test::sendMouseInput(flags); }
    // The pointer to a screen point, pumping until the system has put it
    // there.
    static void movePointerTo(int32_t x, int32_t y) { test::movePointerAndPump(x, y, &pumpOnce); }
    // Pumps until the window's left top corner is at x, y, or four seconds
    // went by.
    static bool pumpUntilAt(const CWindowRenderer& renderer, int32_t x, int32_t y)
    {
        for (int round = 0; round < 800; ++round) {
            WindowRect rect;
            if (CVisibleWindows::windowRect(renderer.window(), rect) && rect.left == x && rect.top == y)
                return true;
            pumpOnce();
        }
        return false;
    }
};

// The gesture goes through the real window procedure and capture.
TEST_F(RealControls, ASecondaryWindowDraggedOffTheDisplayIsPulledBackOntoItsMonitor)
{
    ASSERT_EQ(openWindow("w", "ui:window-drag", {{"is-window-draggable", "true"}}, 200, 150, 300, 200), "");
    CWindowRenderer* made = renderer("ui.main.w");
    ASSERT_TRUE(made->isWindowCreated());
    ASSERT_FALSE(made->isChildWindow());
    pressAndDrag(*made, 300, 200, -200, -200);
    EXPECT_EQ(rectOf(*made).left, -300) << "the window follows the pointer";
    EXPECT_EQ(rectOf(*made).top, -250);
    sendMouse(*made, WindowMessage::kLeftUp, 0, -200, -200);
    WindowRect rect = rectOf(*made), work;
    ASSERT_TRUE(CVisibleWindows::monitorWorkAreaOfRect(rect, work));
    EXPECT_EQ(rect.left, work.left);
    EXPECT_EQ(rect.top, work.top);
    EXPECT_EQ(rect.right - rect.left, 300);
    EXPECT_EQ(rect.bottom - rect.top, 200);
}

// The system's own input: the press, the moves and the release come through
// SendInput, with the capture and activation the system gives a secondary
// window shown without activation.
TEST_F(RealControls, ASecondaryWindowFollowsThePointerDraggedWithTheSystemsInput)
{
    ASSERT_EQ(openWindow("w", "ui:window-drag", {{"is-window-draggable", "true"}}, 200, 150, 300, 200), "");
    CWindowRenderer* made = renderer("ui.main.w");
    ASSERT_TRUE(made->isWindowCreated());
    ASSERT_EQ(linesOf(made->render()), std::vector<std::string>{});
    const WindowRect start = rectOf(*made);
    movePointerTo(start.left + 50, start.top + 50);
    sendInput(MOUSEEVENTF_LEFTDOWN);
    for (int round = 0; round < 20; ++round)
        pumpOnce();
    for (int step = 1; step <= 4; ++step) {
        movePointerTo(start.left + 50 + 20 * step, start.top + 50 + 10 * step);
        EXPECT_TRUE(pumpUntilAt(*made, start.left + 20 * step, start.top + 10 * step))
            << "the window follows the pointer, step " << step << ", window at " << rectOf(*made).left << ", "
            << rectOf(*made).top;
    }
    sendInput(MOUSEEVENTF_LEFTUP);
    for (int round = 0; round < 20; ++round)
        pumpOnce();
    movePointerTo(start.left + 150, start.top + 150);
    EXPECT_TRUE(pumpUntilAt(*made, start.left + 80, start.top + 40)) << "the release ended the drag";
}

// The owner view opens the pop-up through the window opener. No view paints
// text yet: the pop-up's message, copy and close areas are filled in
// colours, so the picture shows where the text goes.
TEST_F(RealControls, TheErrorPopupIsPaintedAndTheClipboardReadsBackItsText)
{
    const char* text = "Cannot read 'C:/{window-full-name}/[B]bank[/B].cbf'.";
    CView* popup = showError(text, "Error", true);
    ASSERT_NE(popup, nullptr);
    CWindowRenderer* made = renderer(textOf(popup->fullName()));
    ASSERT_TRUE(made->isWindowCreated());
    renderAndPaint(*made);
    CLinearBitmap composed, shot;
    ASSERT_TRUE(windows_test::composeTiles(*made, composed));
    ASSERT_TRUE(windows_test::captureWindow(*made, shot));
    EXPECT_TRUE(test::PngWriter::write(shot, "error-popup-wine.png"));
    EXPECT_EQ(windows_test::firstDifference(composed, shot), "");
    EXPECT_EQ(textOf(popup->getAttrStringCopy(CString("title-message"))), text);

    CClipboard::writeText(u"before", 6);
    ASSERT_EQ(linesOf(popup->runEvent(CString("copy-to-clipboard"))), std::vector<std::string>{});
    const std::string expected(text);
    EXPECT_EQ(clipboardText(), std::u16string(expected.begin(), expected.end()));
}

} // namespace
} // namespace zul::controls_test
#endif
