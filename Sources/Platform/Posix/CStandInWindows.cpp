#include "Platform/Posix/CStandInWindows.h"

#include <algorithm>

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
