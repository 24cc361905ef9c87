#pragma once

#include "Platform/CWindowSystem.h"

#include <cstdint>

// Device contexts and bitmaps keep the system's own types so that the Win32
// layer needs no casts; natively the types stay incomplete.
struct HDC__;
struct HBITMAP__;

namespace zul {

using DeviceContext = HDC__*;
using BitmapHandle = HBITMAP__*;
using GdiObject = void*;

// The GDI calls of the editor's drawing surfaces: 32-bit top-down DIB
// sections selected into memory contexts and copied to windows with one
// bit-block transfer. Every call keeps the Win32 contract: failures return
// null (or false) and set the calling thread's last error
// (CWindowSystem::lastError).
//
// In the product these are the gdi32 calls. Natively a stand-in keeps the
// contexts and sections (the pixels in plain memory), counts the live ones so
// that tests can show that nothing leaks, and lets a test make the next call
// of a kind fail (CStandInGdi).
class CGdiSurface {
public:
    static constexpr uint32_t kRasterCopy = 0x00CC0020; // SRCCOPY

    // GetDC: the context of a window's client area, or of the whole screen
    // for a null window; each one obtained goes back with releaseContext.
    static DeviceContext windowContext(WindowHandle window);
    static void releaseContext(WindowHandle window, DeviceContext context);
    // CreateCompatibleDC(null): a memory context compatible with the screen.
    static DeviceContext createMemoryContext();
    static bool deleteContext(DeviceContext context);
    // CreateDIBSection with a 32-bit BI_RGB top-down header (height -h) and
    // DIB_RGB_COLORS; bits receives the first pixel of the top row.
    static BitmapHandle createTopDownSection(DeviceContext context, int32_t width, int32_t height, void** bits);
    // SelectObject: the previously selected object, or null on failure.
    static GdiObject selectObject(DeviceContext context, GdiObject object);
    static bool deleteObject(GdiObject object);
    static bool flush();
    static bool blit(DeviceContext target, int32_t x, int32_t y, int32_t width, int32_t height, DeviceContext source,
                     int32_t sourceX, int32_t sourceY);
    // RectVisible: whether any of the rectangle lies in the context's clip
    // region (during a paint, the part of the window to be painted).
    static bool isRectVisible(DeviceContext context, int32_t x, int32_t y, int32_t width, int32_t height);
};

} // namespace zul
