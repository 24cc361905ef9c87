#include "SignalPathTest.h"
#include "Support/HeapCallCounter.h"

namespace zul::signal_path {

namespace {

using SignalPathSteadyState = SignalPathTest;

} // namespace

// Every kind of band at once, static and dynamic, the harmonics band and the
// harmonic series among them: once warm, ten thousand host blocks make no
// heap call.
TEST_F(SignalPathSteadyState, TenThousandBlocksAllocateNothing)
{
    startInstance(44100.0, true);
    setBands({{1.0, 100.0, dbToFactor(6.0), 1.0, 1.0},
              {2.0, 300.0, dbToFactor(-4.0), 1.0, 1.5},
              {3.0, 800.0, dbToFactor(5.0), 1.0, 1.0},
              {5.0, 120.0, dbToFactor(3.0), 1.0, 1.0},
              {6.0, 6000.0, dbToFactor(-3.0), 1.0, 1.0},
              {4.0, 2500.0, dbToFactor(2.0), 2.0, 1.0},
              {12.0, 50.0, 1.0, 0.3, 1.0},
              {15.0, 1000.0, dbToFactor(1.0), 0.5, 1.0}});
    constexpr int32_t kFrames = 64;
    const Samples in = noise(kFrames, 7);
    const double* ins[2] = {in.data(), in.data()};
    Samples left(kFrames), right(kFrames);
    void* outs[2] = {left.data(), right.data()};
    for (int i = 0; i < 2000; ++i)
        wrapper->processBlock(reinterpret_cast<const void* const*>(ins), outs, kFrames);
    const size_t logged = log.size();
    test::g_allocations = 0;
    test::g_counting = true;
    for (int i = 0; i < 10000; ++i)
        wrapper->processBlock(reinterpret_cast<const void* const*>(ins), outs, kFrames);
    test::g_counting = false;
    EXPECT_EQ(test::g_allocations.load(), 0);
    EXPECT_EQ(log.size(), logged);
}

} // namespace zul::signal_path
