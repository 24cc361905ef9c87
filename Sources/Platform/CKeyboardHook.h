#pragma once

#include "Platform/CWindowSystem.h"

#include <cstdint>

namespace zul {

// The process's one keyboard hook. While a view holds the key focus, the
// keys of the editor's thread go to that view's window as private messages
// (key down, key up) and the host never sees them. One target window and
// one hook at a time in the process: installing for another window, of this
// editor or another, moves the hook there.
//
// The record (target, hook handle) is portable and kept under a lock; the
// key is sent with the lock left, because the target's handling of it may
// install or remove the hook from another editor's thread. The system side
// (SetWindowsHookEx, UnhookWindowsHookEx, CallNextHookEx) is user32 in the
// product and a stand-in natively (CStandInKeyboardHook).
class CKeyboardHook {
public:
    using HookHandle = void*;
    static constexpr uint32_t kKeyDownMessage = 0x1401;
    static constexpr uint32_t kKeyUpMessage = 0x1402;
    // The hook codes of WH_KEYBOARD: a key taken from the queue, and a key
    // only looked at (it comes again when it is taken).
    static constexpr int kCodeAction = 0;
    static constexpr int kCodeNoRemove = 3;

    // Makes the window the target and installs the hook for the calling
    // thread, afresh also when the window is the target already. A failed
    // installation keeps the target without a hook: no key is taken.
    static void install(WindowHandle window);
    // Only when the window is the target: no target, no hook.
    static void remove(WindowHandle window);
    static bool isInstalled();
    static WindowHandle target();

    // The hook procedure's work for one call of the system: a key taken from
    // the queue goes to a living target (key up when bit 31 of the key data
    // is set) and is consumed (1); everything else goes to the next hook. A
    // target that no longer exists loses the hook.
    static intptr_t handleKey(int code, uintptr_t wParam, intptr_t lParam);

private:
    static HookHandle systemInstall();
    static void systemRemove(HookHandle hook);
    static intptr_t systemCallNext(HookHandle hook, int code, uintptr_t wParam, intptr_t lParam);
    static bool systemIsWindow(WindowHandle window);
    // Under the record's lock.
    static void dropHookLocked();
    static intptr_t passOn(int code, uintptr_t wParam, intptr_t lParam);
};

} // namespace zul
