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
