/*
 * Imitates the Win32 window calls on tables held in one shared CStandInWindows state, guarded by
 * its lock. A class must be registered before a window can be created from it, and it can be
 * removed only once its windows are gone. Posted messages go into the queue of the thread that
 * owns the window, and they reach the window's procedure when that thread calls pumpMessages.
 * Window procedures run with the lock released, so they may call back into these functions. A
 * refused call leaves its code for lastError.
 */
#include "Platform/CWindowSystem.h"

#include "Platform/CSystemClock.h"
#include "Platform/Posix/CStandInWindows.h"

#include <algorithm>
#include <chrono>

namespace zul {

namespace {

constexpr uint32_t kErrorAccessDenied = 5;
constexpr uint32_t kErrorInvalidParameter = 87;
constexpr uint32_t kErrorCannotFindClass = 1407;
constexpr uint32_t kTimerMinimum = 10; // USER_TIMER_MINIMUM
constexpr uint32_t kTimerMaximum = 0x7FFFFFFF;

// Records the code and yields false, so that a caller can refuse in one return statement; in
// setTimer that false becomes the timer id 0.
bool fail(uint32_t error)
{
    CStandInWindows::setLastError(error);
    return false;
}

using Lock = std::unique_lock<std::mutex>;

// The window of a handle, or null with the invalid-handle error; the lock
// must be held.
CStandInWindows::Window* windowOf(CStandInWindows& state, WindowHandle handle)
{
    auto found = state.windows.find(handle);
    if (found != state.windows.end())
        return &found->second;
    fail(CWindowSystem::kErrorInvalidWindowHandle);
    return nullptr;
}

} // namespace

void* CWindowSystem::moduleHandle()
{
    // The address of this static serves as the handle: it is not null and stays the same for the
    // whole run.
    static int module;
    return &module;
}

uint32_t CWindowSystem::lastError()
{
    return CStandInWindows::lastError();
}

bool CWindowSystem::registerClass(const char16_t* name, WindowProc procedure)
{
    auto& state = CStandInWindows::instance();
    Lock lock(state.lock);
    if (!state.classes.emplace(name, procedure).second)
        return fail(kErrorClassAlreadyExists);
    return true;
}

// A class that is already there counts as success: the result is 0 with registeredHere false, and
// the existing procedure stays in force. The error is read only after a failure, because a
// successful registerClass does not reset it.
uint32_t CWindowSystem::registerClassOnce(const char16_t* name, WindowProc procedure, bool& registeredHere)
{
    registeredHere = registerClass(name, procedure);
    if (registeredHere)
        return 0;
    uint32_t code = lastError();
    return code == kErrorClassAlreadyExists ? 0 : code;
}

uint32_t CWindowSystem::registerVisibleClassOnce(const char16_t* name, WindowProc procedure, uint32_t style,
                                                 bool& registeredHere)
{
    const uint32_t code = registerClassOnce(name, procedure, registeredHere);
    // Only the call that registered the class sets its style, so a repeated call leaves the first
    // style alone. The mutex is not recursive, so the lock is taken only after registerClassOnce
    // has released it.
    if (registeredHere) {
        Lock lock(CStandInWindows::instance().lock);
        CStandInWindows::instance().visibleClassStyles[name] = style;
    }
    return code;
}

bool CWindowSystem::unregisterClass(const char16_t* name)
{
    auto& state = CStandInWindows::instance();
    Lock lock(state.lock);
    auto found = state.classes.find(name);
    if (found == state.classes.end())
        return fail(kErrorClassDoesNotExist);
    for (auto& window : state.windows)
        if (window.second.className == name)
            return fail(kErrorClassHasWindows);
    state.classes.erase(found);
    state.visibleClassStyles.erase(name);
    return true;
}

WindowHandle CWindowSystem::createHiddenWindow(const char16_t* className)
{
    auto& state = CStandInWindows::instance();
    Lock lock(state.lock);
    auto found = state.classes.find(className);
    if (found == state.classes.end()) {
        fail(kErrorCannotFindClass);
        return nullptr;
    }
    return state.addWindow(className, found->second);
}

bool CWindowSystem::destroyWindow(WindowHandle window)
{
    auto& state = CStandInWindows::instance();
    // Copied out under the lock, because the pointer to the window must not be used after the lock
    // is released.
    WindowProc procedure;
    {
        Lock lock(state.lock);
        CStandInWindows::Window* found = windowOf(state, window);
        if (!found)
            return false;
        if (found->ownerThread != CSystemClock::currentThreadId())
            return fail(kErrorAccessDenied);
        procedure = found->procedure;
    }
    // As on Win32 the procedure hears of the destruction while the window,
    // and its user data, still exist.
    procedure(window, kDestroyMessage, 0, 0);
    Lock lock(state.lock);
    // Looked up again, since the window may have been removed while the lock was free; that still
    // counts as destroyed.
    auto found = state.windows.find(window);
    if (found == state.windows.end())
        return true;
    // Messages left behind would make waitForMessages return true for work that pumpMessages only
    // throws away.
    auto& pending = state.queues[found->second.ownerThread];
    pending.erase(std::remove_if(pending.begin(), pending.end(),
                                 [&](const CStandInWindows::Message& m) { return m.window == window; }),
                  pending.end());
    for (auto timer = state.timers.begin(); timer != state.timers.end();)
        timer = timer->first.first == window ? state.timers.erase(timer) : std::next(timer);
    state.windows.erase(found);
    state.zOrder.erase(std::remove(state.zOrder.begin(), state.zOrder.end(), window), state.zOrder.end());
    if (state.focus == window)
        state.focus = nullptr;
    if (state.capture == window)
        state.capture = nullptr;
    return true;
}

void CWindowSystem::setUserData(WindowHandle window, void* data)
{
    auto& state = CStandInWindows::instance();
    Lock lock(state.lock);
    if (CStandInWindows::Window* found = windowOf(state, window))
        found->userData = data;
}

void* CWindowSystem::userData(WindowHandle window)
{
    auto& state = CStandInWindows::instance();
    Lock lock(state.lock);
    CStandInWindows::Window* found = windowOf(state, window);
    return found ? found->userData : nullptr;
}

bool CWindowSystem::postMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    auto& state = CStandInWindows::instance();
    Lock lock(state.lock);
    CStandInWindows::Window* found = windowOf(state, window);
    if (!found)
        return false;
    state.queue(found->ownerThread, {window, message, wParam, lParam});
    return true;
}

