#pragma once

#include "Platform/CVisibleWindows.h"
#include "Platform/CWindowSystem.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace zul {

// The shared state of the native stand-in window system: classes, windows,
// the per-thread message queues and the timers on the virtual clock. One
// mutex guards all of it; window procedures are always called without it.
class CStandInWindows {
public:
    struct Window {
        WindowProc procedure = nullptr;
        void* userData = nullptr;
        uint32_t ownerThread = 0;
        std::u16string className;
        // Visible windows only.
        std::u16string title;
        uint32_t style = 0;
        uint32_t exStyle = 0;
        WindowHandle parent = nullptr;
        bool shown = false;
        WindowRect rect;
        bool updatePending = false;
        WindowRect update; // client pixels
    };
    // What ToUnicode gives for a virtual key: the count and the characters.
    struct Translation {
        int count = 0;
        std::u16string characters;
    };
    struct Message {
        WindowHandle window = nullptr;
        uint32_t message = 0;
        uintptr_t wParam = 0;
        intptr_t lParam = 0;
    };
    struct Timer {
        uint32_t period = 0;
        uint64_t due = 0;
        uint64_t order = 0; // breaks ties between timers due at the same time
        bool messagePending = false;
    };
    using TimerKey = std::pair<WindowHandle, uintptr_t>;

    static CStandInWindows& instance();
    // The calling thread's last error, shared by every stand-in service.
    static void setLastError(uint32_t code);
    static uint32_t lastError();

    std::mutex lock;
    std::condition_variable queued;
    std::map<std::u16string, WindowProc> classes;
    // The style of each class of visible windows (all with the arrow cursor
    // and no background brush).
    std::map<std::u16string, uint32_t> visibleClassStyles;
    std::map<WindowHandle, Window> windows;
    std::map<uint32_t, std::deque<Message>> queues;
    std::map<TimerKey, Timer> timers;
    // Back (first) to front.
    std::vector<WindowHandle> zOrder;
    WindowHandle focus = nullptr;
    WindowHandle capture = nullptr;
    // The calls a test wants to see, in order ("SetFocus", "BeginPaint", ...).
    std::vector<std::string> callLog;
    // The fake monitors, the primary one first: bounds and work areas.
    struct Monitor {
        WindowRect bounds;
        WindowRect workArea;
    };
    // One 1920 x 1080 primary monitor with a task bar of 40 pixels.
    static constexpr Monitor kPrimaryMonitor{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}};
    std::vector<Monitor> monitors{kPrimaryMonitor};
    // The scripted pointer.
    int32_t cursorX = 0;
    int32_t cursorY = 0;
    // The scripted keyboard: GetKeyState results and ToUnicode translations
    // (a virtual key without one gives 0), and the scan codes it was given.
    int16_t keyStates[256] = {};
    std::map<uint32_t, Translation> translations;
    std::vector<uint32_t> scanCodes;
    uintptr_t nextHandle = 0x10000;
    uint64_t nextTimerOrder = 0;
    uint64_t now = 0;

    // Clears the windows' visible state, the log and the keyboard script.
    void resetScript();
    // The mouse as a device moves it (SendInput without
    // MOUSEEVENTF_ABSOLUTE): by dx, dy from where the pointer is, which is
    // where the last SetCursorPos put it if that came later than the last
    // move; the window with the capture, else the top one under the
    // pointer, hears WM_MOUSEMOVE at once with the MK_ buttons given, in its
    // client pixels. Called without the lock.
    static void moveMouseBy(int32_t dx, int32_t dy, uintptr_t buttons);
    // All of these expect the lock to be held.
    void log(const std::string& call, WindowHandle window);
    // A new window of the class, owned by the calling thread.
    WindowHandle addWindow(const char16_t* className, WindowProc procedure);
    void queue(uint32_t thread, const Message& message);
    // The window that hears the mouse at a screen point: the one with the
    // capture, else the top one shown there, else null; and the point in
    // its client pixels as WM_MOUSEMOVE carries it.
    WindowHandle mouseTarget(int32_t x, int32_t y, intptr_t& clientPoint);
    void dropTimerMessage(const TimerKey& key);
};

} // namespace zul
