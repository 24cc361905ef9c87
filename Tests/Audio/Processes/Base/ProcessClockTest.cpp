#include "Audio/Processes/CAudioProcessClock.h"
#include "Audio/Processes/CModNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

using namespace zul;

// A kept chain of bands moves every level's time on each block: the clocks of
// an instance's processes, made one after another, share a page or two
// instead of lying a process (one to two KB) apart, and what the process
// reads and sets is its clock's.
TEST(ProcessClockTest, ProcessesMadeInTurnKeepTheirClocksSideBySide)
{
    std::vector<std::unique_ptr<CModNode>> processes;
    for (int i = 0; i < 32; ++i)
        processes.push_back(std::make_unique<CModNode>());
    std::vector<uintptr_t> clocks;
    for (const auto& process : processes)
        clocks.push_back(reinterpret_cast<uintptr_t>(process->clock()));
    const auto [low, high] = std::minmax_element(clocks.begin(), clocks.end());
    EXPECT_LT(*high - *low, uintptr_t(8192));
    CModNode& process = *processes[5];
    EXPECT_EQ(process.inputSampleRate(), 44100.0);
    process.setProcessTime(2.5);
    process.advanceTime(441);
    EXPECT_EQ(process.clock()->time, 2.5 + 441 / 44100.0);
    EXPECT_EQ(process.processTime(), process.clock()->time);
}

// Spare clocks kept off the audio thread serve the processes made there
// without a chunk from the heap.
TEST(ProcessClockTest, SpareClocksServeLaterProcessesWithoutTheHeap)
{
    // Taken until the pool takes a chunk: fewer than kMaxSpare are left.
    std::vector<CAudioProcessClock*> clocks;
    const int32_t before = CAudioProcessClock::chunksTaken();
    while (CAudioProcessClock::chunksTaken() == before && clocks.size() < 100000)
        clocks.push_back(CAudioProcessClock::take());
    CAudioProcessClock::keepSpare(CAudioProcessClock::kMaxSpare);
    const int32_t chunks = CAudioProcessClock::chunksTaken();
    for (int i = 0; i < CAudioProcessClock::kMaxSpare; ++i)
        clocks.push_back(CAudioProcessClock::take());
    EXPECT_EQ(CAudioProcessClock::chunksTaken(), chunks);
    for (CAudioProcessClock* clock : clocks)
        CAudioProcessClock::give(clock);
}
