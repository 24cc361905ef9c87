/*
 * Runs the collector under load from several threads and compares the copies at the end. The
 * test's own thread plays the audio side: it dispatches and consumes in turn until the three host
 * threads have counted themselves out. It then joins them and dispatches once more before
 * comparing. The values at each moment depend on timing, so only the final state is checked.
 */
#include "Audio/Params/CAudioParamChangeContext.h"
#include "Audio/Params/CAudioParamEvent.h"
#include "ParamTreeSupport.h"

#include <atomic>
#include <thread>

namespace zul {
namespace {

// Host threads write a parameter (one by single changes, one by collected
// batches) and toggle processing while the audio thread dispatches and a
// subscribed process consumes its events. Every copy must end equal.
using Concurrency = ParamsTest;

TEST_F(Concurrency, HostWritersAgainstTheAudioDispatcher)
{
    constexpr int kWrites = 20000;
    CAudioParam* single = param("plugin.single");
    CAudioParam* batched = param("plugin.batched");
    single->define(floatInfo("defs.single", 1, {{0, 0}}), nullptr, nullptr);
    batched->define(floatInfo("defs.batched", 1, {{0}, {0}}), nullptr, nullptr);

    CAudioParamEventBatch processBatch;
    CAudioParamStorage singleCopy, batchedCopy;
    // Both subscriptions share this flag and one batch, but each has a storage of its own.
    bool dirty = false;
    m_collector->subscribe(single, &processBatch, &singleCopy, &dirty, -1, -1);
    m_collector->subscribe(batched, &processBatch, &batchedCopy, &dirty, -1, -1);

    std::atomic<int> running{3};
    std::thread singleWriter([&] {
        for (int i = 1; i <= kWrites; ++i) {
            const Doubles values{double(i), double(-i)};
            // Odd steps write two values and even ones a single value. Step 19999 leaves 19999 and
            // -19999 in group 0, and step 20000 then overwrites only the first of them.
            single->applyChange(floatChange(0, i % 3 == 0 ? 1 : 0, false,
                                            Doubles(values.begin(), values.begin() + 1 + (i % 2)), 1,
                                            single->info().revision),
                                nullptr, nullptr);
        }
        --running;
    });
    std::thread batchWriter([&] {
        for (int i = 1; i <= kWrites / 4; ++i) {
            // Both groups get the same number within one batch. The last of the 5000 rounds leaves
            // 5000 in each.
            auto* batch = new CAudioParamEventBatch;
            CAudioParamChangeContext context;
            context.eventBatch = batch;
            const Doubles values{double(i)};
            batched->applyChange(floatChange(0, 0, true, values, 1, batched->info().revision), nullptr, &context);
            batched->applyChange(floatChange(1, 0, true, values, 1, batched->info().revision), nullptr, &context);
            m_collector->postEvents(batch);
            delete batch;
        }
        --running;
    });
    std::thread host([&] {
        for (int i = 0; i < kWrites / 10; ++i) {
            CCriticalSection::CLock lock(m_env->lock);
            m_env->active = !m_env->active;
        }
        --running;
    });

    auto consume = [&] {
        // The shared batch mixes the events of both parameters, so the parameter pointer picks the
        // copy to apply them to.
        while (CAudioParamEvent* event = processBatch.takeFirst()) {
            (event->param == single ? singleCopy : batchedCopy).applyChange(event->change);
            event->dropReference();
        }
    };
    double time = 0;
    while (running > 0) {
        m_collector->dispatchEvents(time);
        consume();
        time += 0.01;
    }
    singleWriter.join();
    batchWriter.join();
    host.join();
    // A writer may have posted its last changes after the final dispatch of the loop, so one more
    // is needed once all threads have ended.
    m_collector->dispatchEvents(time);
    consume();

    EXPECT_EQ(groupOf(singleCopy, 0), groupOf(single->current(), 0));
    EXPECT_EQ(groupOf(batchedCopy, 0), groupOf(batched->current(), 0));
    EXPECT_EQ(groupOf(batchedCopy, 1), (Doubles{double(kWrites / 4)}));
    // The audio side applies a round at the next dispatch that has one.
    const Doubles last{1};
    CAudioParamChangeContext context;
    // Gives the next dispatch something to send, as without a new round the previous one would
    // stay unapplied. It writes group 1, which leaves group 0 unchanged for the comparison.
    single->applyChange(floatChange(1, 0, true, last, 1, single->info().revision), nullptr, &context);
    m_collector->dispatchEvents(time);
    consume();
    EXPECT_EQ(groupOf(single->audioStorage(), 0), groupOf(single->current(), 0));
}

} // namespace
} // namespace zul
