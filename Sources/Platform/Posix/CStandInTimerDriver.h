#pragma once

#include "Platform/CWindowSystem.h"

#include <cstdint>

namespace zul {

// The clock of the native stand-in window system. Window timers run on this
// virtual clock alone: time passes only when a test advances it, so tick
// order and periods are exact and independent of the machine's load.
class CStandInTimerDriver {
public:
    // Milliseconds of virtual time since the process started.
    static uint64_t now();
    // Lets time pass as if the calling thread sat in its message loop: every
    // timer expiry up to now() + milliseconds is handled in time order (equal
    // times in the order the timers were set); at each one the expired
    // timers' messages are queued, at most one pending per timer as on
    // Win32, and the calling thread's queue is pumped. Timers of windows of
    // other threads queue their messages for those threads' own pumps.
    static void advance(uint32_t milliseconds);
    // The period a timer was set with after the system's lower bound was
    // applied, or 0 when the window has no such timer.
    static uint32_t period(WindowHandle window, uintptr_t id);
    // Timers that are set, on every window.
    static int activeTimers();
};

} // namespace zul
