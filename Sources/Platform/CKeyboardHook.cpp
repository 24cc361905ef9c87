#include "Platform/CKeyboardHook.h"

#include "Platform/CCriticalSection.h"
#include "Platform/CVisibleWindows.h"

namespace zul {

namespace {

// Made before the library's entry runs and kept until it is unloaded.
struct HookRecord {
    CCriticalSection lock;
    WindowHandle target = nullptr;
    CKeyboardHook::HookHandle hook = nullptr;
};

HookRecord g_record;

} // namespace

void CKeyboardHook::dropHookLocked()
{
    g_record.target = nullptr;
    if (g_record.hook)
        systemRemove(g_record.hook);
    g_record.hook = nullptr;
}

void CKeyboardHook::install(WindowHandle window)
{
    CCriticalSection::CLock lock(g_record.lock);
    if (g_record.target)
        dropHookLocked();
    g_record.target = window;
    g_record.hook = systemInstall();
}

void CKeyboardHook::remove(WindowHandle window)
{
    CCriticalSection::CLock lock(g_record.lock);
    if (window && window == g_record.target)
        dropHookLocked();
}

bool CKeyboardHook::isInstalled()
{
    CCriticalSection::CLock lock(g_record.lock);
    return g_record.hook != nullptr;
}

WindowHandle CKeyboardHook::target()
{
    CCriticalSection::CLock lock(g_record.lock);
    return g_record.target;
}

intptr_t CKeyboardHook::passOn(int code, uintptr_t wParam, intptr_t lParam)
{
    HookHandle hook;
    {
        CCriticalSection::CLock lock(g_record.lock);
        hook = g_record.hook;
    }
    return systemCallNext(hook, code, wParam, lParam);
}

// A key only looked at (or a negative code) is not ours to take: taking it
// would deliver the key twice, once now and once when it is removed.
intptr_t CKeyboardHook::handleKey(int code, uintptr_t wParam, intptr_t lParam)
{
    if (code != kCodeAction)
        return passOn(code, wParam, lParam);
    const WindowHandle target = CKeyboardHook::target();
    if (!target)
        return passOn(code, wParam, lParam);
    if (!systemIsWindow(target)) {
        remove(target);
        return passOn(code, wParam, lParam);
    }
    const bool isRelease = static_cast<int32_t>(static_cast<uint32_t>(lParam)) < 0;
    CVisibleWindows::sendMessage(target, isRelease ? kKeyUpMessage : kKeyDownMessage, wParam, lParam);
    return 1;
}

} // namespace zul
