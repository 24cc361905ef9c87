#pragma once

#include "Platform/CGdiSurface.h"
#include "Platform/CWindowSystem.h"

#include <cstdint>

namespace zul {

// A rectangle in the system's form: right and bottom are exclusive.
struct WindowRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// Room for the system's paint record (PAINTSTRUCT: 64 bytes on 32-bit
// Windows, 72 on 64-bit), kept opaque so that callers need no system header.
struct PaintRecord {
    alignas(8) unsigned char bytes[80];
};

// The visible windows of the editor: creation, title, placement, painting,
// focus, capture and leave tracking. Same contract as CWindowSystem: the
// calls are user32's in the product; natively the stand-in keeps virtual
// windows with their screen rectangles, pending update rectangles, the
// focus and the capture, and logs the calls a test wants to see
// (CStandInWindows::callLog).
class CVisibleWindows {
public:
    static constexpr uint32_t kStylePopup = 0x80000000;        // WS_POPUP
    static constexpr uint32_t kStyleChild = 0x40000000;        // WS_CHILD
    static constexpr uint32_t kStyleVisible = 0x10000000;      // WS_VISIBLE
    static constexpr uint32_t kStyleClipSiblings = 0x04000000; // WS_CLIPSIBLINGS
    static constexpr uint32_t kExStyleToolWindow = 0x80;       // WS_EX_TOOLWINDOW
    static constexpr int kShowNoActivate = 4;                  // SW_SHOWNOACTIVATE
    static constexpr int kShow = 5;                            // SW_SHOW

    // A window of the class with the style, screen position and size
    // (client position for a child), parent or null; null on failure.
    static WindowHandle createWindow(const char16_t* className, const char16_t* title, uint32_t style,
                                     const WindowRect& rect, WindowHandle parent);
    // createWindow with an extended style and no title (the caller sets it).
    static WindowHandle createWindowEx(uint32_t exStyle, const char16_t* className, uint32_t style,
                                       const WindowRect& rect, WindowHandle parent);
    static bool showWindow(WindowHandle window, bool show);
    // ShowWindow with the system's command (kShow, kShowNoActivate).
    static bool showWindowCommand(WindowHandle window, int command);
    static bool setTitle(WindowHandle window, const char16_t* title);
    // The title, cut to capacity - 1 characters and terminated; its length.
    static int title(WindowHandle window, char16_t* buffer, int capacity);
    static bool setWindowPos(WindowHandle window, const WindowRect& rect, uint32_t flags);
    // The window's rectangle in screen pixels.
    static bool windowRect(WindowHandle window, WindowRect& rect);
    static bool invalidate(WindowHandle window, const WindowRect* rect);
    // The rectangles added to the update region in one call to the system
    // (a region of them; InvalidateRect for a single one).
    static bool invalidateRects(WindowHandle window, const WindowRect* rects, int32_t count);
    // GetUpdateRect without erasing: false when nothing needs painting.
    static bool updateRect(WindowHandle window, WindowRect& rect);
    // BeginPaint validates the update region; null on failure.
    static DeviceContext beginPaint(WindowHandle window, PaintRecord& record);
    // The rectangle a begun paint covers (the update region's bounding box
    // where the window shows), as BeginPaint filled the record in.
    static WindowRect paintRect(const PaintRecord& record);
    static void endPaint(WindowHandle window, const PaintRecord& record);
    // The origin of a paint context.
    static bool setOrigin(DeviceContext context, int32_t x, int32_t y);
    // The window that had the focus, or null.
    static WindowHandle setFocus(WindowHandle window);
    static WindowHandle focus();
    static WindowHandle setCapture(WindowHandle window);
    // The window of this thread that holds the capture, or null.
    static WindowHandle capture();
    static bool releaseCapture();
    // Asks for WM_MOUSELEAVE once the pointer leaves the window.
    static bool trackMouseLeave(WindowHandle window);
    // The top-most shown window under a screen point, or null.
    static WindowHandle windowFromPoint(int32_t x, int32_t y);
    // The work area (without task bars) of the monitor nearest the point.
    static bool monitorWorkArea(int32_t x, int32_t y, WindowRect& workArea);
    // The work area of the monitor nearest a screen rectangle.
    static bool monitorWorkAreaOfRect(const WindowRect& rect, WindowRect& workArea);
    // The desktop window's rectangle.
    static bool desktopRect(WindowRect& rect);
    static bool cursorPosition(int32_t& x, int32_t& y);
    static bool setCursorPosition(int32_t x, int32_t y);
    // Calls the window's procedure on this thread and returns its result.
    static intptr_t sendMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
};

} // namespace zul
