#include "Platform/CSystemClock.h"

#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace zul {

uint32_t CSystemClock::tickCount()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}

uint32_t CSystemClock::currentThreadId() { return static_cast<uint32_t>(syscall(SYS_gettid)); }

} // namespace zul
