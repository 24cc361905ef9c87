// The UI window class on the real system: registration, a real window, its
// title, injected messages, a blit caught from the screen, and the caller's
// floating-point state.
#ifdef _WIN32
#include "Platform/CGdiSurface.h"
#include "Platform/CVisibleWindows.h"
#include "Support/PngWriter.h"
#include "UI/CWindowClass.h"
#include "UI/RecordingTarget.h"
#include "UI/WindowMessages.h"
#include "UI/Windows/CLinearBitmapDC.h"

#include <gtest/gtest.h>

#include <float.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace zul {
namespace {

namespace M = WindowMessage;

// A pop-up window has neither caption nor border, so client point (0, 0) is the top left corner of
// the window rectangle; the screen capture and the expected event coordinates depend on that.
constexpr uint32_t kStyle = CVisibleWindows::kStylePopup | CVisibleWindows::kStyleVisible;
const char16_t kTitle[] = u"TavelEQ \u2014 \u00C9diteur \u2713 2.1";

// Packs a point as mouse messages carry it, x in the low word and y in the high word. points(-300,
// 30) gives 0x001EFED4: the cast to 16 bits keeps the sign bits of x out of y's half.
intptr_t points(int x, int y)
{
    return static_cast<intptr_t>((uint32_t(uint16_t(y)) << 16) | uint16_t(x));
}

// Records the control word that the events run under.
class WordRecordingTarget : public RecordingTarget {
public:
    // Stays 0 when no event arrives. _RC_NEAR is 0 as well, so the rounding check alone would not
    // notice that; the exception mask check does.
    unsigned insideWord = 0;
    CError* runWindowEvent(const CString& name, CAttrMap* attrs) override
    {
        insideWord = _controlfp(0, 0);
        return RecordingTarget::runWindowEvent(name, attrs);
    }
};

class UIWindow : public testing::Test {
protected:
    CWindowClass classes;
    WindowHandle window = nullptr;
    WindowRect rect;

