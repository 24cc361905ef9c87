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
    static uint32_t currentThreadId();
};

} // namespace zul
