#include "Audio/Params/CAudioParam.h"
#include "ModuleTestSupport.h"
#include "Support/AlternatingEvents.h"
#include "Support/HeapCallCounter.h"

#include <vector>

using namespace zul;
using namespace zul::test;

namespace {

using ModulesSteadyState = ModulesTest;

// Two channel groups through every module of the library: noise added,
// a gain whose changes crossfade (the second of each pair while the first
// one runs), its magnitude as the control of a mix between the gain's and
// the noise stage's output, a bypass switched between that mix and the
// noise stage's output, and a mute. Crossfades start, queue and end block
// after block, with modules and timed flags taken from their pools.
TEST_F(ModulesSteadyState, TenThousandBlocksWithCrossfadesAllocateNothing)
{
    ProcessSlot denormSlot, gainSlot, absSlot, mixSlot, bypassSlot, muteSlot;
    auto* denorm = create("denorm", denormSlot, "plugin.d");
    auto* gain = create("gain", gainSlot, "plugin.g");
    auto* abs = create("abs", absSlot, "plugin.a");
    auto* mix = create("mix", mixSlot, "plugin.x");
    auto* bypass = create("bypass", bypassSlot, "plugin.b");
    auto* mute = create("mute", muteSlot, "plugin.m");
    ASSERT_TRUE(denorm && gain && abs && mix && bypass && mute);
    DrainProcess drain(m_ctx);
    expectNoError(denorm->connect(gain, 0, 0));
    expectNoError(gain->connect(abs, 0, 0));
    expectNoError(gain->connect(mix, 0, 0));
    expectNoError(denorm->connect(mix, 1, 0));
    expectNoError(abs->connect(mix, 2, 0));
    expectNoError(mix->connect(bypass, 0, 0));
    expectNoError(denorm->connect(bypass, 1, 0));
    expectNoError(bypass->connect(mute, 0, 0));
    expectNoError(mute->connect(&drain, 0, 0));
    CAudioProcessBase* const chain[] = {denorm, gain, abs, mix, bypass, mute, &drain};
    ChannelFeeder feeder(*denorm, m_ctx, {{0, 0}, {1, 1}});
    AlternatingEvents gainEvents(param("plugin.g.gain"), 2.0, 0.5);
    AlternatingEvents bypassEvents(param("plugin.b.enable"), 1.0, 0.0);
    int32_t blocks = 0;
    auto block = [&] {
        if (blocks % 4 < 2)
            gainEvents.send(*gain);
        if (blocks % 8 == 3)
            bypassEvents.send(*bypass);
        ++blocks;
        feeder.write(512, [](int32_t c, int32_t i) { return 0.001 * i + c; });
        for (CAudioProcessBase* process : chain)
            process->processBlock();
    };
    for (int32_t i = 0; i < 40; ++i)
        block();
    const int32_t slotsWarm = slotsInUse(m_ctx);
    const uint32_t heapWarm = m_ctx.heapRequestCount();
    const int32_t poolWarm = gain->poolCount() + bypass->poolCount();
    EXPECT_GT(poolWarm, 0);
    g_allocations = 0;
    g_counting = true;
    for (int32_t i = 0; i < 10000; ++i)
        block();
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
    EXPECT_EQ(m_ctx.heapRequestCount(), heapWarm);
    EXPECT_EQ(slotsInUse(m_ctx), slotsWarm);
    EXPECT_EQ(gain->poolCount() + bypass->poolCount(), poolWarm);
    // Every block went all the way through.
    EXPECT_NEAR(drain.processTime(), blocks * 512 / 44100.0, 1e-6);
    for (CAudioProcessBase* process : chain)
        process->disconnectAll();
}

} // namespace