intptr_t CWindowSystem::defaultProcedure(WindowHandle, uint32_t, uintptr_t, intptr_t)
{
    return 0;
}

uintptr_t CWindowSystem::setTimer(WindowHandle window, uintptr_t id, uint32_t milliseconds)
{
    auto& state = CStandInWindows::instance();
    Lock lock(state.lock);
    CStandInWindows::Window* found = windowOf(state, window);
    if (!found)
        return 0;
    if (found->ownerThread != CSystemClock::currentThreadId())
        return fail(kErrorAccessDenied);
    CStandInWindows::TimerKey key{window, id};
    state.dropTimerMessage(key);
    CStandInWindows::Timer& timer = state.timers[key];
    // Held between the two limits: 1 becomes 10, and 0xFFFFFFFF becomes 0x7FFFFFFF. A known key
    // reuses its entry, so setting an id again restarts that timer.
    timer.period = std::min(std::max(milliseconds, kTimerMinimum), kTimerMaximum);
    timer.due = state.now + timer.period;
    timer.order = state.nextTimerOrder++;
    timer.messagePending = false;
    // Win32 answers a window timer of id 0 with 1.
    return id != 0 ? id : 1;
}

bool CWindowSystem::killTimer(WindowHandle window, uintptr_t id)
{
    auto& state = CStandInWindows::instance();
    Lock lock(state.lock);
    CStandInWindows::TimerKey key{window, id};
    if (state.timers.find(key) == state.timers.end())
        return fail(kErrorInvalidParameter);
    state.dropTimerMessage(key);
    state.timers.erase(key);
    return true;
}

// Runs until this thread's queue is empty, including messages that procedures post meanwhile, and
// returns how many were delivered. Messages whose window is gone are dropped without being
// counted.
int CWindowSystem::pumpMessages()
{
    auto& state = CStandInWindows::instance();
    const uint32_t thread = CSystemClock::currentThreadId();
    int dispatched = 0;
    for (;;) {
        Lock lock(state.lock);
        auto& pending = state.queues[thread];
        if (pending.empty())
            return dispatched;
        CStandInWindows::Message message = pending.front();
        pending.pop_front();
        auto window = state.windows.find(message.window);
        if (window == state.windows.end())
            continue;
        if (message.message == kTimerMessage) {
            auto timer = state.timers.find({message.window, message.wParam});
            if (timer != state.timers.end())
                timer->second.messagePending = false;
        }
        WindowProc procedure = window->second.procedure;
        // The procedure may post, set timers or destroy windows, which all take this lock; message
        // and procedure are local copies, so both outlive the unlock.
        lock.unlock();
        procedure(message.window, message.message, message.wParam, message.lParam);
        ++dispatched;
    }
}

// Waits without delivering anything. A message already queued returns true at once, a wake-up for
// another thread's queue goes on waiting, and false means that the time ran out.
bool CWindowSystem::waitForMessages(uint32_t milliseconds)
{
    auto& state = CStandInWindows::instance();
    const uint32_t thread = CSystemClock::currentThreadId();
    Lock lock(state.lock);
    return state.queued.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                 [&] { return !state.queues[thread].empty(); });
}

} // namespace zul
