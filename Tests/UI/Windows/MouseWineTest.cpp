// Mouse routing in real windows, with the system's own input: presses,
// drags, releases and the wheel from SendInput, through the system's
// capture and message queue to the views.
#ifdef _WIN32
#include "MouseRoutingSupport.h"
#include "Platform/CVisibleWindows.h"
#include "Support/PngWriter.h"
#include "UI/Layout/CViewArea.h"
#include "WineInputSupport.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include <windows.h>

namespace zul::windows_test {
namespace {

class WineMouse : public MouseRoutingTest {
protected:
    void SetUp() override
    {
        MouseRoutingTest::SetUp();
        // The helper and the pop-up window stay clear of the others.
        for (const char* root : {"ui.main.helper", "ui.main.popup"}) {
            WindowHandle window = renderer(root)->window();
            const int left = root[8] == 'h' ? 0 : 220;
            CVisibleWindows::setWindowPos(window, {left, 560, left + 200, 660}, CWindowRenderer::kMoveFlags);
        }
        pump(100);
    }

    static void pump(int milliseconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        do {
            CWindowSystem::pumpMessages();
            CWindowSystem::waitForMessages(5);
        } while (std::chrono::steady_clock::now() < end);
    }
    // Pumps until a view heard the event, or two seconds went by.
    static bool pumpUntilHeard(const std::string& event)
    {
        for (int round = 0; round < 200; ++round) {
            for (const std::string& entry : heard())
                if (entry == event)
                    return true;
            pump(10);
        }
        return false;
    }
    static void send(DWORD flags, LONG x = 0, LONG y = 0, DWORD data = 0) { test::sendMouseInput(flags, x, y, data); }
    // The pointer to a screen point, as a device moving it there would.
    static void moveTo(int32_t x, int32_t y)
    {
        test::sendPointerTo(x, y);
        pump(30);
    }
    void moveToView(const char* name)
    {
        int32_t x = 0, y = 0;
        screenPoint(at(name), x, y);
        moveTo(x, y);
    }
    // What the views heard besides moves; a move over the view named is
    // kept once, where it first came.
    static std::vector<std::string> heardBesidesMoves(const std::string& keptOnce = "")
    {
        std::vector<std::string> kept;
        bool seen = false;
        for (const std::string& entry : heard()) {
            const bool isMove = entry.size() > 11 && entry.compare(entry.size() - 11, 11, " mouse-move") == 0;
            if (!isMove || (entry == keptOnce + " mouse-move" && !seen))
                kept.push_back(entry);
            seen = seen || entry == keptOnce + " mouse-move";
        }
        return kept;
    }
    static void printHeard(const char* gesture)
    {
        std::printf("%s:\n", gesture);
        for (const std::string& entry : heard())
            std::printf("  %s\n", entry.c_str());
    }
};

// Press on a view of the main window, drag into the secondary window and
// release there: the secondary window's view gets the moves, the pressed
// view its cancel. A wheel notch then reaches the view under the pointer,
// and the window shows the pressed view in its pressed colour.
TEST_F(WineMouse, APressDraggedIntoASecondaryWindowIsCancelledAndTheWheelFollows)
{
    moveToView("main.a");
    send(MOUSEEVENTF_LEFTDOWN);
    ASSERT_TRUE(pumpUntilHeard("main.a mouse-press"));
    int32_t fromX = 0, fromY = 0, toX = 0, toY = 0;
    screenPoint(at("main.a"), fromX, fromY);
    screenPoint(at("main.second.s"), toX, toY);
    for (int step = 1; step <= 4; ++step)
        moveTo(fromX + (toX - fromX) * step / 4, fromY + (toY - fromY) * step / 4);
    ASSERT_TRUE(pumpUntilHeard("main.second.s mouse-move"));
    send(MOUSEEVENTF_LEFTUP);
    ASSERT_TRUE(pumpUntilHeard("main.a mouse-cancel"));
    moveToView("main.a");
    send(MOUSEEVENTF_WHEEL, 0, 0, WHEEL_DELTA);
    ASSERT_TRUE(pumpUntilHeard("main.a mouse-wheel 1"));
    printHeard("press, drag into the secondary window, release, wheel");

    EXPECT_EQ(heardBesidesMoves("main.second.s"),
              (std::vector<std::string>{"main.a mouse-press", "main.second.s mouse-move", "main.a mouse-cancel",
                                        "main.a mouse-wheel 1"}));
    EXPECT_EQ(m_sharedData->capturedButton, CWindowSharedData::kNoButton);

    CWindowRenderer* main = renderer("ui.main");
    ASSERT_EQ(linesOf(main->render()), std::vector<std::string>{});
    pump(200);
    CGdiSurface::flush();
    CLinearBitmap shot;
    ASSERT_TRUE(captureWindow(*main, shot));
    EXPECT_TRUE(test::PngWriter::write(shot, "mouse-gesture-wine.png"));
    const CRectD& a = view("ui.main.a")->area->total();
    const uint8_t* pixel = shot.pixelAt(int32_t(a.x + a.width / 2), int32_t(a.y + a.height / 2));
    EXPECT_EQ((uint32_t(pixel[2]) << 16) | (uint32_t(pixel[1]) << 8) | pixel[0], kPressedFill);
}

// Another window takes the capture while the button is held, as a host's
// dialog or the task switcher does: the system tells the window, and the
// gesture ends with a cancel; the release that follows goes elsewhere, and
// the next press of another button counts.
TEST_F(WineMouse, ALostCaptureCancelsThePressedView)
{
    moveToView("main.grab");
    send(MOUSEEVENTF_LEFTDOWN);
    ASSERT_TRUE(pumpUntilHeard("main.grab mouse-press"));
    CVisibleWindows::setCapture(m_stranger);
    pump(50);
    send(MOUSEEVENTF_LEFTUP);
    pump(100);
    CVisibleWindows::releaseCapture();
    moveToView("main.b");
    send(MOUSEEVENTF_RIGHTDOWN);
    send(MOUSEEVENTF_RIGHTUP);
    ASSERT_TRUE(pumpUntilHeard("main.b mouse-release-r"));
    printHeard("press, capture taken by another window, release, right click");
    EXPECT_EQ(heardBesidesMoves(), (std::vector<std::string>{"main.grab mouse-press", "main.grab mouse-cancel",
                                                             "main.b mouse-press-r", "main.b mouse-release-r"}));
    EXPECT_EQ(m_sharedData->capturedButton, CWindowSharedData::kNoButton);
    EXPECT_EQ(textOf(m_sharedData->interceptingView()), "");
}

} // namespace
} // namespace zul::windows_test
#endif
