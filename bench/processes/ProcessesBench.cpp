// Graph overhead of a hand-wired chain of 16 gain processes, 512-frame
// blocks, on 2 and 8 channels, with no events and with a parameter event
// every 1, 16 and 64 samples. Each block of the chain is timed next to the
// same kernel jobs run without the graph (the same buffer takes, jobs and
// releases), in the same iteration; the difference is the graph's. The
// kernel job on 64 samples is measured alongside as the yardstick.

#include "Audio/Kernels/CTRVEKBufferHandle.h"
#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Kernels/CTRVEKSignalKernels.h"
#include "Audio/Params/CAudioParam.h"
#include "Audio/Params/CAudioParamEvent.h"
#include "Audio/Processes/CAudioProcessBase.h"
#include "Audio/Processes/CAudioProcessChunkQueue.h"
#include "Audio/Processes/CAudioProcessChunkRing.h"
#include "Audio/Processes/CAudioProcessLink.h"
#include "Audio/Processes/CAudioProcessPort.h"
#include "Core/CError.h"

#include "BenchGraph.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

using namespace zul;
using zul::bench::Drain;
using zul::bench::runGain;

namespace {

constexpr int32_t kBlock = 512;
constexpr int32_t kChain = 16;

using Clock = std::chrono::steady_clock;

// A gain process bound to one parameter: every due event sets its gain.
class BenchGain : public CAudioProcessBase {
public:
    explicit BenchGain(CTRVEKContext& ctx)
    {
        setContext(&ctx);
        portRecord(0);
        m_binding = addBinding(&param, &param, &m_flags);
        m_binding->storage.reset(CAudioParamFormat{1, 0, 1});
    }
    void prepare() override
    {
        if (m_flags)
            m_gain = m_binding->storage.value(0, 0);
        if (!inputChanged())
            return;
        setOutputSampleRate(inputSampleRate());
        clearOutputChannels();
        const CAudioProcessPort* port = mainPort();
        for (int32_t k = 0; k < port->channelCount; ++k)
            CError::logAndDelete(addOutputChannel(port->channels[k].channelId, 0, maxInputLatency()));
        openOutputQueues();
    }
    void processBlock() override
    {
        CTRVEKContext& ctx = *context();
        while (prepareInputs()) {
            const int32_t n = stepCount();
            const CAudioProcessPort* port = mainPort();
            for (int32_t k = 0; k < port->channelCount; ++k) {
                const int32_t out = ctx.allocSlot(n * 8);
                runGain(ctx, out, port->currentChunks[k]->handle, n, m_gain);
                emitChunk(port->currentChunks[k]->channelId, out, n);
                ctx.releaseSlot(out);
            }
            advanceTime(n);
            ++steps;
            if (consumeInputs())
                return;
        }
    }

    CAudioParam param;
    int64_t steps = 0;

private:
    CAudioProcessParamBinding* m_binding;
    uint32_t m_flags = 0;
    double m_gain = 1.0;
};

class Chain {
public:
    Chain(int32_t channels, int32_t eventSpacing) : m_channels(channels), m_spacing(eventSpacing)
    {
        for (int32_t i = 0; i < kChain; ++i)
            m_gains.emplace_back(new BenchGain(m_ctx));
        m_drain.reset(new Drain(m_ctx));
        for (int32_t i = 0; i < kChain; ++i)
            CError::logAndDelete(m_gains[i]->connect(
                i + 1 < kChain ? static_cast<CAudioProcessBase*>(m_gains[i + 1].get()) : m_drain.get(), 0, 0));
        m_input = m_gains[0]->addExternalInput(0, 0, 0.0);
        std::vector<CAudioProcessChannel> heads(channels);
        std::vector<const CAudioProcessChunkHead*> pointers;
        for (int32_t c = 0; c < channels; ++c) {
            heads[c].clear();
            heads[c].channelId = c;
            pointers.push_back(&heads[c]);
        }
        m_queue = CAudioProcessLink::openQueue(*m_input, 44100.0, pointers.data(), channels);
        m_source = m_ctx.allocSlot(kBlock * 8);
        for (int32_t i = 0; i < kBlock; ++i)
            m_ctx.slotSamples(m_source)[i] = (i % 17) * 0.01;
        if (m_spacing > 0)
            for (auto& gain : m_gains)
                for (int32_t e = 0; e < kBlock / m_spacing; ++e) {
                    double value = 1.0 + 1e-6 * e;
                    CAudioParamValueChange change;
                    change.group = 0;
                    change.count = 1;
                    change.replace = true;
                    change.elementSize = 1;
                    change.revision = 1;
                    change.values = &value;
                    m_events.push_back(CAudioParamEvent::create(&gain->param, change, 0.0));
                }
        for (int i = 0; i < 4; ++i)
            runBlock();
    }
    ~Chain()
    {
        for (auto& gain : m_gains)
            gain->disconnectAll();
        m_gains.clear();
        m_drain.reset();
        for (CAudioParamEvent* event : m_events)
            event->dropReference();
        m_ctx.releaseSlot(m_source);
    }

