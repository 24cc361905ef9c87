#include "Platform/Posix/CStandInWindows.h"

#include "Platform/CSystemClock.h"

#include <algorithm>
#include <iterator>

namespace zul {

CStandInWindows& CStandInWindows::instance()
{
    // Never destroyed: classes are unregistered and windows destroyed by
    // static destructors at exit, after which this state must still exist.
    static CStandInWindows* state = new CStandInWindows;
    return *state;
}

namespace {
thread_local uint32_t t_lastError = 0;
}

void CStandInWindows::setLastError(uint32_t code)
{
    t_lastError = code;
}

uint32_t CStandInWindows::lastError()
{
    return t_lastError;
}

void CStandInWindows::resetScript()
{
    // Takes the lock itself, so it must not be called with the lock held.
    std::lock_guard<std::mutex> guard(lock);
    focus = capture = nullptr;
    callLog.clear();
    monitors = {kPrimaryMonitor};
    cursorX = cursorY = 0;
    std::fill(std::begin(keyStates), std::end(keyStates), int16_t(0));
    translations.clear();
    scanCodes.clear();
}

void CStandInWindows::log(const std::string& call, WindowHandle window)
{
    // The handle is written in decimal: SetFocus on 0x10000 is logged as "SetFocus 65536", and on
    // null as "SetFocus" alone.
    callLog.push_back(window ? call + " " + std::to_string(reinterpret_cast<uintptr_t>(window)) : call);
}

WindowHandle CStandInWindows::addWindow(const char16_t* className, WindowProc procedure)
{
    auto handle = reinterpret_cast<WindowHandle>(nextHandle);
    // The counter only moves forward here, so a handle is not given out again.
    nextHandle += 0x10;
    Window& window = windows[handle];
    window.procedure = procedure;
    window.ownerThread = CSystemClock::currentThreadId();
    window.className = className;
    return handle;
}

void CStandInWindows::queue(uint32_t thread, const Message& message)
{
    queues[thread].push_back(message);
    queued.notify_all();
}

void CStandInWindows::dropTimerMessage(const TimerKey& key)
{
    auto timer = timers.find(key);
    if (timer == timers.end() || !timer->second.messagePending)
        return;
    // Cleared together with the queued message; a flag left set would keep the timer from queuing
    // another.
    timer->second.messagePending = false;
    auto window = windows.find(key.first);
    if (window == windows.end())
        return;
    auto& pending = queues[window->second.ownerThread];
    pending.erase(std::remove_if(pending.begin(), pending.end(),
                                 [&](const Message& m) {
                                     return m.window == key.first && m.message == CWindowSystem::kTimerMessage &&
                                            m.wParam == key.second;
                                 }),
                  pending.end());
}

} // namespace zul
