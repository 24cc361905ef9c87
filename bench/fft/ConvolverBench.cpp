// Cost per sample of the partitioned convolver at latency 128 against one
// large FFT convolution (a single segment with one block as long as the
// impulse response, capped at 32768) and against a uniformly partitioned one
// whose blocks equal the latency budget. Beside them, the transforms alone
// that the plan and the large convolution must run per sample: the plan's
// segments of growing block size each need a forward and an inverse
// transform per block, which bounds the partitioned convolver's ratio from
// below whatever the rest costs.
#include "Audio/FFT/CTRVEKConvolver.h"
#include "Audio/FFT/CTRVEKConvolverSegment.h"
#include "Audio/FFT/CTRVEKImpulseSource.h"
#include "Audio/Kernels/CTRVEKContext.h"
#include "BatchTimer.h"
#include "Core/CError.h"
#include "TransformPair.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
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

// A segment of block order q with as many partitions as the impulse needs.
std::unique_ptr<CTRVEKConvolverSegment> segmentOf(Bench& b, int q)
{
    CTRVEKImpulseSource source = b.source();
    const int partitions = int((source.remaining() + (1 << q) - 1) >> q);
    auto segment = std::make_unique<CTRVEKConvolverSegment>(*b.ctx, q, partitions, true, source);
    segment->start(b.in);
    return segment;
}

// The transform pairs of segments of the given block orders for `pieces`
// pieces of 512 samples: one pair of size 2P per block of P samples.
struct Transforms {
    std::vector<std::unique_ptr<TransformPair>> pairs;
    std::vector<int> blockOrders;

    void add(int q)
    {
        pairs.push_back(std::make_unique<TransformPair>(q + 1));
        blockOrders.push_back(q);
    }
    void run(int pieces)
    {
        for (size_t i = 0; i < pairs.size(); ++i)
            pairs[i]->run(int((int64_t(pieces) * kPiece) >> blockOrders[i]));
    }
};

void BM_Convolver(benchmark::State& state)
{
    const int32_t length = int32_t(state.range(0));
    Bench b(length);
    CTRVEKImpulseSource source = b.source();
    CTRVEKConvolver conv;
    delete conv.buildPartitions(*b.ctx, kLatency, true, source);
    conv.start(b.in);
    int large = 5;
    while ((1 << large) < length && large < 15)
        ++large;
    const std::unique_ptr<CTRVEKConvolverSegment> single = segmentOf(b, large);
    const std::unique_ptr<CTRVEKConvolverSegment> uniform = segmentOf(b, 7);

    Transforms planTransforms, singleTransforms;
    std::string plan;
    int largestBlock = 1 << large;
    for (int i = 0; i < conv.segmentCount(); ++i) {
        const CTRVEKConvolverSegment& s = conv.segment(i);
        planTransforms.add(s.blockOrder());
        plan += std::to_string(s.blockSize()) + "x" + std::to_string(s.partitionCount()) + " ";
        largestBlock = std::max(largestBlock, s.blockSize());
    }
    singleTransforms.add(large);
    state.SetLabel("plan " + plan);

    // Every batch runs whole blocks of the largest segment, twice.
    const int pieces = std::max(8, 2 * largestBlock / kPiece);
    BatchTimer timer;
    timer.add(
        [&] {
            for (int i = 0; i < pieces; ++i)
                conv.process(b.in, b.out, kPiece);
        },
        pieces);
    timer.add(
        [&] {
            for (int i = 0; i < pieces; ++i)
                single->process(b.in, b.out, kPiece);
        },
        pieces);
    timer.add([&] { planTransforms.run(pieces); }, pieces);
    timer.add([&] { singleTransforms.run(pieces); }, pieces);
    timer.add([&] { uniform->process(b.in, b.out, kPiece); }, 1);
    for (auto _ : state)
        timer.round();
    state.counters["partitioned_ns"] = timer.median(0);
    state.counters["single_ns"] = timer.median(1);
    state.counters["ratio"] = timer.medianRatio(0, 1);
    state.counters["plan_fft_ns"] = timer.median(2);
    state.counters["single_fft_ns"] = timer.median(3);
    state.counters["fft_ratio"] = timer.medianRatio(2, 3);
    state.counters["uniform_ns"] = timer.median(4);
    state.counters["uniform_ratio"] = timer.medianRatio(0, 4);
}

BENCHMARK(BM_Convolver)->RangeMultiplier(2)->Range(256, 65536)->Iterations(25);

} // namespace
