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

uint32_t CSystemClock::currentThreadId()
{
    return GetCurrentThreadId();
}

} // namespace zul
