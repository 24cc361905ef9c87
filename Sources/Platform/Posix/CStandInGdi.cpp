/*
 * Keeps the drawing state of the native build in plain memory: contexts, the bitmap selected into
 * each, pixel sections and a fake screen. Lookups by context go through drawnSection, which gives
 * the fake screen for a window context and the selected section for another. The section lookups
 * take no lock and return pointers into shared tables, so the caller holds the lock for the call
 * and for the use of the result. Failures are scripted by failNext and used up by takeFailure.
 */
#include "Platform/Posix/CStandInGdi.h"

#include "Platform/Posix/CStandInWindows.h"

#include <algorithm>

namespace zul {

CStandInGdi& CStandInGdi::instance()
{
    // Never destroyed, like the stand-in windows: static destructors at exit
    // may still release their bitmaps.
    static CStandInGdi* state = new CStandInGdi;
    return *state;
}

void CStandInGdi::failNext(Call call, uint32_t error)
{
    std::lock_guard<std::mutex> guard(lock);
    // One failure per kind is kept: a second request before the first is used replaces its error.
    failures[call] = error;
}

bool CStandInGdi::takeFailure(Call call)
{
    std::lock_guard<std::mutex> guard(lock);
    auto found = failures.find(call);
    if (found == failures.end())
        return false;
    // The error goes to the calling thread's last error, and the entry is erased so that the
    // following call succeeds.
    CStandInWindows::setLastError(found->second);
    failures.erase(found);
    return true;
}

int CStandInGdi::liveContexts()
{
    std::lock_guard<std::mutex> guard(lock);
    return static_cast<int>(contexts.size());
}

int CStandInGdi::liveSections()
{
    std::lock_guard<std::mutex> guard(lock);
    return static_cast<int>(sections.size());
}

CStandInGdi::Section& CStandInGdi::screenSection()
{
    if (screen.pixels.empty()) {
        screen.width = kScreenWidth;
        screen.height = kScreenHeight;
        // Four bytes a pixel, zeroed: 1920 x 1080 x 4 is 8,294,400 bytes.
        screen.pixels.assign(size_t(kScreenWidth) * kScreenHeight * 4, 0);
    }
    return screen;
}

CStandInGdi::Section* CStandInGdi::drawnSection(DeviceContext context, int32_t& originX, int32_t& originY)
{
    auto window = windowOrigins.find(context);
    originX = window == windowOrigins.end() ? 0 : window->second.first;
    originY = window == windowOrigins.end() ? 0 : window->second.second;
    return window == windowOrigins.end() ? selectedSection(context) : &screenSection();
}

CStandInGdi::Section* CStandInGdi::selectedSection(DeviceContext context)
{
    auto found = contexts.find(context);
    if (found == contexts.end())
        return nullptr;
    // A selected object without an entry in the sections table gives null.
    auto section = sections.find(static_cast<BitmapHandle>(found->second));
    return section == sections.end() ? nullptr : &section->second;
}

namespace {

bool inside(const WindowRect& r, int32_t x, int32_t y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

} // namespace

bool CStandInGdi::WindowClip::shows(int32_t x, int32_t y) const
{
    if (!inside(window, x, y))
        return false;
    for (const WindowRect& r : above)
        if (inside(r, x, y))
            return false;
    return true;
}

CStandInGdi::WindowClip CStandInGdi::clipOf(WindowHandle window)
{
    WindowClip clip;
    CStandInWindows& windows = CStandInWindows::instance();
    std::lock_guard<std::mutex> guard(windows.lock);
    const auto own = windows.windows.find(window);
    if (own == windows.windows.end())
        return clip;
    clip.window = own->second.rect;
    const auto ours = std::find(windows.zOrder.begin(), windows.zOrder.end(), window);
    // The order runs from back to front, so the windows after ours lie above it. A window missing
    // from the order starts at the end and gets nothing above it.
    for (auto other = ours == windows.zOrder.end() ? ours : ours + 1; other != windows.zOrder.end(); ++other) {
        const auto found = windows.windows.find(*other);
        if (found != windows.windows.end() && found->second.shown)
            clip.above.push_back(found->second.rect);
    }
    return clip;
}

} // namespace zul
