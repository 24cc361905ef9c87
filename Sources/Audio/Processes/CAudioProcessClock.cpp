#include "Audio/Processes/CAudioProcessClock.h"

#include "Core/CSmallBlockPool.h"

#include <new>

namespace zul {

namespace {

// Class 0: 16 usable bytes, 24 apart, 128 to a chunk. Never destroyed: a process may go
// after the statics do.
CSmallBlockPool& clockPool()
{
    alignas(CSmallBlockPool) static unsigned char storage[sizeof(CSmallBlockPool)];
    static CSmallBlockPool* pool = new (storage) CSmallBlockPool(0, true);
    return *pool;
}

static_assert(sizeof(CAudioProcessClock) <= 16);

} // namespace

CAudioProcessClock* CAudioProcessClock::take()
{
    void* block = clockPool().allocate();
    return block ? new (block) CAudioProcessClock : nullptr;
}

void CAudioProcessClock::give(CAudioProcessClock* clock)
{
    clockPool().release(clock);
}

void CAudioProcessClock::keepSpare(int count)
{
    void* taken[kMaxSpare];
    int n = 0;
    while (n < count && n < kMaxSpare)
        if (!(taken[n++] = clockPool().allocate()))
            break;
    while (n > 0)
        if (void* block = taken[--n])
            clockPool().release(block);
}

int32_t CAudioProcessClock::chunksTaken()
{
    return clockPool().chunkCount();
}

} // namespace zul
