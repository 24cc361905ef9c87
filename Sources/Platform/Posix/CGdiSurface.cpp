#include "Platform/CGdiSurface.h"

#include "Platform/CVisibleWindows.h"

#include "Platform/Posix/CStandInGdi.h"
#include "Platform/Posix/CStandInWindows.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace zul {

namespace {

using Lock = std::lock_guard<std::mutex>;

template <typename T> T fail(uint32_t error, T result)
{
    CStandInWindows::setLastError(error);
    return result;
}

template <typename Handle> Handle newHandle(CStandInGdi& state)
{
    state.nextHandle += 0x10;
    return reinterpret_cast<Handle>(state.nextHandle);
}

// The part of a copy of width x height at (x, y) from (sx, sy) that lies
// inside both bitmaps, as GDI clips it.
struct CopySpan {
    int32_t x, y, sx, sy, width, height;
};

CopySpan clipCopy(const CStandInGdi::Section& target, const CStandInGdi::Section& source, CopySpan span)
{
    const int32_t skipX = std::max({0, -span.x, -span.sx});
    const int32_t skipY = std::max({0, -span.y, -span.sy});
    span.x += skipX, span.sx += skipX, span.width -= skipX;
    span.y += skipY, span.sy += skipY, span.height -= skipY;
    span.width = std::min({span.width, target.width - span.x, source.width - span.sx});
    span.height = std::min({span.height, target.height - span.y, source.height - span.sy});
    return span;
}

} // namespace

// Window contexts draw into the fake screen at the window's position (the
// whole screen for a null window), clipped as the system clips them: to the
// window, less the windows shown above it.
DeviceContext CGdiSurface::windowContext(WindowHandle window)
{
    WindowRect rect;
    if (window && !CVisibleWindows::windowRect(window, rect))
        return nullptr;
    CStandInGdi& state = CStandInGdi::instance();
    if (state.takeFailure(CStandInGdi::Call::WindowContext))
        return nullptr;
    const CStandInGdi::WindowClip clip = window ? CStandInGdi::clipOf(window) : CStandInGdi::WindowClip{};
    Lock guard(state.lock);
    auto context = newHandle<DeviceContext>(state);
    state.contexts[context] = state.stockBitmap;
    state.windowOrigins[context] = window ? std::make_pair(rect.left, rect.top) : std::make_pair(0, 0);
    if (window)
        state.windowClips[context] = clip;
    return context;
}

void CGdiSurface::releaseContext(WindowHandle, DeviceContext context)
{
    CStandInGdi& state = CStandInGdi::instance();
    Lock guard(state.lock);
    state.windowOrigins.erase(context);
    state.windowClips.erase(context);
    state.contexts.erase(context);
}

DeviceContext CGdiSurface::createMemoryContext()
{
    CStandInGdi& state = CStandInGdi::instance();
    if (state.takeFailure(CStandInGdi::Call::CreateContext))
        return nullptr;
    Lock guard(state.lock);
    auto context = newHandle<DeviceContext>(state);
    state.contexts[context] = state.stockBitmap;
    return context;
}

bool CGdiSurface::deleteContext(DeviceContext context)
{
    CStandInGdi& state = CStandInGdi::instance();
    Lock guard(state.lock);
    if (state.contexts.erase(context) == 0)
        return fail(CStandInGdi::kErrorInvalidParameter, false);
    return true;
}

BitmapHandle CGdiSurface::createTopDownSection(DeviceContext, int32_t width, int32_t height, void** bits)
{
    CStandInGdi& state = CStandInGdi::instance();
    if (state.takeFailure(CStandInGdi::Call::CreateSection))
        return nullptr;
    if (width <= 0 || height <= 0)
        return fail(CStandInGdi::kErrorInvalidParameter, BitmapHandle(nullptr));
    const uint64_t bytes = uint64_t(width) * 4 * uint64_t(height);
    if (bytes > CStandInGdi::kMaxSectionBytes)
        return fail(CStandInGdi::kErrorNotEnoughMemory, BitmapHandle(nullptr));
    Lock guard(state.lock);
    auto handle = newHandle<BitmapHandle>(state);
    CStandInGdi::Section& section = state.sections[handle];
    section.width = width;
    section.height = height;
    section.pixels.resize(bytes);
    *bits = section.pixels.data();
    return handle;
}

GdiObject CGdiSurface::selectObject(DeviceContext context, GdiObject object)
{
    CStandInGdi& state = CStandInGdi::instance();
    if (state.takeFailure(CStandInGdi::Call::Select))
        return nullptr;
    Lock guard(state.lock);
    auto found = state.contexts.find(context);
    const bool known = object == state.stockBitmap || state.sections.count(static_cast<BitmapHandle>(object));
    if (found == state.contexts.end() || !known)
        return fail(CStandInGdi::kErrorInvalidParameter, GdiObject(nullptr));
    return std::exchange(found->second, object);
}

bool CGdiSurface::deleteObject(GdiObject object)
{
    CStandInGdi& state = CStandInGdi::instance();
    Lock guard(state.lock);
    if (state.sections.erase(static_cast<BitmapHandle>(object)) == 0)
        return fail(CStandInGdi::kErrorInvalidParameter, false);
    // Win32 keeps a selected bitmap alive; the stand-in treats deleting one
    // as the fault it is and unselects it so that the fault shows in tests.
    for (auto& context : state.contexts)
        if (context.second == object)
            context.second = nullptr;
    return true;
}

bool CGdiSurface::flush()
{
    return true;
}

bool CGdiSurface::blit(DeviceContext target, int32_t x, int32_t y, int32_t width, int32_t height, DeviceContext source,
                       int32_t sourceX, int32_t sourceY)
{
    CStandInGdi& state = CStandInGdi::instance();
    Lock guard(state.lock);
    if (!state.contexts.count(target) || !state.contexts.count(source))
        return fail(CStandInGdi::kErrorInvalidParameter, false);
    int32_t toX, toY, fromX, fromY;
    CStandInGdi::Section* to = state.drawnSection(target, toX, toY);
    CStandInGdi::Section* from = state.drawnSection(source, fromX, fromY);
    if (!to || !from)
        return true; // the stock bitmap: nothing to see
    if (to == &state.screenSection())
        ++state.screenBlits;
    const CopySpan span = clipCopy(*to, *from, {x + toX, y + toY, sourceX + fromX, sourceY + fromY, width, height});
    const auto clip = state.windowClips.find(target);
    for (int32_t row = 0; row < span.height; ++row) {
        uint8_t* into = &to->pixels[(size_t(span.y + row) * to->width + span.x) * 4];
        const uint8_t* out = &from->pixels[(size_t(span.sy + row) * from->width + span.sx) * 4];
        if (clip == state.windowClips.end()) {
            std::memmove(into, out, size_t(std::max(0, span.width)) * 4);
            continue;
        }
        for (int32_t column = 0; column < span.width; ++column)
            if (clip->second.shows(span.x + column, span.y + row))
                std::memmove(into + 4 * column, out + 4 * column, 4);
    }
    return true;
}

// The stand-in keeps no clip regions: every rectangle of a known context
// may be painted.
bool CGdiSurface::isRectVisible(DeviceContext context, int32_t, int32_t, int32_t, int32_t)
{
    CStandInGdi& state = CStandInGdi::instance();
    Lock guard(state.lock);
    return state.contexts.count(context) != 0;
}

} // namespace zul
