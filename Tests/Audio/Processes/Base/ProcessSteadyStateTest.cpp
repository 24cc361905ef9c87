/*
 * Runs a small process graph until it has warmed up, then counts heap calls over 10000 more blocks
 * and expects none. One lambda does a whole block: it queues events and a timed flag, writes both
 * inputs and runs the processes from the source side to the drain. The global counter is on only
 * around the measured loop; the context's own heap requests and slots in use are compared from
 * before and after it.
 */
#include "Audio/Params/CAudioParam.h"
#include "Audio/Params/CAudioParamEvent.h"
#include "Audio/Processes/CModNode.h"

#include "Audio/Processes/Base/ProcessTestGraph.h"
#include "Support/HeapCallCounter.h"

#include <memory>

using namespace zul;
using namespace zul::test;

namespace {

// Two feeds of different latency into a gain with a bound parameter and an
// event every 100 samples, a node fanning out to two gains, both mixed again
// into the drain: delays, events, forwarding by reference and mixing, block
// after block.
TEST(ProcessSteadyState, TenThousandBlocksAllocateNothing)
{
    CTRVEKContext ctx;
    GainProcess first(ctx, 0.5), left(ctx, 2.0), right(ctx, -1.0);
    CModNode node;
    node.setContext(&ctx);
    node.portRecord(0);
    DrainProcess drain(ctx);
    CAudioParam param;
    uint32_t flags = 0;
    first.addBinding(&param, &param, &flags)->storage.reset(CAudioParamFormat{1, 0, 1});
    expectNoError(first.connect(&node, 0, 0));
    expectNoError(node.connect(&left, 0, 0));
    expectNoError(node.connect(&right, 0, 0));
    expectNoError(left.connect(&drain, 0, 0));
    expectNoError(right.connect(&drain, 0, 0));
    Feeder early(first, ctx, 2, 44100.0, 0, 0);
    Feeder late(first, ctx, 0);
    CAudioProcessChannel head;
    head.clear();
    head.channelId = 2;
    head.latency = 32;
    const CAudioProcessChunkHead* heads[] = {&head};
    CAudioProcessLink::openQueue(*late.list(), 44100.0, heads, 1);
    std::vector<CAudioParamEvent*> events;
    // The five events are made once and queued again in every block, so that none has to be
    // created inside the counted loop.
    for (int32_t e = 0; e < 5; ++e) {
        const double value = 0.5 + 0.01 * e;
        CAudioParamValueChange change;
        change.group = 0;
        change.count = 1;
        change.replace = true;
        change.elementSize = 1;
        change.revision = 1;
        change.values = &value;
        events.push_back(CAudioParamEvent::create(&param, change, 0.0));
    }
    bool flag = false;
    auto block = [&] {
        const double start = first.processTime();
        for (int32_t e = 0; e < 5; ++e) {
            // The times fall at samples 0, 100, 200, 300 and 400 of the 512. The queue takes over
            // one reference each time, so one is added first and the test's own survives.
            events[e]->time = start + 100.0 * e / 44100.0;
            events[e]->addReference();
            first.eventQueue().appendTaken(events[e]);
        }
        *first.timedWorkFlag() = true;
        first.addTimedFlag(start + 250.0 / 44100.0, &flag);
        early.write(512, [](int32_t c, int32_t i) { return 0.001 * i + c; });
        late.write(512, [](int32_t, int32_t i) { return -0.001 * i; });
        first.processBlock();
        node.processBlock();
        left.processBlock();
        right.processBlock();
        drain.processBlock();
    };
    // The first blocks may allocate while pools, queues and delay lines reach their size; only
    // what follows must not.
    for (int i = 0; i < 20; ++i)
        block();
    ASSERT_NE(first.delayItems()[0], nullptr);
    const int32_t slotsWarm = slotsInUse(ctx);
    const uint32_t heapWarm = ctx.heapRequestCount();
    left.steps.clear();
    left.steps.shrink_to_fit();
    right.steps.clear();
    right.steps.shrink_to_fit();
    // Events and the flag at sample 250 cut a block into about six steps, some 60000 entries over
    // the run, so room for 200000 keeps the records from reallocating while calls are counted.
    first.steps.reserve(200000);
    left.steps.reserve(200000);
    right.steps.reserve(200000);
    g_allocations = 0;
    g_counting = true;
    for (int i = 0; i < 10000; ++i)
        block();
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
    EXPECT_EQ(ctx.heapRequestCount(), heapWarm);
    EXPECT_EQ(slotsInUse(ctx), slotsWarm);
    EXPECT_TRUE(flag);
    for (CAudioParamEvent* event : events)
        event->dropReference();
    node.disconnectAll();
    first.disconnectAll();
    left.disconnectAll();
    right.disconnectAll();
}

} // namespace
