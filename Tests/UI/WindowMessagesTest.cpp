#include "UI/WindowMessages.h"

#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "Core/CString.h"
#include "Platform/CVisibleWindows.h"
#include "UI/CWindowClass.h"
#include "UI/CWindowEventTarget.h"
#include "UI/FocusOnClick.h"
#include "UI/RecordingTarget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifndef _WIN32
#include "Platform/Posix/CStandInWindows.h"

namespace zul {
namespace {

namespace M = WindowMessage;

constexpr int kAlt = 0x12, kControl = 0x11, kShift = 0x10;

// Packs a position as mouse messages carry it: x in the low 16 bits, y in the next 16. Going
// through uint16_t keeps the sign bits of a negative x out of y's half: points(-10, -3) is
// 0xFFFDFFF6, and the code under test has to read both halves back as signed.
intptr_t points(int x, int y)
{
    return static_cast<intptr_t>((uint32_t(uint16_t(y)) << 16) | uint16_t(x));
}

// Puts a signed value into bits 16 to 31 above the flags: withHigh(-120, 0x01) is 0xFF880001. The
// low part is not masked, so it must fit in 16 bits or it would run into the high one.
uintptr_t withHigh(int high, uintptr_t low)
{
    return (uintptr_t(uint16_t(high)) << 16) | low;
}

// The hook's key data: repeat count 1 and the scan code.
intptr_t keyData(uint32_t scanCode)
{
    return static_cast<intptr_t>(1 | (scanCode << 16));
}

// One message together with the state it meets and the events it must give. An empty events list
// means that the message must send nothing.
struct Row {
    const char* what;
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
    // Where the window stands on the screen; client positions in lParam are expected back with its
    // left and top added.
    WindowRect windowRect;
    std::vector<int> keysDown;
    int translationCount; // what ToUnicode gives for wParam
    std::u16string translation;
    bool keepsFocus;
    std::vector<std::string> events;
};

// Both origins differ from 0, so a missing conversion to screen coordinates shows up. The second
// has a negative left edge, so coordinates wrongly read as unsigned show up too.
const WindowRect kPrimary{100, 200, 500, 600};
const WindowRect kLeftMonitor{-1920, 10, -1520, 410};

// Events are compared as whole strings with their attributes in alphabetical order, so a new
// attribute on an event changes each row that expects this event.
const std::vector<Row>& rows()
{
    // Button and move rows expect screen positions: client (10, 20) in kPrimary gives 110, 220,
    // and (-10, -3) in kLeftMonitor gives -1930, 7. Wheel rows expect lParam unchanged, because
    // Windows sends wheel positions in screen coordinates already. Shift and Ctrl of a mouse
    // message come from the wParam bits 0x04 and 0x08, while Alt has no bit there and must be read
    // from the key state. The wheel delta is just a direction: a distance of 360 still gives 1.
    static const std::vector<Row> table = {
        {"double click of the left button",
         M::kLeftDoubleClick,
         0x01,
         points(10, 20),
         kPrimary,
         {},
         0,
         u"",
         false,
         {"mouse-button button=76 is-alt=0 is-button-down=1 is-button-l=1 is-button-r=0 is-ctrl=0 is-double-click=1 "
          "is-shift=0 x=110 y=220"}},
        {"its up message",
         M::kLeftUp,
         0x0C,
         points(10, 20),
         kPrimary,
         {kAlt},
         0,
         u"",
         false,
         {"mouse-button button=76 is-alt=1 is-button-down=0 is-button-l=0 is-button-r=0 is-ctrl=1 is-double-click=0 "
          "is-shift=1 x=110 y=220"}},
        {"middle press",
         M::kMiddleDown,
         0x02,
         points(0, 0),
         kPrimary,
         {},
         0,
         u"",
         false,
         {"mouse-button button=77 is-alt=0 is-button-down=1 is-button-l=0 is-button-r=1 is-ctrl=0 is-double-click=0 "
          "is-shift=0 x=100 y=200"}},
        {"the system's first x-button is button 2",
         M::kXDown,
         withHigh(1, 0x20),
         points(1, 2),
         kPrimary,
         {},
         0,
         u"",
         false,
         {"mouse-xbutton button=88 is-button-down=1 is-ctrl=0 is-double-click=0 is-shift=0 is-xbutton1=0 "
          "is-xbutton2=1 x=101 xbutton=2 y=202"}},
        {"the second is button 1",
         M::kXDoubleClick,
         withHigh(2, 0x40 | 0x08),
         points(1, 2),
         kPrimary,
         {},
         0,
         u"",
         false,
         {"mouse-xbutton button=88 is-button-down=1 is-ctrl=1 is-double-click=1 is-shift=0 is-xbutton1=1 "
          "is-xbutton2=0 x=101 xbutton=1 y=202"}},
        {"an unknown x-button has no number",
         M::kXUp,
         withHigh(3, 0),
         points(1, 2),
         kPrimary,
         {},
         0,
         u"",
         false,
         {"mouse-xbutton button=88 is-button-down=0 is-ctrl=0 is-double-click=0 is-shift=0 is-xbutton1=0 "
          "is-xbutton2=0 x=101 y=202"}},
        {"wheel away from the user",
         M::kWheel,
         withHigh(360, 0),
         points(-1000, 30),
         kPrimary,
         {},
         0,
         u"",
         false,
         {"mouse-wheel delta=1 is-alt=0 is-button-l=0 is-button-r=0 is-ctrl=0 is-shift=0 x=-1000 y=30"}},
        {"wheel toward the user",
         M::kWheel,
         withHigh(-120, 0x01),
         points(5, 6),
         kPrimary,
         {},
         0,
         u"",
         false,
         {"mouse-wheel delta=-1 is-alt=0 is-button-l=1 is-button-r=0 is-ctrl=0 is-shift=0 x=5 y=6"}},
        {"wheel distance 0 counts toward the user",
         M::kWheel,
         withHigh(0, 0),
         points(5, 6),
         kPrimary,
         {},
         0,
         u"",
         false,
         {"mouse-wheel delta=-1 is-alt=0 is-button-l=0 is-button-r=0 is-ctrl=0 is-shift=0 x=5 y=6"}},
        {"press on a monitor left of the primary one",
         M::kRightDown,
         0x02,
         points(5, 7),
         kLeftMonitor,
         {},
         0,
         u"",
         false,
         {"mouse-button button=82 is-alt=0 is-button-down=1 is-button-l=0 is-button-r=1 is-ctrl=0 is-double-click=0 "
          "is-shift=0 x=-1915 y=17"}},
        {"captured move left of the window",
         M::kMouseMove,
         0,
         points(-10, -3),
         kLeftMonitor,
         {},
         0,
         u"",
         false,
         {"mouse-move is-alt=0 is-button-l=0 is-button-r=0 is-ctrl=0 is-shift=0 x=-1930 y=7"}},
        {"Ctrl+C",
         M::kHookKeyDown,
         'C',
         keyData(0x2E),
         kPrimary,
         {kControl},
         1,
         u"\x03",
         false,
         {"key-press is-alt=0 is-ctrl=1 is-shift=0 keycode=67"}},
        {"Ctrl+H is Backspace",
         M::kHookKeyDown,
         'H',
         keyData(0x23),
         kPrimary,
         {kControl},
         1,
         u"\x08",
         false,
         {"key-press is-alt=0 is-ctrl=1 is-shift=0 keycode=32516"}},
        {"Left arrow",
         M::kHookKeyDown,
         0x25,
         keyData(0x4B),
         kPrimary,
         {},
         0,
         u"",
         false,
         {"key-press is-alt=0 is-ctrl=0 is-shift=0 keycode=32523"}},
        {"Shift alone on release",
         M::kHookKeyUp,
         0x10,
         keyData(0x2A),
         kPrimary,
         {kShift},
         0,
         u"",
         false,
         {"key-release is-alt=0 is-ctrl=0 is-shift=1 keycode=32531"}},
        {"Escape",
         M::kHookKeyDown,
         0x1B,
         keyData(0x01),
         kPrimary,
         {},
         1,
         u"\x1B",
         false,
         {"key-press is-alt=0 is-ctrl=0 is-shift=0 keycode=32513"}},
        {"a dead key gives nothing", M::kHookKeyDown, 0xDD, keyData(0x0D), kPrimary, {}, -1, u"\x00B4", false, {}},
        {"an unmapped key without a character", M::kHookKeyDown, 0x7A, keyData(0x57), kPrimary, {}, 0, u"", false, {}},
        {"an accent that does not combine gives two characters",
         M::kHookKeyDown,
         'Q',
         keyData(0x10),
         kPrimary,
         {},
         2,
         u"\x00B4q",
         false,
         {"key-press is-alt=0 is-ctrl=0 is-shift=0 keycode=180",
          "key-press is-alt=0 is-ctrl=0 is-shift=0 keycode=113"}},
        {"close only runs its event", M::kClose, 0, 0, kPrimary, {}, 0, u"", false, {"close-app"}},
        {"activation", M::kActivate, 1, 0, kPrimary, {}, 0, u"", false, {"activate-window"}},
        {"deactivation", M::kActivate, withHigh(1, 0), 0, kPrimary, {}, 0, u"", false, {"deactivate-window"}},
        {"focus lost to a window outside the editor",
         M::kKillFocus,
         0x999,
         0,
         kPrimary,
         {},
         0,
         u"",
         false,
         {"focus-lost"}},
        {"focus moving to a helper window is kept", M::kKillFocus, 0x999, 0, kPrimary, {}, 0, u"", true, {}},
        {"leave", M::kMouseLeave, 0, 0, kPrimary, {}, 0, u"", false, {"mouse-exit"}},
        {"another application becomes active without a pop-up", M::kActivateApp, 0, 0, kPrimary, {}, 0, u"", false, {}},
        {"a message of no interest", 0x0024, 0, 0, kPrimary, {}, 0, u"", false, {}},
    };
    return table;
}

// Gives each test a fresh pop-up window of a class that runs uiWindowProc. The class name is kept
// as a member because TearDown needs the same wide string again to unregister it.
class WindowMessages : public testing::Test {
protected:
    CStandInWindows& windows = CStandInWindows::instance();
    CString className = CString("WindowMessagesTest").toWide();
    WindowHandle window = nullptr;