    void runBlock()
    {
        const double start = m_gains[0]->processTime();
        if (m_spacing > 0) {
            size_t next = 0;
            for (auto& gain : m_gains)
                for (int32_t e = 0; e < kBlock / m_spacing; ++e) {
                    CAudioParamEvent* event = m_events[next++];
                    event->time = start + double(e * m_spacing) / 44100.0;
                    event->addReference();
                    gain->eventQueue().appendTaken(event);
                    *gain->timedWorkFlag() = true;
                }
        }
        for (int32_t c = 0; c < m_channels; ++c) {
            m_ctx.addRef(m_source);
            m_queue->ringAt(c)->push(m_ctx, m_source, kBlock);
        }
        for (auto& gain : m_gains)
            gain->processBlock();
        m_drain->processBlock();
    }

    // The chain's kernel work without the graph, with the same data flow:
    // per process, step and channel one buffer taken and one gain job from
    // the previous process's buffer, which is released once the process is done.
    void runKernelsAlone(int64_t stepsPerProcess)
    {
        const int32_t n = int32_t(kBlock / stepsPerProcess);
        const size_t count = size_t(stepsPerProcess) * size_t(m_channels);
        m_previous.assign(count, CTRVEKBufferHandle::kNone);
        m_next.resize(count);
        for (int32_t p = 0; p < kChain; ++p) {
            for (size_t i = 0; i < count; ++i) {
                const int32_t s = int32_t(i / size_t(m_channels));
                const int32_t in = p == 0 ? CTRVEKBufferHandle::advance(m_source, s * n) : m_previous[i];
                m_next[i] = m_ctx.allocSlot(n * 8);
                runGain(m_ctx, m_next[i], in, n, 1.0);
            }
            for (int32_t h : m_previous)
                m_ctx.releaseSlot(h);
            m_previous.swap(m_next);
        }
        for (int32_t h : m_previous)
            m_ctx.releaseSlot(h);
    }

    int64_t stepsPerBlock() const { return m_gains[0]->steps; }
    CTRVEKContext& ctx() { return m_ctx; }
    int32_t source() const { return m_source; }

private:
    CTRVEKContext m_ctx;
    int32_t m_channels, m_spacing;
    std::vector<std::unique_ptr<BenchGain>> m_gains;
    std::unique_ptr<Drain> m_drain;
    CAudioProcessQueueList* m_input;
    CAudioProcessChunkQueue* m_queue;
    int32_t m_source;
    std::vector<CAudioParamEvent*> m_events;
    std::vector<int32_t> m_previous, m_next;
};

void ChainOverhead(benchmark::State& state)
{
    const int32_t channels = int32_t(state.range(0));
    const int32_t spacing = int32_t(state.range(1));
    Chain chain(channels, spacing);
    const int64_t before = chain.stepsPerBlock();
    chain.runBlock();
    const int64_t steps = chain.stepsPerBlock() - before;
    double graphSeconds = 0, kernelSeconds = 0, jobSeconds = 0;
    CTRVEKContext& ctx = chain.ctx();
    const int32_t out = ctx.allocSlot(64 * 8);
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        chain.runBlock();
        const Clock::time_point t1 = Clock::now();
        chain.runKernelsAlone(steps);
        const Clock::time_point t2 = Clock::now();
        for (int i = 0; i < 64; ++i)
            runGain(ctx, out, chain.source(), 64, 1.0);
        const Clock::time_point t3 = Clock::now();
        const double g = std::chrono::duration<double>(t1 - t0).count();
        graphSeconds += g;
        kernelSeconds += std::chrono::duration<double>(t2 - t1).count();
        jobSeconds += std::chrono::duration<double>(t3 - t2).count() / 64;
        state.SetIterationTime(g);
    }
    ctx.releaseSlot(out);
    const double blocks = double(state.iterations());
    const double overhead = (graphSeconds - kernelSeconds) / blocks / kChain;
    const double job64 = jobSeconds / blocks;
    state.counters["steps"] = double(steps);
    state.counters["block_us"] = graphSeconds / blocks * 1e6;
    state.counters["overhead_per_process_block_ns"] = overhead * 1e9;
    state.counters["overhead_per_process_step_ns"] = overhead / double(steps) * 1e9;
    state.counters["job64_ns"] = job64 * 1e9;
    state.counters["step_over_job64"] = overhead / double(steps) / job64;
}

} // namespace

BENCHMARK(ChainOverhead)
    ->ArgNames({"channels", "event_every"})
    ->Args({2, 0})
    ->Args({2, 64})
    ->Args({2, 16})
    ->Args({2, 1})
    ->Args({8, 0})
    ->Args({8, 64})
    ->Args({8, 16})
    ->Args({8, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
