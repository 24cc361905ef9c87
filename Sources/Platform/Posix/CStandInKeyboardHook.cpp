/*
 * Plays the system's side of a keyboard hook: a delivered key goes to CKeyboardHook::handleKey
 * while a hook is installed, and is otherwise recorded as passed on.
 */
#include "Platform/Posix/CStandInKeyboardHook.h"

namespace zul {

CStandInKeyboardHook& CStandInKeyboardHook::instance()
{
    static CStandInKeyboardHook hooks;
    return hooks;
}

void CStandInKeyboardHook::failNextInstall()
{
    std::lock_guard<std::mutex> guard(lock);
    failInstall = true;
}

intptr_t CStandInKeyboardHook::deliver(int code, uintptr_t wParam, intptr_t lParam)
{
    bool hooked;
    {
        std::lock_guard<std::mutex> guard(lock);
        hooked = isHookInstalled;
        if (!hooked)
            passedOn.push_back({code, wParam, lParam});
    }
    // The handler runs after the lock is released, because the mutex is not recursive.
    return hooked ? CKeyboardHook::handleKey(code, wParam, lParam) : 0;
}

void CStandInKeyboardHook::reset()
{
    std::lock_guard<std::mutex> guard(lock);
    passedOn.clear();
    installs = 0;
    removals = 0;
    failInstall = false;
}

} // namespace zul
