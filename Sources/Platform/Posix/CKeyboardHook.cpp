#include "Platform/CKeyboardHook.h"

#include "Platform/Posix/CStandInKeyboardHook.h"
#include "Platform/Posix/CStandInWindows.h"

namespace zul {

namespace {

using Lock = std::lock_guard<std::mutex>;
// The stand-in's one hook handle.
int g_hookToken = 0;

} // namespace

CKeyboardHook::HookHandle CKeyboardHook::systemInstall()
{
    auto& hooks = CStandInKeyboardHook::instance();
    Lock guard(hooks.lock);
    if (hooks.failInstall) {
        hooks.failInstall = false;
        return nullptr;
    }
    ++hooks.installs;
    hooks.isHookInstalled = true;
    return &g_hookToken;
}

void CKeyboardHook::systemRemove(HookHandle)
{
    auto& hooks = CStandInKeyboardHook::instance();
    Lock guard(hooks.lock);
    ++hooks.removals;
    hooks.isHookInstalled = false;
}

intptr_t CKeyboardHook::systemCallNext(HookHandle, int code, uintptr_t wParam, intptr_t lParam)
{
    auto& hooks = CStandInKeyboardHook::instance();
    Lock guard(hooks.lock);
    hooks.passedOn.push_back({code, wParam, lParam});
    return 0;
}

bool CKeyboardHook::systemIsWindow(WindowHandle window)
{
    auto& state = CStandInWindows::instance();
    Lock guard(state.lock);
    return state.windows.count(window) != 0;
}

} // namespace zul
