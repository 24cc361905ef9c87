#include "Audio/Processes/Base/ProcessTestGraph.h"
#include "ModulesLayoutTest.h"
#include "Support/HeapCallCounter.h"

namespace zul::test {
namespace {

using LayoutSteadyState = ModulesLayoutTest;

// Mid/side coding, doubling and halving the rate with an odd latency on the
// way (a decimator's delay lines) and the uniformer's delay: after a warm-up
// no block takes memory.
TEST_F(LayoutSteadyState, ThousandsOfBlocksAllocateNothing)
{
    CAudioProcess* graph = make<CAudioProcess>("steady", "plugin.main");
    ASSERT_NE(graph, nullptr);
    DrainProcess drain(m_ctx);
    expectNoError(graph->connect(&drain, 0, 0));
    Feeder feeder(*graph, m_ctx, 3, 44100.0, 0, 3);
    auto block = [&] {
        feeder.write(512, [](int32_t c, int32_t i) { return 0.001 * i - c; });
        graph->processBlock();
        drain.processBlock();
    };
    for (int i = 0; i < 20; ++i)
        block();
    const int32_t slotsWarm = slotsInUse(m_ctx);
    const uint32_t heapWarm = m_ctx.heapRequestCount();
    g_allocations = 0;
    g_counting = true;
    for (int i = 0; i < 5000; ++i)
        block();
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
    EXPECT_EQ(m_ctx.heapRequestCount(), heapWarm);
    EXPECT_EQ(slotsInUse(m_ctx), slotsWarm);
    graph->disconnect(&drain, 0, 0);
}

} // namespace
} // namespace zul::test
