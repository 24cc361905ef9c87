#include "Audio/Processes/CAudioProcessClock.h"

#include "Core/CSmallBlockPool.h"

#include <new>

namespace zul {

namespace {

// Class 0: 16 usable bytes, 24 apart, 128 to a chunk. Built right after the
// framework allocator's pools and so destroyed after every other process-wide
// object of the library but those pools (a process may go as the statics do);
// its chunks go back to the heap when the library unloads, which a host may do
// many times in one process.
__attribute__((init_priority(102))) CSmallBlockPool g_clockPool(0, true);

CSmallBlockPool& clockPool()
{
    return g_clockPool;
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
