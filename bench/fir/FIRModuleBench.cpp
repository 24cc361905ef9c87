// Cost per sample of the FIR module's processing at the resampler's two
// designs (steep: 518 taps, soft: 54 taps, both with blocks of 128), and of
// the filter chains of 2x, 4x and 8x oversampling per sample at the base
// rate: the steep filter runs at twice the base rate, the soft ones at the
// higher rates. Next to it, in the same rounds, the same taps as a direct
// convolution and as one large FFT convolution (a single segment whose
// block is as long as the taps).
//
// The module's part is its job code per block: the hand-over of a pending
// convolver, a new output buffer and the convolver's partitions; the
// terminal's framing around it is the same for every module.
#include "Audio/FFT/CFIRConvolver.h"
#include "Audio/FFT/CTRVEKConvolverSegment.h"
#include "Audio/FFT/CTRVEKImpulseSource.h"
#include "Audio/Filters/CAudioFilterFIRLPGen.h"
#include "Audio/Filters/CAudioFilterStage.h"
#include "Audio/Filters/CAudioFilterStageList.h"
#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Modules/CFIRConvolverHolder.h"
#include "BatchTimer.h"
#include "Core/CError.h"
#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace zul;

namespace {

constexpr int32_t kPiece = 512; // samples per host block at the base rate
constexpr int32_t kBlock = 128; // the definitions' latency exponent 7

std::vector<double> designTaps(double length, double freq)
{
    CAudioFilterFIRLPGen gen;
    CAudioFilterStageList list;
    const double params[3] = {length, freq, 1};
    gen.build(&list, 44100.0, params, 3, nullptr);
    return std::vector<double>(list.at(0)->numerator.begin(), list.at(0)->numerator.end());
}

const std::vector<double>& steepTaps()
{
    static const std::vector<double> taps = designTaps(0.00573696145124716553, 10788);
    return taps;
}

const std::vector<double>& softTaps()
{
    static const std::vector<double> taps = designTaps(0.00068027210884353741, 12000);
    return taps;
}

// One filter of a chain in three forms, each filtering count samples per call.
class Filter {
public:
    Filter(CTRVEKContext& ctx, const std::vector<double>& taps, int32_t count)
        : m_ctx(ctx), m_taps(taps), m_count(count), m_holder(ctx, kBlock)
    {
        const int32_t length = int32_t(taps.size());
        const int32_t slot = ctx.allocSlot(8 * length);
        std::copy(taps.begin(), taps.end(), ctx.slotSamples(slot));
        CFIRConvolver* convolver = new CFIRConvolver(ctx, kBlock);
        delete convolver->build(slot, length);
        m_holder.setPending(convolver);
        CTRVEKImpulseChunk chunk{&ctx, slot, length, nullptr};
        CTRVEKImpulseSource source{&chunk, 0};
        int q = 5;
        while ((1 << q) < length)
            ++q;
        m_large = std::make_unique<CTRVEKConvolverSegment>(ctx, q, 1, true, source);
        ctx.releaseSlot(slot);
        m_in = ctx.allocSlot(8 * count);
        m_out = ctx.allocSlot(8 * count);
        for (int32_t i = 0; i < count; ++i)
            ctx.slotSamples(m_in)[i] = double((i * 31) % 100) / 50.0 - 1.0;
        m_large->start(m_in);
        m_history.assign(taps.size() + count, 0.0);
    }
    ~Filter()
    {
        m_ctx.releaseSlot(m_in);
        m_ctx.releaseSlot(m_out);
    }

