#pragma once

#include <cstdint>

namespace zul {

// Process-wide time and thread identity, as the system reports them.
class CSystemClock {
public:
    // Milliseconds since an arbitrary start; wraps like the Win32 tick count.
    static uint32_t tickCount();
    static uint32_t currentThreadId();
};

} // namespace zul
