// Cost per sample of the partitioned convolver against two references built
// from one segment each: a single large FFT convolution (one block as long as
// the impulse response, capped at 32768) and a uniformly partitioned one whose
// blocks equal the latency budget.
#include "Audio/FFT/CTRVEKConvolver.h"
#include "Audio/FFT/CTRVEKConvolverSegment.h"
#include "Audio/FFT/CTRVEKImpulseSource.h"
#include "Audio/Kernels/CTRVEKContext.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace zul;

namespace {

constexpr int32_t kLatency = 128;
constexpr int32_t kPiece = 512; // samples per call, as the host's blocks are cut

struct Bench {
    std::unique_ptr<CTRVEKContext> ctx = std::make_unique<CTRVEKContext>();
    CTRVEKImpulseChunk chunk{};
    int32_t in, out;

    explicit Bench(int32_t length)
    {
        chunk = {ctx.get(), ctx->allocSlot(length * 8), length, nullptr};
        for (int32_t i = 0; i < length; ++i)
            ctx->slotSamples(chunk.handle)[i] = double((i * 7919) % 1000) / 500.0 - 1.0;
        in = ctx->allocSlot(kPiece * 8);
        out = ctx->allocSlot(kPiece * 8);
        for (int32_t i = 0; i < kPiece; ++i)
            ctx->slotSamples(in)[i] = double((i * 31) % 100) / 50.0 - 1.0;
    }
    CTRVEKImpulseSource source() { return {&chunk, 0}; }
};

template <class Run> void measure(benchmark::State& state, Run run)
{
    for (auto _ : state)
        run();
    state.SetItemsProcessed(state.iterations() * kPiece);
    state.counters["ns_per_sample"] = benchmark::Counter(double(state.iterations()) * kPiece,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Partitioned(benchmark::State& state)
{
    Bench b(int32_t(state.range(0)));
    CTRVEKImpulseSource source = b.source();
    CTRVEKConvolver conv;
    conv.buildPartitions(*b.ctx, kLatency, true, source);
    conv.start(b.in);
    measure(state, [&] { conv.process(b.in, b.out, kPiece); });
}

void segmentReference(benchmark::State& state, int q)
{
    const int32_t length = int32_t(state.range(0));
    Bench b(length);
    CTRVEKImpulseSource source = b.source();
    const int partitions = (length + (1 << q) - 1) >> q;
    CTRVEKConvolverSegment segment(*b.ctx, q, partitions, true, source);
    segment.start(b.in);
    measure(state, [&] { segment.process(b.in, b.out, kPiece); });
}

void BM_SingleLargeFFT(benchmark::State& state)
{
    int q = 5;
    while ((1 << q) < state.range(0) && q < 15)
        ++q;
    segmentReference(state, q);
}

void BM_UniformAtLatency(benchmark::State& state)
{
    segmentReference(state, 7);
}

BENCHMARK(BM_Partitioned)->RangeMultiplier(2)->Range(256, 65536);
BENCHMARK(BM_SingleLargeFFT)->RangeMultiplier(2)->Range(256, 65536);
BENCHMARK(BM_UniformAtLatency)->RangeMultiplier(2)->Range(256, 65536);

} // namespace
