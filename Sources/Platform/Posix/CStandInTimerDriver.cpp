/*
 * Runs window timers on the virtual clock held in CStandInWindows. An advance fixes its end time,
 * then repeatedly takes the earliest expiry, moves the clock to it, queues the timer's message and
 * pumps before it searches again. Handlers run by that pump can therefore set or remove timers and
 * have the next search see it.
 */
#include "Platform/Posix/CStandInTimerDriver.h"

#include "Platform/Posix/CStandInWindows.h"

namespace zul {

namespace {

using Lock = std::unique_lock<std::mutex>;

// The timer that expires first by time, then by the order of setting, among
// those due no later than the limit; the lock must be held.
CStandInWindows::Timer* nextExpiry(CStandInWindows& state, uint64_t limit, CStandInWindows::TimerKey& key)
{
    CStandInWindows::Timer* first = nullptr;
    for (auto& entry : state.timers) {
        CStandInWindows::Timer& timer = entry.second;
        if (timer.due > limit)
            continue;
        if (!first || timer.due < first->due || (timer.due == first->due && timer.order < first->order)) {
            first = &timer;
            key = entry.first;
        }
    }
    return first;
}

} // namespace

uint64_t CStandInTimerDriver::now()
{
    auto& state = CStandInWindows::instance();
    Lock lock(state.lock);
    return state.now;
}

void CStandInTimerDriver::advance(uint32_t milliseconds)
{
    auto& state = CStandInWindows::instance();
    uint64_t limit;
    {
        Lock lock(state.lock);
        limit = state.now + milliseconds;
    }
    for (;;) {
        {
            Lock lock(state.lock);
            CStandInWindows::TimerKey key;
            CStandInWindows::Timer* timer = nextExpiry(state, limit, key);
            if (!timer) {
                state.now = limit;
                // Pumping takes place without the lock, since window procedures may call back into
                // this state. This last pump happens even when no timer expired.
                lock.unlock();
                CWindowSystem::pumpMessages();
                return;
            }
            state.now = timer->due;
            // The next expiry counts from the last one: a period of 10 due at 10, advanced from 0
            // by 35, expires at 10, 20 and 30 and is left due at 40. The loop ends only if periods
            // are above 0.
            timer->due += timer->period;
            if (!timer->messagePending) {
                timer->messagePending = true;
                state.queue(state.windows[key.first].ownerThread,
                            {key.first, CWindowSystem::kTimerMessage, key.second, 0});
            }
        }
        CWindowSystem::pumpMessages();
    }
}

uint32_t CStandInTimerDriver::period(WindowHandle window, uintptr_t id)
{
    auto& state = CStandInWindows::instance();
    Lock lock(state.lock);
    auto found = state.timers.find({window, id});
    return found == state.timers.end() ? 0 : found->second.period;
}

int CStandInTimerDriver::activeTimers()
{
    auto& state = CStandInWindows::instance();
    Lock lock(state.lock);
    return static_cast<int>(state.timers.size());
}

} // namespace zul
