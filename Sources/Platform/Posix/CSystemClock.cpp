#include "Platform/CSystemClock.h"

#include "Platform/Posix/CStandInTimerDriver.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace zul {

namespace {

// The audio thread asks for its id on every block, and gettid is a system
// call (a costly one under a hypervisor), so each thread keeps its id once
// asked. 0 is no thread's id: it stands for "not asked yet".
thread_local uint32_t t_threadId = 0;

// A forked child is a new thread with the parent's thread-locals.
void forgetThreadId()
{
    t_threadId = 0;
}

} // namespace

uint32_t CSystemClock::tickCount()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u +
                                 static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}

uint64_t CSystemClock::tickCount64()
{
    return CStandInTimerDriver::now();
}

uint64_t CSystemClock::microseconds()
{
    return CStandInTimerDriver::now() * 1000u;
}

uint32_t CSystemClock::currentThreadId()
{
    if (t_threadId == 0) {
        static const bool forgetsOnFork = pthread_atfork(nullptr, nullptr, &forgetThreadId) == 0;
        (void)forgetsOnFork;
        t_threadId = static_cast<uint32_t>(syscall(SYS_gettid));
    }
    return t_threadId;
}

} // namespace zul
