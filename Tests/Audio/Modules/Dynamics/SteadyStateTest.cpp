/*
 * Runs three dynamics processes, each in a graph of its own, and checks that long running requests
 * no memory. The block lambda does one round: it sends parameter events, runs the graphs and
 * empties the sinks. The order of the phases matters: 64 warm-up blocks, then reserving room in
 * the sinks, then reading the counters and switching the counting on, so that growth before that
 * point does not count.
 */
#include "Audio/Modules/Dynamics/DynamicsTestSupport.h"
#include "Support/AlternatingEvents.h"
#include "Support/HeapCallCounter.h"

#include <vector>

using namespace zul;
using namespace zul::test;

namespace {

using DynamicsSteadyState = DynamicsTest;

// Levels differ by port and channel and repeat after five steps of i: port 0, c 2, i 4 gives 0.1 *
// (1 + 6 % 5) = 0.2.
double blockLevels(int32_t port, int32_t c, int32_t i)
{
    return (port + 1) * 0.1 * (1 + (i + c) % 5);
}

// Every block an envelope setting changes (a new record each time), the
// leveler's mix changes every fourth block (crossfades) and the saturation
// runs on: once warm, nothing reaches the heap.
TEST_F(DynamicsSteadyState, ChangesEveryBlockAllocateNothing)
{
    auto* lev = create("leveler", "plugin.lev");
    auto* env = create("env", "plugin.env");
    auto* sat = create("glowvane", "plugin.sat");
    ASSERT_TRUE(lev && env && sat);
    setParam("plugin.lev.linking", 0.5, 0.0);
    DynamicsGraph levGraph(*lev, m_ctx, 5, blockLevels, 0);
    DynamicsGraph envGraph(*env, m_ctx, 1, blockLevels, 1);
    DynamicsGraph satGraph(*sat, m_ctx, 1, blockLevels, 1);
    AlternatingEvents attack(param("plugin.env.attack"), 0.002, 0.02);
    AlternatingEvents mix(param("plugin.lev.mix"), 0.25, 0.75);
    int32_t blocks = 0;
    auto block = [&] {
        attack.send(*env);
        if (blocks % 4 == 0)
            mix.send(*lev);
        ++blocks;
        levGraph.run(256);
        envGraph.run(256);
        satGraph.run(256);
        for (SinkProcess* sink : {&levGraph.sink(), &envGraph.sink(), &satGraph.sink()})
            for (int32_t c = 0; c < 16; ++c) {
                // clear() keeps the capacity, so the next block can fill the vector again without
                // an allocation.
                sink->received[c].clear();
                sink->handles[c].clear();
            }
    };
    for (int32_t i = 0; i < 64; ++i)
        block();
    for (SinkProcess* sink : {&levGraph.sink(), &envGraph.sink(), &satGraph.sink()}) {
        sink->steps.clear();
        // The block lambda does not empty steps, so this capacity has to last for all 2000 counted
        // blocks.
        sink->steps.reserve(8192);
        for (int32_t c = 0; c < 16; ++c) {
            sink->received[c].reserve(512);
            sink->handles[c].reserve(4);
        }
    }
    const int32_t slotsWarm = slotsInUse(m_ctx);
    const uint32_t heapWarm = m_ctx.heapRequestCount();
    g_allocations = 0;
    g_counting = true;
    for (int32_t i = 0; i < 2000; ++i)
        block();
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
    EXPECT_EQ(m_ctx.heapRequestCount(), heapWarm);
    EXPECT_EQ(slotsInUse(m_ctx), slotsWarm);
}

} // namespace
