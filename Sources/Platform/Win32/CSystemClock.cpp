#include "Platform/CSystemClock.h"

#include <windows.h>

namespace zul {

uint32_t CSystemClock::tickCount() { return GetTickCount(); }

uint32_t CSystemClock::currentThreadId() { return GetCurrentThreadId(); }

} // namespace zul