    void SetUp() override
    {
        ASSERT_EQ(classes.init(CString("ZulWineTest")), nullptr);
        window = CVisibleWindows::createWindow(classes.uiWindowClassName().chars16(), kTitle, kStyle,
                                               {40, 50, 40 + 256, 50 + 192}, nullptr);
        ASSERT_NE(window, nullptr) << CWindowSystem::lastError();
        CWindowSystem::pumpMessages();
        ASSERT_TRUE(CVisibleWindows::windowRect(window, rect));
    }
    void TearDown() override
    {
        // A test's target is a local of its body and is gone by now, so the window must forget it
        // before destruction sends its last messages.
        CWindowSystem::setUserData(window, nullptr);
        CWindowSystem::destroyWindow(window);
    }
};

TEST_F(UIWindow, SecondRegistrationSucceedsAndLeavesTheClasses)
{
    EXPECT_TRUE(classes.isUIWindowClassRegistered());
    EXPECT_TRUE(classes.isBridgeClassRegistered());
    CWindowClass again;
    // The class names are taken by now; init still returns no error, and the flags stay false
    // because this object registered nothing itself.
    EXPECT_EQ(again.init(CString("ZulWineTest")), nullptr);
    EXPECT_FALSE(again.isUIWindowClassRegistered());
    EXPECT_FALSE(again.isBridgeClassRegistered());
}

TEST_F(UIWindow, TitleReadsBackWhole)
{
    char16_t title[64] = {};
    const int length = CVisibleWindows::title(window, title, 64);
    EXPECT_EQ(std::u16string(title, length), std::u16string(kTitle));
    ASSERT_TRUE(CVisibleWindows::setTitle(window, u"\u00DCbersicht"));
    CVisibleWindows::title(window, title, 64);
    EXPECT_EQ(std::u16string(title), u"\u00DCbersicht");
}

TEST_F(UIWindow, InjectedMessagesGiveTheirEvents)
{
    RecordingTarget target;
    CWindowSystem::setUserData(window, static_cast<CWindowEventTarget*>(&target));
    // Button messages carry client coordinates, their events screen coordinates: with the window
    // at (40, 50), the point (10, 20) is expected as x=50 y=70.
    const std::string x = std::to_string(rect.left + 10), y = std::to_string(rect.top + 20);
    struct Sent {
        uint32_t message;
        uintptr_t wParam;
        intptr_t lParam;
        std::string event;
    };
    // A wheel message already holds screen coordinates, so its row expects -300 and 30 without the
    // window's offset. Its zero wParam, which means no rotation, is expected as a step of -1.
    const Sent sent[] = {
        {M::kLeftDoubleClick, 0x01, points(10, 20),
         "mouse-button button=76 is-alt=0 is-button-down=1 is-button-l=1 is-button-r=0 is-ctrl=0 is-double-click=1 "
         "is-shift=0 x=" +
             x + " y=" + y},
        {M::kXDown, (1u << 16) | 0x20, points(10, 20),
         "mouse-xbutton button=88 is-button-down=1 is-ctrl=0 is-double-click=0 is-shift=0 is-xbutton1=0 "
         "is-xbutton2=1 x=" +
             x + " xbutton=2 y=" + y},
        {M::kWheel, 0, points(-300, 30),
         "mouse-wheel delta=-1 is-alt=0 is-button-l=0 is-button-r=0 is-ctrl=0 is-shift=0 x=-300 y=30"},
        {M::kHookKeyDown, 0x25, 1 | (0x4B << 16), "key-press is-alt=0 is-ctrl=0 is-shift=0 keycode=32523"},
        {M::kClose, 0, 0, "close-app"},
    };
    for (const Sent& message : sent) {
        // Sending returns after the window procedure has run, so the event is there without
        // pumping; clearing first makes each row match exactly one event.
        target.events.clear();
        EXPECT_EQ(CVisibleWindows::sendMessage(window, message.message, message.wParam, message.lParam), 0);
        EXPECT_EQ(target.events, std::vector<std::string>{message.event});
    }
    // The last row sent a close, which the system's default handling answers by destroying the
    // window; a readable rectangle shows that this did not happen.
    WindowRect still;
    EXPECT_TRUE(CVisibleWindows::windowRect(window, still)) << "closing is the editor's decision";
}

// What the screen shows at the window's place.
void captureScreenAt(const WindowRect& rect, CLinearBitmapDC& shot)
{
    DeviceContext screen = CGdiSurface::windowContext(nullptr);
    ASSERT_TRUE(CGdiSurface::blit(shot.context(), 0, 0, shot.width(), shot.height(), screen, rect.left, rect.top));
    CGdiSurface::releaseContext(nullptr, screen);
    // GDI may batch drawing, and rgbAt reads the bitmap's memory directly, so the batch has to be
    // finished first.
    CGdiSurface::flush();
}

uint32_t rgbAt(CLinearBitmapDC& bitmap, int32_t x, int32_t y)
{
    uint32_t pixel;
    std::memcpy(&pixel, bitmap.pixelAt(x, y), 4);
    return pixel & 0xFFFFFF;
}

// The display server maps a new window some time after it is made, the
// later the busier the machine, and a blit into a window not yet shown is
// lost: the tile is blitted again until the screen shows it, within a
// limit only a real fault reaches.
TEST_F(UIWindow, BlittedTileReachesTheScreen)
{
    CLinearBitmapDC tile;
    ASSERT_EQ(tile.resize(128, 128), nullptr);
    for (int32_t row = 0; row < 128; ++row)
        for (int32_t column = 0; column < 128; ++column) {
            // The single differing pixel in the top left corner reveals a tile that arrives
            // flipped or shifted, which one even colour would hide.
            const uint32_t value = row == 0 && column == 0 ? 0x00FF0000 : 0x00204060;
            std::memcpy(tile.pixelAt(column, row), &value, 4);
        }
    CLinearBitmapDC shot;
    ASSERT_EQ(shot.resize(rect.right - rect.left, rect.bottom - rect.top), nullptr);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    do {
        DeviceContext windowDC = CGdiSurface::windowContext(window);
        ASSERT_NE(windowDC, nullptr);
        tile.blit(windowDC, 0, 0);
        CGdiSurface::releaseContext(window, windowDC);
        CGdiSurface::flush();
        captureScreenAt(rect, shot);
        if (rgbAt(shot, 0, 0) == 0xFF0000u && rgbAt(shot, 1, 1) == 0x204060u)
            break;
        CWindowSystem::pumpMessages();
        CWindowSystem::waitForMessages(10);
    } while (std::chrono::steady_clock::now() < limit);
    // Written whether the loop matched or ran out of time, so a failed run also leaves a picture
    // to look at.
    EXPECT_TRUE(test::PngWriter::write(shot, "ui-window-capture.png"));
    EXPECT_EQ(rgbAt(shot, 0, 0), 0xFF0000u);
    EXPECT_EQ(rgbAt(shot, 1, 1), 0x204060u);
}

TEST_F(UIWindow, CallersControlWordIsUnchanged)
{
    WordRecordingTarget target;
    CWindowSystem::setUserData(window, static_cast<CWindowEventTarget*>(&target));
    const unsigned before = _controlfp(0, 0);
    // Rounding toward zero with the division-by-zero exception unmasked.
    _controlfp(_RC_CHOP | (_MCW_EM & ~_EM_ZERODIVIDE), _MCW_RC | _MCW_EM);
    // Read back instead of built from the constants, because the word also holds bits outside the
    // two masks set here.
    const unsigned caller = _controlfp(0, 0);
    CVisibleWindows::sendMessage(window, M::kClose, 0, 0);
    const unsigned after = _controlfp(0, 0);
    // Restored before the checks, so that a failing one is not reported under the altered rounding
    // and exceptions.
    _controlfp(before, _MCW_RC | _MCW_EM);
    EXPECT_EQ(after, caller);
    // The event must see round-to-nearest with all exceptions masked, although the caller had set
    // neither.
    EXPECT_EQ(target.insideWord & _MCW_RC, unsigned(_RC_NEAR));
    EXPECT_EQ(target.insideWord & _MCW_EM, unsigned(_MCW_EM));
    EXPECT_EQ(target.events, std::vector<std::string>{"close-app"});
}

} // namespace
} // namespace zul
#endif
