#include "Audio/Processes/CModNode.h"
#include "StructureTest.h"
#include "Support/HeapCallCounter.h"

namespace zul::test {
namespace {

using StructureSteadyState = StructureTest;

// Router, a grouped stack of switch-selected bands in two groups and an
// output router, with index events every 64 samples: once warm, block after
// block allocates nothing and holds no more buffers.
TEST_F(StructureSteadyState, TheBandStructureAllocatesNothingOnceWarm)
{
    defineValues("plugin.routing", {{1, 2, 3, 4}});
    defineValues("plugin.grouping", {{0, 0, 1, 1}});
    defineValues("plugin.count", {{3}, {2}});
    CAudioParam* index = defineValues("plugin.index", {{0, 1, 0}, {1, 1}});
    auto* in = make<CModRouter>("in-router", 0);
    auto* stack = make<CAudioProcessStack>("bands", 1);
    auto* out = make<CModRouter>("out-router", 2);
    ASSERT_TRUE(in && stack && out);
    CModNode drain;
    drain.setContext(&m_ctx);
    drain.portRecord(0);
    expectNoError(in->connect(stack, 0, 0));
    expectNoError(stack->connect(out, 0, 0));
    expectNoError(out->connect(&drain, 0, 0));
    Feeder feeder(*in, m_ctx, 4);
    // The index arrives again (same values) every 64 samples: every switch
    // applies it and keeps its child. Only the graph's work is counted.
    auto block = [&](bool count) {
        const double start = stack->processTime();
        for (int32_t e = 0; e < 8; ++e)
            setValues(index, e % 2, e % 2 ? Doubles{1, 1} : Doubles{0, 1, 0}, start + 64.0 * e / 44100.0);
        feeder.write(512, [](int32_t c, int32_t i) { return input(c, i); });
        g_counting = count;
        in->processBlock();
        stack->processBlock();
        out->processBlock();
        drain.processBlock();
        g_counting = false;
    };
    for (int i = 0; i < 20; ++i)
        block(false);
    const int32_t liveWarm = TestGainProcess::liveCount;
    const int32_t slotsWarm = slotsInUse(m_ctx);
    const uint32_t heapWarm = m_ctx.heapRequestCount();
    g_allocations = 0;
    for (int i = 0; i < 2000; ++i)
        block(true);
    EXPECT_EQ(g_allocations.load(), 0);
    EXPECT_EQ(m_ctx.heapRequestCount(), heapWarm);
    EXPECT_EQ(slotsInUse(m_ctx), slotsWarm);
    EXPECT_EQ(TestGainProcess::liveCount, liveWarm);
    EXPECT_EQ(liveWarm, 5);
    out->disconnect(&drain, 0, 0);
    stack->disconnect(out, 0, 0);
    in->disconnect(stack, 0, 0);
}

} // namespace
} // namespace zul::test
