#include "Platform/CWindowSystem.h"

#include <windows.h>

namespace zul {

namespace {

const wchar_t* wide(const char16_t* text)
{
    return reinterpret_cast<const wchar_t*>(text);
}

HINSTANCE moduleOfThisCode()
{
    // The module that holds this function: the plug-in library in the
    // product, the test program in the tests. Computed once; it cannot change.
    static HINSTANCE module = [] {
        HMODULE found = nullptr;
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(&moduleOfThisCode), &found);
        return found;
    }();
    return module;
}

// A class of that name that exists already counts as registered.
uint32_t codeUnlessExisting(uint32_t code)
{
    return code == CWindowSystem::kErrorClassAlreadyExists ? 0 : code;
}

} // namespace

void* CWindowSystem::moduleHandle()
{
    return moduleOfThisCode();
}

uint32_t CWindowSystem::lastError()
{
    return GetLastError();
}

bool CWindowSystem::registerClass(const char16_t* name, WindowProc procedure)
{
    WNDCLASSW description{};
    // Identical to WNDPROC in every argument and the result; only the spelling
    // of the 32-bit integer types (int against long) differs on i686.
    description.lpfnWndProc = reinterpret_cast<WNDPROC>(procedure);
    description.hInstance = moduleOfThisCode();
    description.lpszClassName = wide(name);
    return RegisterClassW(&description) != 0;
}

uint32_t CWindowSystem::registerClassOnce(const char16_t* name, WindowProc procedure, bool& registeredHere)
{
    registeredHere = registerClass(name, procedure);
    return registeredHere ? 0 : codeUnlessExisting(lastError());
}

uint32_t CWindowSystem::registerVisibleClassOnce(const char16_t* name, WindowProc procedure, uint32_t style,
                                                 bool& registeredHere)
{
    WNDCLASSEXW description{};
    description.cbSize = sizeof(description);
    description.style = style;
    description.lpfnWndProc = reinterpret_cast<WNDPROC>(procedure);
    description.hInstance = moduleOfThisCode();
    description.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
    description.lpszClassName = wide(name);
    registeredHere = RegisterClassExW(&description) != 0;
    return registeredHere ? 0 : codeUnlessExisting(lastError());
}

bool CWindowSystem::unregisterClass(const char16_t* name)
{
    return UnregisterClassW(wide(name), moduleOfThisCode()) != 0;
}

WindowHandle CWindowSystem::createHiddenWindow(const char16_t* className)
{
    return CreateWindowExW(WS_EX_TOOLWINDOW, wide(className), nullptr, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                           moduleOfThisCode(), nullptr);
}

bool CWindowSystem::destroyWindow(WindowHandle window)
{
    return DestroyWindow(window) != 0;
}

void CWindowSystem::setUserData(WindowHandle window, void* data)
{
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(data));
}

void* CWindowSystem::userData(WindowHandle window)
{
    return reinterpret_cast<void*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

bool CWindowSystem::postMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return PostMessageW(window, message, wParam, lParam) != 0;
}

intptr_t CWindowSystem::defaultProcedure(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    // The windows are created through the wide calls, so their default
    // processing must be the wide one too.
    return DefWindowProcW(window, message, wParam, lParam);
}

uintptr_t CWindowSystem::setTimer(WindowHandle window, uintptr_t id, uint32_t milliseconds)
{
    return SetTimer(window, id, milliseconds, nullptr);
}

bool CWindowSystem::killTimer(WindowHandle window, uintptr_t id)
{
    return KillTimer(window, id) != 0;
}

int CWindowSystem::pumpMessages()
{
    int dispatched = 0;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
        ++dispatched;
    }
    return dispatched;
}

bool CWindowSystem::waitForMessages(uint32_t milliseconds)
{
    return MsgWaitForMultipleObjectsEx(0, nullptr, milliseconds, QS_ALLINPUT, MWMO_INPUTAVAILABLE) == WAIT_OBJECT_0;
}

} // namespace zul
