#pragma once

#include "Core/CArray.h"
#include "Platform/CWindowSystem.h"

#include <cstdint>

namespace zul {

class CTimer;

// The one system timer of a thread's timers. Every timer of the thread
// shares its hidden window, and the window's system timer runs at the
// shortest period of the timers that run; at each of its messages the
// timers whose time has come tick, in the order they started. A timer as
// fast as the system timer ticks at every message; a slower one at the
// message nearest its due time, so that it keeps its rate over time (a
// 30-a-second timer beside a 40-a-second one ticks 30 times a second, at
// 25 and 50 ms apart). Under some systems each timer message is a round
// trip to a server: a thread whose timers ran each on its own would pay
// one for every tick of every timer.
class CTimerScheduler {
public:
    // The calling thread's scheduler, made with its window for the first
    // timer of the thread; null when the window cannot be made (the
    // system's last error tells why).
    static CTimerScheduler* attach();
    // The timer no longer needs the scheduler: the last one to go takes the
    // window with it, also from inside a tick.
    void detach();

    WindowHandle window() const { return m_window; }

    // Ticks the timer every so many milliseconds, counting from now; a
    // timer already ticking starts again. Returns what the system answered
    // to setting its timer (0 on failure, with its last error set).
    uintptr_t start(CTimer* timer, uint32_t milliseconds);
    void stop(CTimer* timer);

    // One message of the system timer.
    void onTimerMessage();

    // The period the system timer runs at, in milliseconds; 0 while no
    // timer ticks.
    uint32_t systemPeriod() const { return m_systemPeriod; }

private:
    struct Entry {
        CTimer* timer;
        uint64_t periodMicroseconds;
        uint64_t dueMicroseconds;
    };

    CTimerScheduler() = default;
    ~CTimerScheduler();
    CTimerScheduler(const CTimerScheduler&) = delete;
    CTimerScheduler& operator=(const CTimerScheduler&) = delete;

    int indexOf(const CTimer* timer) const;
    uint32_t shortestPeriod() const;
    uintptr_t runSystemTimer(uint32_t milliseconds);
    void collectDue(uint64_t now);

    WindowHandle m_window = nullptr;
    CArray<Entry> m_entries;
    // The timers of the message being handled; a timer stopped meanwhile is
    // cleared from it. The storage stays from message to message.
    CArray<CTimer*> m_due;
    uint32_t m_systemPeriod = 0;
    uintptr_t m_systemTimerId = 0;
    int m_users = 0;
    bool m_ticking = false;
    bool m_released = false;
};

} // namespace zul
