#include "Platform/CKeyboardHook.h"

#include "Platform/CWindowSystem.h"

#include <windows.h>

namespace zul {

namespace {

LRESULT CALLBACK keyboardHookProc(int code, WPARAM wParam, LPARAM lParam)
{
    return CKeyboardHook::handleKey(code, wParam, lParam);
}

} // namespace

CKeyboardHook::HookHandle CKeyboardHook::systemInstall()
{
    return SetWindowsHookExW(WH_KEYBOARD, keyboardHookProc, static_cast<HINSTANCE>(CWindowSystem::moduleHandle()),
                             GetCurrentThreadId());
}

void CKeyboardHook::systemRemove(HookHandle hook)
{
    UnhookWindowsHookEx(static_cast<HHOOK>(hook));
}

intptr_t CKeyboardHook::systemCallNext(HookHandle hook, int code, uintptr_t wParam, intptr_t lParam)
{
    return CallNextHookEx(static_cast<HHOOK>(hook), code, wParam, lParam);
}

bool CKeyboardHook::systemIsWindow(WindowHandle window)
{
    return IsWindow(window) != 0;
}

} // namespace zul
