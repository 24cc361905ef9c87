#include "Platform/CSystemClock.h"

#include <windows.h>

namespace zul {

uint32_t CSystemClock::tickCount()
{
    return GetTickCount();
}

uint64_t CSystemClock::tickCount64()
{
    return GetTickCount64();
}

uint64_t CSystemClock::microseconds()
{
    static const uint64_t frequency = [] {
        LARGE_INTEGER value;
        QueryPerformanceFrequency(&value);
        return static_cast<uint64_t>(value.QuadPart);
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    const uint64_t counts = static_cast<uint64_t>(now.QuadPart);
    return counts / frequency * 1000000u + counts % frequency * 1000000u / frequency;
}

uint32_t CSystemClock::currentThreadId()
{
    return GetCurrentThreadId();
}

} // namespace zul
