/*
 * Shows a topmost window with an introduction above a scrollable, read-only text, and blocks the
 * caller in a message loop until the window is closed. A click on the close button and the
 * optional timer both end in WM_CLOSE, which stops the loop; show then removes the window, the
 * font and the class. The class exists only during the call.
 */
#include "Platform/CErrorWindow.h"

#include <windows.h>

namespace zul {

namespace {

constexpr int kWindowSize = 600;
constexpr UINT_PTR kAutoCloseTimer = 1;

const wchar_t* win32Text(const char16_t* text)
{
    return reinterpret_cast<const wchar_t*>(text);
}

LRESULT CALLBACK errorWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CLOSE:
        // Only the loop is ended here. The default handling would destroy the window without
        // posting WM_QUIT, and runMessageLoop would go on waiting.
        PostQuitMessage(0);
        return 0;
    case WM_TIMER:
        if (wParam == kAutoCloseTimer) {
            // A Win32 timer repeats until it is killed, so it is stopped before the one close
            // message is posted.
            KillTimer(window, kAutoCloseTimer);
            PostMessageW(window, WM_CLOSE, 0, 0);
            return 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The module that holds this code: the plug-in library, not the host.
HINSTANCE ownModule()
{
    HMODULE module = nullptr;
    // The first flag makes the call read its second argument as an address inside the module, not
    // as a name; the other leaves the reference count alone, so no FreeLibrary is owed.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&errorWindowProc), &module);
    return module;
}

HWND createChild(HWND parent, HINSTANCE module, const wchar_t* className, DWORD style, int x, int y, int width,
                 int height, const char16_t* text, HFONT font)
{
    HWND child = CreateWindowExW(WS_EX_TOPMOST, className, win32Text(text), WS_CHILD | style, x, y, width, height,
                                 parent, nullptr, module, nullptr);
    if (!child)
        return nullptr;
    if (font)
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    ShowWindow(child, SW_SHOW);
    return child;
}

void runMessageLoop()
{
    MSG message;
    // GetMessageW gives 0 for WM_QUIT and -1 for an error, so a plain test for nonzero would carry
    // on after a failure.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

} // namespace

void CErrorWindow::show(const char16_t* title, const char16_t* intro, const char16_t* details, uint32_t autoCloseMs)
{
    HINSTANCE module = ownModule();
    WNDCLASSW windowClass = {};
    windowClass.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = errorWindowProc;
    windowClass.hInstance = module;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_MENU + 1));
    windowClass.lpszClassName = win32Text(kClassName);
    if (!RegisterClassW(&windowClass))
        return;

    RECT workArea;
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0)) {
        UnregisterClassW(win32Text(kClassName), module);
        return;
    }
    HWND window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_DLGMODALFRAME, win32Text(kClassName), win32Text(title),
                                  WS_POPUP | WS_OVERLAPPEDWINDOW, (workArea.right - kWindowSize) / 2,
                                  (workArea.bottom - kWindowSize) / 2, kWindowSize, kWindowSize, nullptr, nullptr,
                                  module, nullptr);
    if (!window) {
        UnregisterClassW(win32Text(kClassName), module);
        return;
    }
    ShowWindow(window, SW_SHOWNORMAL);

    RECT client;
    GetClientRect(window, &client);
    int width = client.right - client.left;
    int height = client.bottom - client.top;
    HFONT font = CreateFontW(-12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, L"Verdana");
    // With a client height of 561 a third is 187: the introduction covers 10 to 177, and the
    // details start at 197 and are 354 high, ending at 551, 10 above the bottom.
    createChild(window, module, L"STATIC", 0, 10, 10, width - 20, height / 3 - 20, intro, font);
    createChild(window, module, L"EDIT",
                WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL | ES_AUTOVSCROLL, 10,
                height / 3 + 10, width - 20, height - height / 3 - 20, details, font);
    if (autoCloseMs)
        SetTimer(window, kAutoCloseTimer, autoCloseMs, nullptr);

    runMessageLoop();

    // The order matters: the child controls use the font until they are destroyed with their
    // parent, and a class cannot be unregistered while a window of it exists.
    DestroyWindow(window);
    if (font)
        DeleteObject(font);
    UnregisterClassW(win32Text(kClassName), module);
}

} // namespace zul
