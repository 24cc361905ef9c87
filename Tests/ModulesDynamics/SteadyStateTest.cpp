#include "Audio/CAudioParamEvent.h"
#include "HeapCallCounter.h"
#include "ModulesDynamics/DynamicsTestSupport.h"

#include <vector>

using namespace zul;
using namespace zul::test;

namespace {

using DynamicsSteadyState = DynamicsTest;

// Two prepared changes of one parameter, queued on the terminal in turn.
class AlternatingChange {
public:
    AlternatingChange(CAudioParam* param, double a, double b) : m_values{a, b}
    {
        for (const double& value : m_values) {
            CAudioParamValueChange change;
            change.group = 0;
            change.count = 1;
            change.replace = true;
            change.elementSize = 1;
            change.revision = param->info().revision;
            change.values = &value;
            m_events.push_back(CAudioParamEvent::create(param, change, 0.0));
        }
    }
    ~AlternatingChange()
    {
        for (CAudioParamEvent* event : m_events)
            event->dropReference();
    }
    void queue(CAudioProcessBase& process, int32_t which)
    {
        CAudioParamEvent* event = m_events[size_t(which % 2)];
        event->time = process.processTime();
        event->addReference();
        process.eventQueue().appendTaken(event);
        *process.timedWorkFlag() = true;
    }

private:
    double m_values[2];
    std::vector<CAudioParamEvent*> m_events;
};

double levels(int32_t port, int32_t c, int32_t i)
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
    DynamicsGraph levGraph(*lev, m_ctx, 5, levels, 0);
    DynamicsGraph envGraph(*env, m_ctx, 1, levels, 1);
    DynamicsGraph satGraph(*sat, m_ctx, 1, levels, 1);
    AlternatingChange attack(param("plugin.env.attack"), 0.002, 0.02);
    AlternatingChange mix(param("plugin.lev.mix"), 0.25, 0.75);
    int32_t blocks = 0;
    auto block = [&] {
        attack.queue(*env, blocks);
        if (blocks % 4 == 0)
            mix.queue(*lev, blocks / 4);
        ++blocks;
        levGraph.run(256);
        envGraph.run(256);
        satGraph.run(256);
        for (SinkProcess* sink : {&levGraph.sink(), &envGraph.sink(), &satGraph.sink()})
            for (int32_t c = 0; c < 16; ++c) {
                sink->received[c].clear();
                sink->handles[c].clear();
            }
    };
    for (int32_t i = 0; i < 64; ++i)
        block();
    for (SinkProcess* sink : {&levGraph.sink(), &envGraph.sink(), &satGraph.sink()}) {
        sink->steps.clear();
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
