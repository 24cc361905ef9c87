#pragma once

#include <cstdint>

namespace zul {

// Process-wide time and thread identity, as the system reports them.
class CSystemClock {
public:
    // Milliseconds since an arbitrary start; wraps like the Win32 tick count.
    static uint32_t tickCount();
    // Milliseconds since an arbitrary start, without wrapping. Natively the
    // stand-in's virtual clock (CStandInTimerDriver), so that tests step time.
    static uint64_t tickCount64();
    // Microseconds since an arbitrary start, to the system's finest clock
    // (the tick count steps by up to 16 ms on Windows). Natively the
    // stand-in's virtual clock, as tickCount64.
    static uint64_t microseconds();
    static uint32_t currentThreadId();
};

} // namespace zul
