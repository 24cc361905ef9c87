// An open pop-up on the screen, natively on the stand-in's fake screen and
// under wine in real windows: it shows the tiles its render pass drew. Under
// wine the plug-in window sits in a plain parent window, as in a host, and
// the pop-up closes when another top-level window or another application
// takes the activation, but stays when a window of its own subtree does.
#include "Platform/CVisibleWindows.h"
#include "Platform/CWindowSystem.h"
#include "PopupWindowsSupport.h"
#include "Support/PngWriter.h"
#include "UI/CWindowClass.h"

#ifdef _WIN32
#include <windows.h>

#include <atomic>
#include <thread>
#endif

namespace zul::windows_test {
namespace {

const char* const kPopup = "ui.main.button.popup-1";

class PopupScreen : public PopupWindows {
protected:
    WindowHandle makeHost() override { return makeTopLevelHost(); }
    std::string openPopup()
    {
        if (CView* button = view("ui.main.button"))
            button->popupName = CString();
        m_sharedData->popupCounter = 0;
        std::string error = toggle("ui.main.button", "test-popup");
        pumpFor(100);
        return error;
    }
    bool isOpen() const
    {
        CWindowRenderer* popup = renderer(kPopup);
        return popup && popup->isWindowCreated() && popupWindow() == std::string(kPopup) + ".window";
    }
    // The stand-in's message loop paints nothing: the window is painted
    // here as its procedure would.
    static void paintNatively(CWindowRenderer& renderer)
    {
#ifndef _WIN32
        CAttrMap attrs;
        attrs.findOrInsert("width")->setDouble(1000);
        attrs.findOrInsert("height")->setDouble(1000);
        DeviceContext context = CGdiSurface::windowContext(renderer.window());
        renderer.setPaintContext(context);
        delete renderer.runEvent(CString("paint"), attrs);
        renderer.setPaintContext(nullptr);
        CGdiSurface::releaseContext(renderer.window(), context);
#else
        (void)renderer;
#endif
    }
    WindowHandle popupHandle() const
    {
        return renderer(kPopup) ? renderer(kPopup)->window() : nullptr;
    }
};

TEST_F(PopupScreen, AnOpenPopupShowsItsTiles)
{
    ASSERT_TRUE(renderer("ui.main")->isChildWindow());
    ASSERT_EQ(openPopup(), "");
    ASSERT_TRUE(isOpen());
    CWindowRenderer& popup = *renderer(kPopup);
    EXPECT_FALSE(popup.isChildWindow());
    WindowRect rect;
    ASSERT_TRUE(CVisibleWindows::windowRect(popup.window(), rect));
    EXPECT_EQ(rect.left, 120 + 100) << "below the button, in the middle of the window's top";
    EXPECT_EQ(rect.top, 90 + 20);
    paintNatively(popup);
    CLinearBitmap composed, shot;
    ASSERT_TRUE(composeTiles(popup, composed));
    ASSERT_TRUE(captureWindow(popup, shot));
#ifdef _WIN32
    EXPECT_TRUE(test::PngWriter::write(shot, "popup-open-wine.png"));
#else
    EXPECT_TRUE(test::PngWriter::write(shot, "popup-open-native.png"));
#endif
    EXPECT_EQ(shot.width(), 120);
    EXPECT_EQ(shot.height(), 80);
    EXPECT_EQ(firstDifference(composed, shot), "");
}

#ifdef _WIN32

TEST_F(PopupScreen, UnderWineAnotherTopLevelWindowClosesThePopup)
{
    ASSERT_EQ(openPopup(), "");
    ASSERT_TRUE(isOpen());
    const WindowHandle other = CVisibleWindows::createWindow(
        CWindowClass::instance().uiWindowClassName().chars16(), u"other",
        CVisibleWindows::kStylePopup | CVisibleWindows::kStyleVisible, {700, 90, 900, 290}, nullptr);
    ASSERT_NE(other, nullptr);
    SetActiveWindow(static_cast<HWND>(popupHandle()));
    pumpFor(100);
    ASSERT_TRUE(isOpen());
    popupHeard().clear();
    SetActiveWindow(static_cast<HWND>(other));
    pumpFor(300);
    EXPECT_FALSE(isOpen());
    EXPECT_EQ(popupHeard(), (std::vector<std::string>{"asked " + std::string(kPopup), "popup-closed ui.main.button"}));
    CWindowSystem::destroyWindow(other);
}

TEST_F(PopupScreen, UnderWineAWindowOfThePopupsSubtreeKeepsItOpen)
{
    ASSERT_EQ(openPopup(), "");
    ASSERT_EQ(secondaryWindow("inner", kPopup), "");
    CWindowRenderer* inner = renderer(std::string(kPopup) + ".inner");
    ASSERT_TRUE(inner && inner->isWindowCreated());
    SetActiveWindow(static_cast<HWND>(popupHandle()));
    pumpFor(100);
    ASSERT_TRUE(isOpen());
    SetActiveWindow(static_cast<HWND>(inner->window()));
    pumpFor(300);
    EXPECT_EQ(GetActiveWindow(), static_cast<HWND>(inner->window()));
    EXPECT_TRUE(isOpen());
    EXPECT_EQ(textOf(renderer(kPopup)->getAttrStringCopy(CString("popup-deactivated"))), "0");
}

// Another thread's window takes the foreground: the editor's thread is
// told that its application lost the activation, and the pop-up goes at once.
TEST_F(PopupScreen, UnderWineAnotherApplicationClosesThePopup)
{
    ASSERT_EQ(openPopup(), "");
    SetActiveWindow(static_cast<HWND>(popupHandle()));
    SetForegroundWindow(static_cast<HWND>(popupHandle()));
    pumpFor(100);
    ASSERT_TRUE(isOpen());
    std::atomic<bool> done{false};
    std::atomic<bool> shown{false};
    std::thread elsewhere([&] {
        const WindowHandle window = CVisibleWindows::createWindow(
            CWindowClass::instance().uiWindowClassName().chars16(), u"elsewhere",
            CVisibleWindows::kStylePopup | CVisibleWindows::kStyleVisible, {700, 300, 900, 500}, nullptr);
        SetForegroundWindow(static_cast<HWND>(window));
        shown = true;
        while (!done) {
            CWindowSystem::pumpMessages();
            CWindowSystem::waitForMessages(10);
        }
        CWindowSystem::destroyWindow(window);
    });
    while (!shown)
        pumpFor(10);
    pumpFor(300);
    done = true;
    elsewhere.join();
    EXPECT_FALSE(isOpen());
}

#endif

} // namespace
} // namespace zul::windows_test
