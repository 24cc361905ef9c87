#pragma once

#include <cstdint>

// Window handles keep the system's own type so that the Win32 layer needs no
// casts; natively the type stays incomplete and handles are plain numbers.
struct HWND__;

// Window procedures use the system's calling convention, which differs from
// the default one only on 32-bit x86 Windows.
#if defined(_WIN32) && defined(__i386__)
#define ZUL_WINDOW_CALLBACK __attribute__((__stdcall__))
#else
#define ZUL_WINDOW_CALLBACK
#endif

namespace zul {

using WindowHandle = HWND__*;
using WindowProc = intptr_t(ZUL_WINDOW_CALLBACK*)(WindowHandle window, uint32_t message, uintptr_t wParam,
                                                  intptr_t lParam);

// The hidden windows, window classes, posted messages and window timers that
// timers and event bridges are built on. Every call keeps the Win32 contract:
// failures set the calling thread's last error, messages posted to a window
// are handled in posting order by the thread that created it, and timer
// messages arrive on that thread while it runs its message loop.
//
// In the product these are the user32 calls. The native build has a stand-in
// window system with the same contract: per-thread message queues that a
// test pumps by hand and window timers driven by a virtual clock that the
// test advances (CStandInTimerDriver), so that ordering, cross-thread posting
// and destruction during delivery are tested deterministically.
class CWindowSystem {
public:
    // Win32 codes the callers and tests name.
    static constexpr uint32_t kErrorClassAlreadyExists = 1410;
    static constexpr uint32_t kErrorInvalidWindowHandle = 1400;
    static constexpr uint32_t kErrorClassDoesNotExist = 1411;
    static constexpr uint32_t kErrorClassHasWindows = 1412;
    static constexpr uint32_t kTimerMessage = 0x0113;   // WM_TIMER
    static constexpr uint32_t kDestroyMessage = 0x0002; // WM_DESTROY

    // The module that holds this code (the plug-in library, or a test
    // program): the instance of every class and window it creates.
    static void* moduleHandle();
    static uint32_t lastError();

    // A plain class description: this procedure and the module, no style,
    // icon, cursor, brush, menu or extra bytes.
    static bool registerClass(const char16_t* name, WindowProc procedure);
    static bool unregisterClass(const char16_t* name);
    // registerClass for a process-wide class record: a class of that name
    // that already exists counts as success, and registeredHere tells whether
    // this call registered it (and its owner must unregister it). Returns 0
    // or the system's error code.
    static uint32_t registerClassOnce(const char16_t* name, WindowProc procedure, bool& registeredHere);
    // registerClassOnce for a class of visible windows: the extended class
    // record with this style and the system's arrow cursor, and no
    // background brush, so the system never paints a window's background.
    static uint32_t registerVisibleClassOnce(const char16_t* name, WindowProc procedure, uint32_t style,
                                             bool& registeredHere);

    // A hidden tool-window pop-up of the class at position and size 0 with no
    // title, parent or menu; null on failure.
    static WindowHandle createHiddenWindow(const char16_t* className);
    // Only the creating thread may destroy a window. Messages still queued
    // for it are discarded and its timers stop.
    static bool destroyWindow(WindowHandle window);
    static void setUserData(WindowHandle window, void* data);
    static void* userData(WindowHandle window);

    // Non-blocking; callable from any thread.
    static bool postMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
    static intptr_t defaultProcedure(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

    // Sets or replaces the timer of that id; the result is non-zero on
    // success. The timer message carries the id as wParam.
    static uintptr_t setTimer(WindowHandle window, uintptr_t id, uint32_t milliseconds);
    static bool killTimer(WindowHandle window, uintptr_t id);

    // The calling thread's message loop, for callers that run their own
    // (tests; the host runs it in the product). pumpMessages dispatches what
    // is queued, and what the dispatched messages queue, and returns how many
    // messages it dispatched. waitForMessages blocks until a message is
    // queued for the thread or the time runs out.
    static int pumpMessages();
    static bool waitForMessages(uint32_t milliseconds);
};

} // namespace zul
