/*
 * Carries out window, paint, focus, capture and mouse calls on the tables of CStandInWindows.
 * Handles are mostly looked up through windowOf under the state's lock, and many calls leave an
 * entry in the log. Messages travel two ways: setCursorPosition queues one for the owner's thread,
 * while sendMessage calls the procedure at once with the lock released, so that the procedure can
 * call back in. Between beginPaint and endPaint a window also has a context in CStandInGdi, whose
 * own lock is not held together with the window lock here.
 */
#include "Platform/CVisibleWindows.h"

#include "Platform/Posix/CStandInGdi.h"
#include "Platform/Posix/CStandInWindows.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

namespace zul {

namespace {

constexpr uint32_t kErrorCannotFindClass = 1407;

using Lock = std::unique_lock<std::mutex>;

constexpr uint32_t kCaptureChangedMessage = 0x0215; // WM_CAPTURECHANGED
constexpr uint32_t kMouseMoveMessage = 0x0200;      // WM_MOUSEMOVE

// The window of a handle, or null with the invalid-handle error; the lock
// must be held.
CStandInWindows::Window* windowOf(CStandInWindows& state, WindowHandle handle)
{
    // The pointer given back leads into the shared table, so it is to be used only while the
    // caller still holds the lock.
    auto found = state.windows.find(handle);
    if (found != state.windows.end())
        return &found->second;
    CStandInWindows::setLastError(CWindowSystem::kErrorInvalidWindowHandle);
    return nullptr;
}

std::string hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

// A context of the stand-in's paint calls: the window handle itself, so
// that a test can tell whose paint it is; between BeginPaint and EndPaint it
// draws to the stand-in screen.
DeviceContext paintContextOf(WindowHandle window)
{
    return reinterpret_cast<DeviceContext>(window);
}

bool contains(const CStandInWindows::Window& window, int32_t x, int32_t y)
{
    const WindowRect& r = window.rect;
    // Left and top are inside, right and bottom are not: a window from 0 to 100 contains 99 but
    // not 100. A hidden window contains no point.
    return window.shown && x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Squared distance from the point to the rectangle, 0 inside.
int64_t distanceTo(const WindowRect& r, int32_t x, int32_t y)
{
    // The added 1 follows from the right edge being outside: with right at 1920, x = 1919 is at
    // distance 0 and x = 1920 at distance 1. The squares are taken in 64 bits.
    const int64_t dx = x < r.left ? r.left - x : x >= r.right ? x - r.right + 1 : 0;
    const int64_t dy = y < r.top ? r.top - y : y >= r.bottom ? y - r.bottom + 1 : 0;
    return dx * dx + dy * dy;
}

// The monitor nearest the point; the lock must be held and the list must
// not be empty.
const CStandInWindows::Monitor& nearestMonitor(const CStandInWindows& state, int32_t x, int32_t y)
{
    const CStandInWindows::Monitor* nearest = &state.monitors.front();
    int64_t best = INT64_MAX;
    for (const auto& monitor : state.monitors) {
        const int64_t distance = distanceTo(monitor.bounds, x, y);
        // The strict comparison keeps the earlier monitor on a tie.
        if (distance < best)
            best = distance, nearest = &monitor;
    }
    return *nearest;
}

// Shows or hides the window and logs the call; the previous visibility.
bool setShown(WindowHandle window, bool shown, const std::string& entry)
{
    auto& state = CStandInWindows::instance();
    Lock lock(state.lock);
    CStandInWindows::Window* found = windowOf(state, window);
    if (!found)
        return false;
    // False is returned for a window that was hidden as well as for an unknown handle, so the
    // result is no sign of success.
    const bool wasShown = found->shown;
    found->shown = shown;
    state.log(entry, window);
    return wasShown;
}

} // namespace

WindowHandle CVisibleWindows::createWindow(const char16_t* className, const char16_t* title, uint32_t style,
                                           const WindowRect& rect, WindowHandle parent)
{
    auto& state = CStandInWindows::instance();
    Lock lock(state.lock);
    auto found = state.classes.find(className);
    if (found == state.classes.end()) {
        CStandInWindows::setLastError(kErrorCannotFindClass);
        return nullptr;
    }
    // Rectangles are kept in screen pixels, because hit tests and clips compare them with screen
    // points. A child given as 10, 10, 60, 30 in a parent whose corner is at 100, 200 is stored as
    // 110, 210, 160, 230.
    WindowRect screen = rect;
    if (parent) {
        // The parent is checked before anything is added, so a failed creation leaves no window
        // behind.
        CStandInWindows::Window* owner = windowOf(state, parent);
        if (!owner)
            return nullptr;
        // A child's position is relative to its parent's client area; an
        // owned pop-up's is on the screen.
        if (style & kStyleChild)
            screen = {rect.left + owner->rect.left, rect.top + owner->rect.top, rect.right + owner->rect.left,
                      rect.bottom + owner->rect.top};
    }
    WindowHandle handle = state.addWindow(className, found->second);
    CStandInWindows::Window& window = state.windows[handle];
    window.title = title ? title : u"";
    window.style = style;
    window.parent = parent;
    window.shown = (style & kStyleVisible) != 0;
    window.rect = screen;
    // The end of the list is the front, so a new window starts above the existing ones, its parent
    // included.
    state.zOrder.push_back(handle);
    return handle;
}

WindowHandle CVisibleWindows::createWindowEx(uint32_t exStyle, const char16_t* className, uint32_t style,
                                             const WindowRect& rect, WindowHandle parent)
{
    // createWindow takes and releases the lock itself, so the lock below can only be taken after
    // it returns; the mutex is not recursive.
    WindowHandle handle = createWindow(className, nullptr, style, rect, parent);
    auto& state = CStandInWindows::instance();
    Lock lock(state.lock);
    if (handle) {
        state.windows[handle].exStyle = exStyle;
        state.log("CreateWindowExW " + hex(exStyle) + " " + hex(style), handle);
    }
    return handle;
}

bool CVisibleWindows::showWindowCommand(WindowHandle window, int command)
{
    // A non-zero command shows the window whatever its value; the exact number survives only in
    // the log.
    return setShown(window, command != 0, "ShowWindow " + std::to_string(command));
}

bool CVisibleWindows::showWindow(WindowHandle window, bool show)
{
    return setShown(window, show, show ? "ShowWindow" : "HideWindow");
}

bool CVisibleWindows::setTitle(WindowHandle window, const char16_t* title)
{
    auto& state = CStandInWindows::instance();
    Lock lock(state.lock);
    CStandInWindows::Window* found = windowOf(state, window);
    if (found)
        found->title = title ? title : u"";
    return found != nullptr;
}

int CVisibleWindows::title(WindowHandle window, char16_t* buffer, int capacity)
{
    auto& state = CStandInWindows::instance();
    Lock lock(state.lock);
    CStandInWindows::Window* found = windowOf(state, window);
    if (!found || capacity <= 0)
        return 0;
    // One place is kept for the terminator: a title of 10 characters with a capacity of 5 copies 4
    // and returns 4. A capacity of 1 writes the terminator alone.
    const int length = std::min(static_cast<int>(found->title.size()), capacity - 1);
    std::copy(found->title.begin(), found->title.begin() + length, buffer);
    buffer[length] = 0;
    return length;
}

bool CVisibleWindows::setWindowPos(WindowHandle window, const WindowRect& rect, uint32_t flags)
{
    constexpr uint32_t kNoSize = 0x1, kNoMove = 0x2; // SWP_NOSIZE, SWP_NOMOVE
    auto& state = CStandInWindows::instance();
    Lock lock(state.lock);
    CStandInWindows::Window* found = windowOf(state, window);
    if (!found)
        return false;
    state.log("SetWindowPos " + hex(flags), window);
    // The move is applied before the size, each keeping what the other sets. A window at 10, 10,
    // 110, 60 given 50, 50, 250, 150 first becomes 50, 50, 150, 100 and then 50, 50, 250, 150;
    // with kNoMove it becomes 10, 10, 210, 110.
    WindowRect next = found->rect;
    if (!(flags & kNoMove))
        next = {rect.left, rect.top, rect.left + (next.right - next.left), rect.top + (next.bottom - next.top)};
    if (!(flags & kNoSize))
        next = {next.left, next.top, next.left + (rect.right - rect.left), next.top + (rect.bottom - rect.top)};
    found->rect = next;
    return true;
}

bool CVisibleWindows::windowRect(WindowHandle window, WindowRect& rect)
{
    auto& state = CStandInWindows::instance();
    Lock lock(state.lock);
    CStandInWindows::Window* found = windowOf(state, window);
    if (found)
        rect = found->rect;
    return found != nullptr;
}

bool CVisibleWindows::invalidate(WindowHandle window, const WindowRect* rect)
{
    auto& state = CStandInWindows::instance();
    Lock lock(state.lock);
    CStandInWindows::Window* found = windowOf(state, window);
    if (!found)
        return false;
    // Update rectangles are in client pixels, so the whole window starts at 0, 0 although its own
    // rectangle is on the screen.
    const WindowRect whole{0, 0, found->rect.right - found->rect.left, found->rect.bottom - found->rect.top};
    const WindowRect added = rect ? *rect : whole;
    WindowRect& update = found->update;
    // Pending areas grow into one bounding box: 0, 0, 10, 10 and 50, 50, 60, 60 give 0, 0, 60, 60.
    // With nothing pending the stored rectangle is left over from an earlier paint and is replaced
    // instead of joined.
    update = found->updatePending
                 ? WindowRect{std::min(update.left, added.left), std::min(update.top, added.top),
                              std::max(update.right, added.right), std::max(update.bottom, added.bottom)}
                 : added;
    found->updatePending = true;
    return true;
}

bool CVisibleWindows::invalidateRects(WindowHandle window, const WindowRect* rects, int32_t count)
{
    // Each rectangle is invalidated before the earlier result is looked at, so one failure does
    // not skip the rest. A count of 0 gives true.
    bool all = true;
    for (int32_t i = 0; i < count; ++i)
        all = invalidate(window, &rects[i]) && all;
    return all;
}

bool CVisibleWindows::updateRect(WindowHandle window, WindowRect& rect)
{
    auto& state = CStandInWindows::instance();
    Lock lock(state.lock);
    CStandInWindows::Window* found = windowOf(state, window);
    // The query is logged even for an unknown handle. It leaves the area pending; beginPaint is
    // what clears it.
    state.log("GetUpdateRect", window);
    if (!found || !found->updatePending) {
        rect = {};
        return false;
    }
    rect = found->update;
    return true;
}

// The record keeps the rectangle the paint covers, as the system's does.
// Until EndPaint the context draws into the stand-in screen at the window's
// place, as the window's own context does (CGdiSurface::windowContext).
DeviceContext CVisibleWindows::beginPaint(WindowHandle window, PaintRecord& record)
{
    auto& state = CStandInWindows::instance();
    WindowRect place;
    {
        Lock lock(state.lock);
        CStandInWindows::Window* found = windowOf(state, window);
        if (!found)
            return nullptr;
        state.log("BeginPaint", window);
        // Read before the flag is cleared, so an invalidation made during the paint starts a new
        // area. With nothing pending the record gets an empty rectangle.
        const WindowRect painted = found->updatePending ? found->update : WindowRect{};
        // The record is raw bytes, so the rectangle is copied in and out with memcpy; paintRect
        // must read the same type from the same place.
        std::memcpy(record.bytes, &painted, sizeof(painted));
        found->updatePending = false;
        place = found->rect;
    }
    const DeviceContext context = paintContextOf(window);
    // clipOf locks the window state itself, so it runs after the block above has released that
    // lock, and before the drawing lock is taken so that the two are not nested.
    const CStandInGdi::WindowClip clip = CStandInGdi::clipOf(window);
    CStandInGdi& gdi = CStandInGdi::instance();
    std::lock_guard<std::mutex> drawing(gdi.lock);
    // A second beginPaint before endPaint finds the context already there: it returns the same
    // handle and keeps the origin and clip of the first.
    if (gdi.contexts.emplace(context, gdi.stockBitmap).second) {
        gdi.windowOrigins[context] = std::make_pair(place.left, place.top);
        gdi.windowClips[context] = clip;
    }
    return context;
}

WindowRect CVisibleWindows::paintRect(const PaintRecord& record)
{
    WindowRect painted;
    std::memcpy(&painted, record.bytes, sizeof(painted));
    return painted;
}

void CVisibleWindows::endPaint(WindowHandle window, const PaintRecord&)
{
    {
        CStandInGdi& gdi = CStandInGdi::instance();
        std::lock_guard<std::mutex> drawing(gdi.lock);
        const DeviceContext context = paintContextOf(window);
        // Only a context with a window origin is removed, so an endPaint without an open paint
        // changes no context and is just logged.
        if (gdi.windowOrigins.erase(context) > 0) {
            gdi.windowClips.erase(context);
            gdi.contexts.erase(context);
        }
    }
    auto& state = CStandInWindows::instance();
    Lock lock(state.lock);
    state.log("EndPaint", window);
}

bool CVisibleWindows::setOrigin(DeviceContext, int32_t x, int32_t y)
{
    auto& state = CStandInWindows::instance();
    Lock lock(state.lock);
    // The origin goes only into the log; no state that drawing reads is changed.
    state.log("SetWindowOrgEx " + std::to_string(x) + "," + std::to_string(y), nullptr);
    return true;
}

WindowHandle CVisibleWindows::setFocus(WindowHandle window)
{
    auto& state = CStandInWindows::instance();
    Lock lock(state.lock);
    // Null is accepted and takes the focus from every window. An unknown handle leaves the focus
    // as it was, and its null result looks the same as having had no previous focus.
    if (window && !windowOf(state, window))
        return nullptr;
    // No focus messages are sent from here; a caller that wants them sends them itself, as
    // CStandInFileDialogs::run does.
    state.log("SetFocus", window);
    return std::exchange(state.focus, window);
}

WindowHandle CVisibleWindows::focus()
{
    auto& state = CStandInWindows::instance();
    Lock lock(state.lock);
    return state.focus;
}

// As the system does, the window that loses the capture hears of it
// (WM_CAPTURECHANGED, with the window that gains it), outside the lock.
WindowHandle CVisibleWindows::setCapture(WindowHandle window)
{
    auto& state = CStandInWindows::instance();
    Lock lock(state.lock);
    // The handle is stored unchecked; mouseTarget tests that the capturing window exists before it
    // uses it.
    state.log("SetCapture", window);
    WindowHandle previous = std::exchange(state.capture, window);
    // sendMessage takes the same lock, so it has to be free by then. The capture has already
    // changed, and the procedure told of the loss sees the new holder. Setting the same window
    // again sends nothing.
    lock.unlock();
    if (previous && previous != window)
        sendMessage(previous, kCaptureChangedMessage, 0, reinterpret_cast<intptr_t>(window));
    return previous;
}

WindowHandle CVisibleWindows::capture()
{
    auto& state = CStandInWindows::instance();
    Lock lock(state.lock);
    return state.capture;
}

bool CVisibleWindows::releaseCapture()
{
    auto& state = CStandInWindows::instance();
    Lock lock(state.lock);
    state.log("ReleaseCapture", nullptr);
    // Cleared before the message goes out, so a procedure that releases the capture again while
    // handling it finds no holder and gets no second message.
    WindowHandle previous = std::exchange(state.capture, nullptr);
    lock.unlock();
    if (previous)
        sendMessage(previous, kCaptureChangedMessage, 0, 0);
    return true;
}

bool CVisibleWindows::trackMouseLeave(WindowHandle window)
{
    auto& state = CStandInWindows::instance();
    Lock lock(state.lock);
    if (!windowOf(state, window))
        return false;
    // The request is only logged; no leave message is arranged here.
    state.log("TrackMouseEvent", window);
    return true;
}

WindowHandle CVisibleWindows::windowFromPoint(int32_t x, int32_t y)
{
    auto& state = CStandInWindows::instance();
    Lock lock(state.lock);
    // Walks from the front window to the back, so the first hit is the topmost. Handles in the
    // order must also be in the table, since the index operator would add an empty entry for a
    // missing one.
    for (auto handle = state.zOrder.rbegin(); handle != state.zOrder.rend(); ++handle)
        if (contains(state.windows[*handle], x, y))
            return *handle;
    return nullptr;
}

bool CVisibleWindows::monitorWorkArea(int32_t x, int32_t y, WindowRect& workArea)
{
    auto& state = CStandInWindows::instance();
    Lock lock(state.lock);
    if (state.monitors.empty())
        return false;
    workArea = nearestMonitor(state, x, y).workArea;
    return true;
}

bool CVisibleWindows::monitorWorkAreaOfRect(const WindowRect& rect, WindowRect& workArea)
{
    auto& state = CStandInWindows::instance();
    Lock lock(state.lock);
    if (state.monitors.empty())
        return false;
    // The monitor sharing the most area with the rectangle, else the one
    // nearest its centre, as MONITOR_DEFAULTTONEAREST picks.
    const CStandInWindows::Monitor* best = nullptr;
    int64_t bestArea = 0;
    for (const auto& monitor : state.monitors) {
        const int64_t w = std::min(rect.right, monitor.bounds.right) - std::max(rect.left, monitor.bounds.left);
        const int64_t h = std::min(rect.bottom, monitor.bounds.bottom) - std::max(rect.top, monitor.bounds.top);
        // Both sides must be positive on their own: with w = -10 and h = -20 the product would be
        // 200 for a monitor that does not touch the rectangle. For a rectangle from 1800 to 2100
        // over monitors split at 1920, the widths are 120 and 180, so the second wins; equal areas
        // keep the earlier one.
        if (w > 0 && h > 0 && w * h > bestArea)
            bestArea = w * h, best = &monitor;
    }
    if (!best)
        best =
            &nearestMonitor(state, rect.left + (rect.right - rect.left) / 2, rect.top + (rect.bottom - rect.top) / 2);
    workArea = best->workArea;
    return true;
}

bool CVisibleWindows::desktopRect(WindowRect& rect)
{
    auto& state = CStandInWindows::instance();
    Lock lock(state.lock);
    // The first monitor is the primary one, so this is its bounds and not the union that
    // CSystemPointer::virtualScreen gives. Without monitors the rectangle is emptied and the
    // result is false.
    rect = state.monitors.empty() ? WindowRect{} : state.monitors.front().bounds;
    return !state.monitors.empty();
}

bool CVisibleWindows::cursorPosition(int32_t& x, int32_t& y)
{
    auto& state = CStandInWindows::instance();
    Lock lock(state.lock);
    x = state.cursorX;
    y = state.cursorY;
    return true;
}

// As the system does, a pointer that really moves brings a WM_MOUSEMOVE at
// its new place, queued for the window under it (or with the capture),
// with the buttons held now.
bool CVisibleWindows::setCursorPosition(int32_t x, int32_t y)
{
    auto& state = CStandInWindows::instance();
    Lock lock(state.lock);
    state.log("SetCursorPos " + std::to_string(x) + "," + std::to_string(y), nullptr);
    // Compared before the position is overwritten; setting the pointer where it already is queues
    // no message.
    const bool moved = state.cursorX != x || state.cursorY != y;
    state.cursorX = x;
    state.cursorY = y;
    intptr_t point = 0;
    WindowHandle target = moved ? state.mouseTarget(x, y, point) : nullptr;
    if (target) {
        // GetKeyState sets the top bit of a pressed key, which makes the 16-bit value negative.
        // Entries 0x01 and 0x02 are the left and right buttons, so both held give 0x0003.
        const uintptr_t buttons = (state.keyStates[0x01] < 0 ? 0x0001 : 0) | (state.keyStates[0x02] < 0 ? 0x0002 : 0);
        state.queue(state.windows[target].ownerThread, {target, kMouseMoveMessage, buttons, point});
    }
    return true;
}

WindowHandle CStandInWindows::mouseTarget(int32_t x, int32_t y, intptr_t& clientPoint)
{
    // A capturing window that no longer exists is ignored, and the search by position below takes
    // over.
    WindowHandle target = capture && windows.count(capture) ? capture : nullptr;
    for (auto handle = zOrder.rbegin(); !target && handle != zOrder.rend(); ++handle)
        if (contains(windows[*handle], x, y))
            target = *handle;
    if (!target)
        return nullptr;
    const WindowRect& rect = windows[target].rect;
    // The y goes into the high 16 bits and x into the low ones. With the capture the point can lie
    // outside the window, and the casts keep a negative value as two's complement: x = -1, y = 2
    // gives 0x0002FFFF.
    clientPoint = intptr_t((uint32_t(uint16_t(y - rect.top)) << 16) | uint16_t(x - rect.left));
    return target;
}

void CStandInWindows::moveMouseBy(int32_t dx, int32_t dy, uintptr_t buttons)
{
    auto& state = instance();
    intptr_t point = 0;
    WindowHandle target = nullptr;
    {
        Lock lock(state.lock);
        state.cursorX += dx;
        state.cursorY += dy;
        // Found under the same lock as the move, so the point sent matches the position just
        // stored.
        target = state.mouseTarget(state.cursorX, state.cursorY, point);
    }
    // Sent at once on the calling thread, and also for a move of 0, 0, unlike setCursorPosition,
    // which queues and only for a real change.
    if (target)
        CVisibleWindows::sendMessage(target, kMouseMoveMessage, buttons, point);
}

intptr_t CVisibleWindows::sendMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    auto& state = CStandInWindows::instance();
    WindowProc procedure;
    {
        Lock lock(state.lock);
        CStandInWindows::Window* found = windowOf(state, window);
        if (!found)
            return 0;
        // The procedure is copied out so that it can run without the lock and may even remove its
        // own window. It runs on the calling thread, whichever thread owns the window. An unknown
        // handle gives 0, which a procedure may return too.
        procedure = found->procedure;
    }
    return procedure(window, message, wParam, lParam);
}

} // namespace zul
