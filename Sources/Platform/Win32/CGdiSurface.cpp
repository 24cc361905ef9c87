#include "Platform/CGdiSurface.h"

#include <windows.h>

namespace zul {

DeviceContext CGdiSurface::windowContext(WindowHandle window)
{
    return GetDC(window);
}

void CGdiSurface::releaseContext(WindowHandle window, DeviceContext context)
{
    ReleaseDC(window, context);
}

DeviceContext CGdiSurface::createMemoryContext()
{
    return CreateCompatibleDC(nullptr);
}

bool CGdiSurface::deleteContext(DeviceContext context)
{
    return DeleteDC(context) != 0;
}

BitmapHandle CGdiSurface::createTopDownSection(DeviceContext context, int32_t width, int32_t height, void** bits)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height makes the first row in memory the top one.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return CreateDIBSection(context, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

GdiObject CGdiSurface::selectObject(DeviceContext context, GdiObject object)
{
    return SelectObject(context, static_cast<HGDIOBJ>(object));
}

bool CGdiSurface::deleteObject(GdiObject object)
{
    return DeleteObject(static_cast<HGDIOBJ>(object)) != 0;
}

bool CGdiSurface::flush()
{
    return GdiFlush() != 0;
}

bool CGdiSurface::blit(DeviceContext target, int32_t x, int32_t y, int32_t width, int32_t height, DeviceContext source,
                       int32_t sourceX, int32_t sourceY)
{
    return BitBlt(target, x, y, width, height, source, sourceX, sourceY, kRasterCopy) != 0;
}

bool CGdiSurface::isRectVisible(DeviceContext context, int32_t x, int32_t y, int32_t width, int32_t height)
{
    const RECT rect{x, y, x + width, y + height};
    return RectVisible(context, &rect) != 0;
}

} // namespace zul
