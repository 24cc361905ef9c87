#pragma once

#include <cstdint>

namespace zul {

// A process's time and input rate, in a block of their own: a kept chain of
// bands moves every level's time on each block (CAudioProcessSettledChain),
// and inside their processes, each a page or half of one apart, those two
// values cost a page each band and process; side by side, the clocks of one
// instance's processes (made one after another) share one or two. The blocks
// come from one pool of their own (lock-free, as a switch makes its child on
// the audio thread); null when the heap has none, and the process keeps its
// own.
struct CAudioProcessClock {
    double time = 0.0;
    double inputRate = 44100.0;

    static CAudioProcessClock* take();
    static void give(CAudioProcessClock* clock);
    // At least count clocks (up to kMaxSpare) wait in the pool, so that the
    // processes a graph change on the audio thread makes take no chunk from
    // the heap; off the audio thread (CAudioGraphArena::Growth's end).
    static constexpr int kMaxSpare = 128;
    static void keepSpare(int count);
    // Chunks the pool has taken from the heap: for the tests.
    static int32_t chunksTaken();
};

} // namespace zul