    void SetUp() override
    {
        // Required as an output argument only; the tests do not look at it.
        bool registered = false;
        CWindowSystem::registerVisibleClassOnce(className.chars16(), &uiWindowProc, 0xB, registered);
        window =
            CVisibleWindows::createWindow(className.chars16(), u"", CVisibleWindows::kStylePopup, kPrimary, nullptr);
        // Comes last, so that whatever creating the window left in the script or the log is not
        // taken for the work of a test.
        windows.resetScript();
    }
    void TearDown() override
    {
        // The window goes before its class, since Windows refuses to unregister a class that still
        // has windows.
        CWindowSystem::destroyWindow(window);
        CWindowSystem::unregisterClass(className.chars16());
        windows.resetScript();
    }
    void script(const Row& row)
    {
        windows.resetScript();
        CVisibleWindows::setWindowPos(window, row.windowRect, 0);
        std::lock_guard<std::mutex> guard(windows.lock);
        // Drops what moving the window may have logged, leaving the log to the message under test.
        windows.callLog.clear();
        // The top bit of the 16-bit key state is the one that means "held down" in Windows.
        for (int key : row.keysDown)
            windows.keyStates[key] = int16_t(0x8000);
        // Filed under the virtual-key code, which is the wParam of a key message; other messages
        // leave the count at 0.
        if (row.translationCount != 0)
            windows.translations[uint32_t(row.wParam)] = {row.translationCount, row.translation};
    }
};

TEST_F(WindowMessages, TableOfMessagesGivesItsEvents)
{
    for (const Row& row : rows()) {
        script(row);
        RecordingTarget target;
        // Pretends that leave tracking is already on, so the move row needs no tracking request.
        // The requests have a test of their own.
        target.trackingLeave = true;
        target.keepsFocus = row.keepsFocus;
        intptr_t result = 0;
        EXPECT_EQ(translateWindowMessage(window, row.message, row.wParam, row.lParam, target, result), nullptr)
            << row.what;
        EXPECT_EQ(target.events, row.events) << row.what;
        EXPECT_EQ(result, 0) << row.what;
    }
}

// The scan code is taken from bits 16 and up of lParam. The release adds bits 31 and 30, so those
// upper bits read 0xC01E; only the release bit 0x8000 may be passed on, giving 0x801E.
TEST_F(WindowMessages, KeysPassTheirScanCodeWithTheReleaseBit)
{
    RecordingTarget target;
    intptr_t result = 0;
    translateWindowMessage(window, M::kHookKeyDown, 'A', keyData(0x1E), target, result);
    translateWindowMessage(window, M::kHookKeyUp, 'A', keyData(0x1E) | intptr_t(0xC0000000u), target, result);
    EXPECT_EQ(windows.scanCodes, (std::vector<uint32_t>{0x1E, 0x801E}));
}

// The log is not cleared between the steps, so the single SetFocus entry of the left press must
// still be alone after the release, the x-button press and the right press with the setting off.
TEST_F(WindowMessages, PressTakesTheFocusUnlessTurnedOffAndXButtonsNever)
{
    RecordingTarget target;
    intptr_t result = 0;
    const std::string focus = "SetFocus " + std::to_string(reinterpret_cast<uintptr_t>(window));
    translateWindowMessage(window, M::kLeftDown, 1, 0, target, result);
    translateWindowMessage(window, M::kLeftUp, 0, 0, target, result);
    translateWindowMessage(window, M::kXDown, withHigh(1, 0), 0, target, result);
    EXPECT_EQ(windows.callLog, std::vector<std::string>{focus});
    setFocusOnClick(false);
    translateWindowMessage(window, M::kRightDown, 2, 0, target, result);
    // The setting belongs to neither the window nor the target, so leaving it off would carry over
    // into later tests.
    setFocusOnClick(true);
    EXPECT_EQ(windows.callLog, std::vector<std::string>{focus});
}

// The first move asks for tracking and sets trackingLeave, which keeps the second move from asking
// again. The leave message clears the flag, so the third move asks anew: two entries for three
// moves.
TEST_F(WindowMessages, LeaveIsTrackedOnceUntilThePointerLeaves)
{
    RecordingTarget target;
    intptr_t result = 0;
    translateWindowMessage(window, M::kMouseMove, 0, 0, target, result);
    translateWindowMessage(window, M::kMouseMove, 0, 0, target, result);
    EXPECT_TRUE(target.trackingLeave);
    translateWindowMessage(window, M::kMouseLeave, 0, 0, target, result);
    EXPECT_FALSE(target.trackingLeave);
    translateWindowMessage(window, M::kMouseMove, 0, 0, target, result);
    const std::string track = "TrackMouseEvent " + std::to_string(reinterpret_cast<uintptr_t>(window));
    EXPECT_EQ(windows.callLog, (std::vector<std::string>{track, track}));
}

// Each paint fails on purpose, to show that EndPaint still follows BeginPaint when the event
// returns an error.
TEST_F(WindowMessages, PaintCutsItsRectangleToTheContentAndEndsAlsoOnError)
{
    RecordingTarget target;
    target.failingEvent = "paint";
    intptr_t result = 0;
    translateWindowMessage(window, M::kPaint, 0, 0, target, result);
    EXPECT_TRUE(target.events.empty()) << "no update rectangle: no paint";
    const std::string handle = std::to_string(reinterpret_cast<uintptr_t>(window));
    // The paint's rectangle comes with BeginPaint: the system is asked once.
    EXPECT_EQ(windows.callLog, (std::vector<std::string>{"BeginPaint " + handle, "EndPaint " + handle}));

    // The content is 101 x 50: nothing beyond it is painted, and the
    // context's clip stays as it was (the window keeps its context).
    struct Case {
        WindowRect dirty;
        std::vector<std::string> events;
    };
    // The second rectangle is cut at the content's edges: 101 - 90 = 11 wide and 50 - 40 = 10
    // high. The third starts at x = 150, right of the content, so nothing remains and no event is
    // sent.
    const Case cases[] = {
        {{3, 4, 30, 14}, {"paint height=10 width=27 x=3 y=4"}},
        {{90, 40, 200, 300}, {"paint height=10 width=11 x=90 y=40"}},
        {{150, 0, 200, 20}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dirty.left);
        target.events.clear();
        // Cleared so that the context of the case before cannot satisfy the check below.
        target.paintContext = nullptr;
        windows.callLog.clear();
        CVisibleWindows::invalidate(window, &c.dirty);
        CError* error = translateWindowMessage(window, M::kPaint, 0, 0, target, result);
        EXPECT_EQ(target.events, c.events);
        // Without an event there is nothing to fail: no error comes back and the origin is not
        // set, yet the BeginPaint and EndPaint pair is still needed.
        if (c.events.empty()) {
            EXPECT_EQ(error, nullptr);
            EXPECT_EQ(windows.callLog, (std::vector<std::string>{"BeginPaint " + handle, "EndPaint " + handle}));
            continue;
        }
        CString text;
        ASSERT_TRUE(CError::extractText(error, text, true));
        EXPECT_NE(narrow(text).find("Sources/UI/CWindowProc"), std::string::npos) << narrow(text);
        EXPECT_EQ(target.paintContext, reinterpret_cast<DeviceContext>(window));
        EXPECT_EQ(windows.callLog,
                  (std::vector<std::string>{"BeginPaint " + handle, "SetWindowOrgEx 0,0", "EndPaint " + handle}));
    }
}

// A context in wParam replaces the one from BeginPaint, so the update rectangle has to be asked
// for with GetUpdateRect. Invalidating with a null rectangle covers the whole content, hence 101 x
// 50.
TEST_F(WindowMessages, PaintIntoTheCallersContextNeedsNoBeginPaint)
{
    RecordingTarget target;
    intptr_t result = 0;
    CVisibleWindows::invalidate(window, nullptr);
    // An arbitrary value that differs from the window's handle, so the check can tell which of the
    // two contexts reached the target.
    auto* context = reinterpret_cast<DeviceContext>(uintptr_t(0x4242));
    translateWindowMessage(window, M::kPaint, reinterpret_cast<uintptr_t>(context), 0, target, result);
    EXPECT_EQ(target.events, std::vector<std::string>{"paint height=50 width=101 x=0 y=0"});
    EXPECT_EQ(target.paintContext, context);
    const std::string handle = std::to_string(reinterpret_cast<uintptr_t>(window));
    EXPECT_EQ(windows.callLog, (std::vector<std::string>{"GetUpdateRect " + handle, "SetWindowOrgEx 0,0"}));
}

// The two messages together give one close-window, and it goes to the pop-up; the target itself
// must get no event.
TEST_F(WindowMessages, AnotherApplicationClosesThePopUp)
{
    RecordingTarget target, popup;
    target.popup = &popup;
    intptr_t result = 0;
    translateWindowMessage(window, M::kActivateApp, 1, 0, target, result);
    translateWindowMessage(window, M::kActivateApp, 0, 0, target, result);
    EXPECT_TRUE(target.events.empty());
    EXPECT_EQ(popup.events, std::vector<std::string>{"close-window"});
}

// The key translates to two characters, which would be two key-press events. The target records
// the first although it fails, so a size of 1 shows that the second was never sent.
TEST_F(WindowMessages, KeyErrorStopsTheCharacters)
{
    RecordingTarget target;
    target.failingEvent = "key-press";
    {
        // The inner block gives the lock back before the message is translated.
        std::lock_guard<std::mutex> guard(windows.lock);
        windows.translations['Q'] = {2, u"ab"};
    }
    intptr_t result = 0;
    CError* error = translateWindowMessage(window, M::kHookKeyDown, 'Q', keyData(0x10), target, result);
    EXPECT_NE(error, nullptr);
    CString text;
    CError::extractText(error, text, true);
    EXPECT_EQ(target.events.size(), 1u);
}

TEST_F(WindowMessages, WindowProcedureAnswersEraseAndFallsBackWithoutTarget)
{
    EXPECT_EQ(CVisibleWindows::sendMessage(window, M::kEraseBackground, 0, 0), 0);
    RecordingTarget target;
    // Makes the target reachable for the window procedure. It is a local object, so the user data
    // must be cleared again before the test ends, because TearDown destroys the window later.
    CWindowSystem::setUserData(window, static_cast<CWindowEventTarget*>(&target));
    EXPECT_EQ(CVisibleWindows::sendMessage(window, M::kEraseBackground, 0, 0), 0);
    EXPECT_EQ(CVisibleWindows::sendMessage(window, M::kClose, 0, 0), 0);
    target.failingEvent = "close-app";
    EXPECT_EQ(CVisibleWindows::sendMessage(window, M::kClose, 0, 0), 0) << "the error is logged, not returned";
    CWindowSystem::setUserData(window, nullptr);
    EXPECT_EQ(CVisibleWindows::sendMessage(window, M::kClose, 0, 0), 0);
    // The entries come from the successful and the failing close; the one sent after the user data
    // was cleared adds none.
    EXPECT_EQ(target.events, (std::vector<std::string>{"close-app", "close-app"}));
}

// The flags tell whether this object registered the class itself, so they stay false for the
// second object, which finds the names taken. The inner block ends before the last checks, because
// the classes must be gone once both objects are destroyed.
TEST(WindowClass, RegistersTheUIWindowClassOnceAndLeavesAnExistingOne)
{
    auto& windows = CStandInWindows::instance();
    {
        CWindowClass first;
        ASSERT_EQ(first.init(CString("TestClasses")), nullptr);
        EXPECT_TRUE(first.isUIWindowClassRegistered());
        // 0x2B is 0x08 for double clicks, 0x03 for the repaint on a change of width or height, and
        // 0x20 for the window's own context.
        EXPECT_EQ(windows.visibleClassStyles.at(u"TestClassesUIWindow"), 0x2Bu)
            << "double clicks, a whole repaint at resizes and a drawing context of its own";
        CWindowClass second;
        ASSERT_EQ(second.init(CString("TestClasses")), nullptr);
        EXPECT_FALSE(second.isUIWindowClassRegistered());
        EXPECT_FALSE(second.isBridgeClassRegistered());
    }
    EXPECT_EQ(windows.classes.count(u"TestClassesUIWindow"), 0u);
    EXPECT_EQ(windows.classes.count(u"TestClassesBridge"), 0u);
}

} // namespace
} // namespace zul
#endif
