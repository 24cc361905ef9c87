/*
 * Serves the pointer calls from scripted state. Position calls pass through to CVisibleWindows,
 * the screen bounds come from the fake monitors under the window lock, and show changes the
 * display counter in CStandInPointer without a lock.
 */
#include "Platform/CSystemPointer.h"

#include "Platform/CVisibleWindows.h"
#include "Platform/Posix/CStandInPointer.h"
#include "Platform/Posix/CStandInWindows.h"

#include <algorithm>
#include <mutex>

namespace zul {

CStandInPointer& CStandInPointer::instance()
{
    static CStandInPointer pointer;
    return pointer;
}

void CStandInPointer::reset()
{
    displayCount = 0;
    calls.clear();
}

bool CSystemPointer::setPosition(int32_t x, int32_t y)
{
    return CVisibleWindows::setCursorPosition(x, y);
}

bool CSystemPointer::position(int32_t& x, int32_t& y)
{
    return CVisibleWindows::cursorPosition(x, y);
}

// The union of the stand-in's fake monitors.
void CSystemPointer::virtualScreen(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom)
{
    auto& state = CStandInWindows::instance();
    std::lock_guard<std::mutex> lock(state.lock);
    left = top = right = bottom = 0;
    for (size_t i = 0; i < state.monitors.size(); ++i) {
        const WindowRect& b = state.monitors[i].bounds;
        // The first monitor replaces the zeros, so a lone monitor from 100 to 900 gives a left of
        // 100. With no monitors all four stay 0.
        left = i ? std::min(left, b.left) : b.left;
        top = i ? std::min(top, b.top) : b.top;
        right = i ? std::max(right, b.right) : b.right;
        bottom = i ? std::max(bottom, b.bottom) : b.bottom;
    }
}

int32_t CSystemPointer::show(bool visible)
{
    CStandInPointer& pointer = CStandInPointer::instance();
    pointer.calls.push_back(visible ? "ShowCursor 1" : "ShowCursor 0");
    pointer.displayCount += visible ? 1 : -1;
    // The count after the change: from 0, two hides give -2, and two shows are needed to return to
    // 0.
    return pointer.displayCount;
}

} // namespace zul
