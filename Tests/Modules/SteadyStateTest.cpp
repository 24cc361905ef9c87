#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamEvent.h"
#include "HeapCallCounter.h"
#include "ModuleTestSupport.h"

#include <vector>

using namespace zul;
using namespace zul::test;

namespace {

using ModulesSteadyState = ModulesTest;

// Two channels through a smooth gain whose value changes in two blocks of every four:
// crossfades start, queue and end, block after block, with modules and
// timed flags taken from their pools.
TEST_F(ModulesSteadyState, TenThousandBlocksWithCrossfadesAllocateNothing)
{
    OwnedProcess slot;
    auto* t = create("gain", slot, "plugin.g");
    ASSERT_NE(t, nullptr);
    DrainProcess drain(m_ctx);
    expectNoError(t->connect(&drain, 0, 0));
    ChannelFeeder feeder(*t, m_ctx, {{0, 0}, {1, 1}});
    CAudioParam* gain = param("plugin.g.gain");
    static const double values[] = {2.0, 0.5};
    std::vector<CAudioParamEvent*> events;
    for (const double& value : values) {
        CAudioParamValueChange change;
        change.group = 0;
        change.count = 1;
        change.replace = true;
        change.elementSize = 1;
        change.revision = gain->info().revision;
        change.values = &value;
        events.push_back(CAudioParamEvent::create(gain, change, 0.0));
    }
    int32_t blocks = 0;
    auto block = [&] {
        // The second change of each pair arrives while the first one's crossfade runs.
        if (blocks % 4 < 2) {
            CAudioParamEvent* event = events[blocks % 2];
            event->time = t->processTime();
            event->addReference();
            t->eventQueue().appendTaken(event);
            *t->timedWorkFlag() = true;
        }
        ++blocks;
        feeder.write(512, [](int32_t c, int32_t i) { return 0.001 * i + c; });
        t->processBlock();
        drain.processBlock();
    };
    for (int32_t i = 0; i < 40; ++i)
        block();
    const int32_t slotsWarm = slotsInUse(m_ctx);
    const uint32_t heapWarm = m_ctx.heapRequestCount();
    const int32_t poolWarm = t->poolCount();
    g_allocations = 0;
    g_counting = true;
    for (int32_t i = 0; i < 10000; ++i)
        block();
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
    EXPECT_EQ(m_ctx.heapRequestCount(), heapWarm);
    EXPECT_EQ(slotsInUse(m_ctx), slotsWarm);
    EXPECT_EQ(t->poolCount(), poolWarm);
    for (CAudioParamEvent* event : events)
        event->dropReference();
    t->disconnect(&drain, 0, 0);
}

} // namespace
