#include "Platform/CVisibleWindows.h"

#include <windows.h>

namespace zul {

static_assert(sizeof(PAINTSTRUCT) <= sizeof(PaintRecord), "the paint record must hold PAINTSTRUCT");
static_assert(alignof(PAINTSTRUCT) <= alignof(PaintRecord), "the paint record must align PAINTSTRUCT");
static_assert(sizeof(RECT) == sizeof(WindowRect), "a window rectangle is a RECT");

namespace {

const wchar_t* wide(const char16_t* text)
{
    return reinterpret_cast<const wchar_t*>(text);
}

RECT* rectOf(WindowRect& rect)
{
    return reinterpret_cast<RECT*>(&rect);
}

PAINTSTRUCT* paintOf(PaintRecord& record)
{
    return reinterpret_cast<PAINTSTRUCT*>(record.bytes);
}

WindowHandle createWithStyles(uint32_t exStyle, const char16_t* className, const char16_t* title, uint32_t style,
                              const WindowRect& rect, WindowHandle parent)
{
    return CreateWindowExW(exStyle, wide(className), wide(title), style, rect.left, rect.top, rect.right - rect.left,
                           rect.bottom - rect.top, parent, nullptr,
                           static_cast<HINSTANCE>(CWindowSystem::moduleHandle()), nullptr);
}

} // namespace

WindowHandle CVisibleWindows::createWindow(const char16_t* className, const char16_t* title, uint32_t style,
                                           const WindowRect& rect, WindowHandle parent)
{
    return createWithStyles(0, className, title, style, rect, parent);
}

WindowHandle CVisibleWindows::createWindowEx(uint32_t exStyle, const char16_t* className, uint32_t style,
                                             const WindowRect& rect, WindowHandle parent)
{
    return createWithStyles(exStyle, className, nullptr, style, rect, parent);
}

bool CVisibleWindows::showWindowCommand(WindowHandle window, int command)
{
    return ShowWindow(window, command) != 0;
}

bool CVisibleWindows::showWindow(WindowHandle window, bool show)
{
    return showWindowCommand(window, show ? SW_SHOWNA : SW_HIDE);
}

bool CVisibleWindows::setTitle(WindowHandle window, const char16_t* title)
{
    return SetWindowTextW(window, wide(title)) != 0;
}

int CVisibleWindows::title(WindowHandle window, char16_t* buffer, int capacity)
{
    return GetWindowTextW(window, reinterpret_cast<wchar_t*>(buffer), capacity);
}

bool CVisibleWindows::setWindowPos(WindowHandle window, const WindowRect& rect, uint32_t flags)
{
    return SetWindowPos(window, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, flags) !=
           0;
}

bool CVisibleWindows::windowRect(WindowHandle window, WindowRect& rect)
{
    return GetWindowRect(window, rectOf(rect)) != 0;
}

bool CVisibleWindows::invalidate(WindowHandle window, const WindowRect* rect)
{
    return InvalidateRect(window, reinterpret_cast<const RECT*>(rect), FALSE) != 0;
}

bool CVisibleWindows::invalidateRects(WindowHandle window, const WindowRect* rects, int32_t count)
{
    if (count <= 0)
        return true;
    if (count == 1)
        return invalidate(window, rects);
    HRGN region = CreateRectRgn(rects[0].left, rects[0].top, rects[0].right, rects[0].bottom);
    HRGN part = CreateRectRgn(0, 0, 0, 0);
    bool made = region && part;
    for (int32_t i = 1; made && i < count; ++i)
        made = SetRectRgn(part, rects[i].left, rects[i].top, rects[i].right, rects[i].bottom) &&
               CombineRgn(region, region, part, RGN_OR) != ERROR;
    const bool done = made && InvalidateRgn(window, region, FALSE);
    if (part)
        DeleteObject(part);
    if (region)
        DeleteObject(region);
    if (done)
        return true;
    // Without the region each rectangle goes on its own.
    bool all = true;
    for (int32_t i = 0; i < count; ++i)
        all = invalidate(window, &rects[i]) && all;
    return all;
}

bool CVisibleWindows::updateRect(WindowHandle window, WindowRect& rect)
{
    return GetUpdateRect(window, rectOf(rect), FALSE) != 0;
}

DeviceContext CVisibleWindows::beginPaint(WindowHandle window, PaintRecord& record)
{
    return BeginPaint(window, paintOf(record));
}

WindowRect CVisibleWindows::paintRect(const PaintRecord& record)
{
    const RECT& rect = reinterpret_cast<const PAINTSTRUCT*>(record.bytes)->rcPaint;
    return {rect.left, rect.top, rect.right, rect.bottom};
}

void CVisibleWindows::endPaint(WindowHandle window, const PaintRecord& record)
{
    EndPaint(window, reinterpret_cast<const PAINTSTRUCT*>(record.bytes));
}

bool CVisibleWindows::setOrigin(DeviceContext context, int32_t x, int32_t y)
{
    return SetWindowOrgEx(context, x, y, nullptr) != 0;
}

WindowHandle CVisibleWindows::setFocus(WindowHandle window)
{
    return SetFocus(window);
}

WindowHandle CVisibleWindows::focus()
{
    return GetFocus();
}

WindowHandle CVisibleWindows::setCapture(WindowHandle window)
{
    return SetCapture(window);
}

WindowHandle CVisibleWindows::capture()
{
    return GetCapture();
}

bool CVisibleWindows::releaseCapture()
{
    return ReleaseCapture() != 0;
}

bool CVisibleWindows::trackMouseLeave(WindowHandle window)
{
    TRACKMOUSEEVENT request{};
    request.cbSize = sizeof(request);
    request.dwFlags = TME_LEAVE;
    request.hwndTrack = window;
    return TrackMouseEvent(&request) != 0;
}

WindowHandle CVisibleWindows::windowFromPoint(int32_t x, int32_t y)
{
    return WindowFromPoint(POINT{x, y});
}

bool CVisibleWindows::monitorWorkArea(int32_t x, int32_t y, WindowRect& workArea)
{
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (!GetMonitorInfoW(MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONEAREST), &info))
        return false;
    workArea = {info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom};
    return true;
}

bool CVisibleWindows::monitorWorkAreaOfRect(const WindowRect& rect, WindowRect& workArea)
{
    RECT area{rect.left, rect.top, rect.right, rect.bottom};
    HMONITOR monitor = MonitorFromRect(&area, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (!monitor || !GetMonitorInfoW(monitor, &info))
        return false;
    workArea = {info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom};
    return true;
}

bool CVisibleWindows::desktopRect(WindowRect& rect)
{
    return GetWindowRect(GetDesktopWindow(), rectOf(rect)) != 0;
}

bool CVisibleWindows::cursorPosition(int32_t& x, int32_t& y)
{
    POINT point{};
    if (!GetCursorPos(&point))
        return false;
    x = point.x;
    y = point.y;
    return true;
}

bool CVisibleWindows::setCursorPosition(int32_t x, int32_t y)
{
    return SetCursorPos(x, y) != 0;
}

intptr_t CVisibleWindows::sendMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return SendMessageW(window, message, wParam, lParam);
}

} // namespace zul