    // What the module's job code does per block.
    void module()
    {
        const int32_t out = m_ctx.allocSlot(8 * m_count);
        CFIRConvolver* convolver = m_holder.takeOverPending();
        convolver->start(m_in);
        convolver->process(m_in, out, m_count);
        m_ctx.releaseSlot(out);
    }
    // Time-domain convolution with the same taps, over a history buffer.
    void direct()
    {
        const size_t L = m_taps.size();
        std::copy(m_history.end() - (L - 1), m_history.end(), m_history.begin());
        const double* in = m_ctx.slotSamples(m_in);
        std::copy(in, in + m_count, m_history.begin() + (L - 1));
        double* out = m_ctx.slotSamples(m_out);
        // Four running sums, so that the additions do not wait on each other.
        const size_t L4 = L & ~size_t(3);
        for (int32_t i = 0; i < m_count; ++i) {
            const double* x = m_history.data() + i + (L - 1);
            double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
            for (size_t k = 0; k < L4; k += 4) {
                s0 += m_taps[k] * x[-ptrdiff_t(k)];
                s1 += m_taps[k + 1] * x[-ptrdiff_t(k + 1)];
                s2 += m_taps[k + 2] * x[-ptrdiff_t(k + 2)];
                s3 += m_taps[k + 3] * x[-ptrdiff_t(k + 3)];
            }
            for (size_t k = L4; k < L; ++k)
                s0 += m_taps[k] * x[-ptrdiff_t(k)];
            out[i] = (s0 + s1) + (s2 + s3);
        }
        benchmark::DoNotOptimize(out[0]);
    }
    void large() { m_large->process(m_in, m_out, m_count); }

private:
    CTRVEKContext& m_ctx;
    std::vector<double> m_taps;
    int32_t m_count;
    CFIRConvolverHolder m_holder;
    std::unique_ptr<CTRVEKConvolverSegment> m_large;
    int32_t m_in = -1;
    int32_t m_out = -1;
    std::vector<double> m_history;
};

// The filters of one oversampling level, per host block: level 0 is one
// filter of the given taps at the base rate; levels 1 .. 3 the chains.
struct Chain {
    std::unique_ptr<CTRVEKContext> ctx = std::make_unique<CTRVEKContext>();
    std::vector<std::unique_ptr<Filter>> filters;

    explicit Chain(int level, bool soft = false)
    {
        if (level == 0) {
            filters.push_back(std::make_unique<Filter>(*ctx, soft ? softTaps() : steepTaps(), kPiece));
            return;
        }
        filters.push_back(std::make_unique<Filter>(*ctx, steepTaps(), 2 * kPiece));
        for (int l = 2; l <= level; ++l)
            filters.push_back(std::make_unique<Filter>(*ctx, softTaps(), kPiece << l));
    }
    template <class F> void each(F f)
    {
        for (auto& filter : filters)
            f(*filter);
    }
};

void measure(benchmark::State& state, Chain& chain)
{
    constexpr int kBlocks = 16;
    BatchTimer timer;
    timer.add(
        [&] {
            for (int i = 0; i < kBlocks; ++i)
                chain.each([](Filter& f) { f.module(); });
        },
        kBlocks * kPiece);
    timer.add(
        [&] {
            for (int i = 0; i < kBlocks; ++i)
                chain.each([](Filter& f) { f.direct(); });
        },
        kBlocks * kPiece);
    timer.add(
        [&] {
            for (int i = 0; i < kBlocks; ++i)
                chain.each([](Filter& f) { f.large(); });
        },
        kBlocks * kPiece);
    for (auto _ : state)
        timer.round();
    state.counters["module_ns"] = timer.median(0);
    state.counters["direct_ns"] = timer.median(1);
    state.counters["large_fft_ns"] = timer.median(2);
    state.counters["vs_direct"] = timer.medianRatio(0, 1);
    state.counters["vs_large_fft"] = timer.medianRatio(0, 2);
}

// Arg 0: the steep design, 1: the soft one, each at the base rate.
void BM_FIRDesign(benchmark::State& state)
{
    Chain chain(0, state.range(0) == 1);
    state.SetLabel(state.range(0) == 1 ? "soft, 54 taps" : "steep, 518 taps");
    measure(state, chain);
}

// Arg: oversampling factor 2, 4 or 8; times per sample at the base rate.
void BM_FIROversampling(benchmark::State& state)
{
    const int level = state.range(0) == 2 ? 1 : state.range(0) == 4 ? 2 : 3;
    Chain chain(level);
    measure(state, chain);
}

BENCHMARK(BM_FIRDesign)->Arg(0)->Arg(1)->Iterations(200);
BENCHMARK(BM_FIROversampling)->Arg(2)->Arg(4)->Arg(8)->Iterations(100);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    const std::vector<RatioReporter::Column> columns = {
        {"module ns", "module_ns", "%12.2f"},       {"direct ns", "direct_ns", "%12.2f"},
        {"large FFT ns", "large_fft_ns", "%12.2f"}, {"/direct", "vs_direct", "%12.3f"},
        {"/large FFT", "vs_large_fft", "%12.3f"},
    };
    reporter.addTable("BM_FIRDesign", "Per sample, one filter (arg 0 steep, 1 soft):", columns, true);
    reporter.addTable("BM_FIROversampling",
                      "Per base-rate sample, the filters of one direction (arg: factor):", columns);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
