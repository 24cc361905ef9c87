// Forward plus inverse real FFT of 2^order samples: ours (the variant this
// processor gets, and SSE2 alone as on processors without AVX) against FFTW.
#include "Audio/FFT/Primitives/CRealFFT.h"
#include "BatchTimer.h"
#include "RatioReporter.h"
#include "TransformPair.h"

#include <fftw3.h>

#include <vector>

using zul::CRealFFT;
using zul::CSignalRunners;

namespace {

// Out of place, which FFTW runs faster than in place at large sizes; planned
// with FFTW_MEASURE.
struct Fftw {
    int n;
    // Input of the forward transform and output of the inverse, so every pair works on the result
    // of the one before.
    double* data;
    fftw_complex* spectrum;
    fftw_plan forward, inverse;

    explicit Fftw(int order) : n(1 << order)
    {
        data = fftw_alloc_real(size_t(n));
        // The spectrum of real input is conjugate-symmetric, so n / 2 + 1 bins describe it fully:
        // 33 for n = 64.
        spectrum = fftw_alloc_complex(size_t(n / 2 + 1));
        forward = fftw_plan_dft_r2c_1d(n, data, spectrum, FFTW_MEASURE);
        inverse = fftw_plan_dft_c2r_1d(n, spectrum, data, FFTW_MEASURE);
        // Filled only after planning, because FFTW_MEASURE runs trial transforms that overwrite
        // both arrays. The values stay in [-1, 1): i = 1 gives 919 / 500 - 1 = 0.838.
        for (int i = 0; i < n; ++i)
            data[i] = double((i * 7919) % 1000) / 500.0 - 1.0;
    }
    ~Fftw()
    {
        fftw_destroy_plan(forward);
        fftw_destroy_plan(inverse);
        fftw_free(spectrum);
        fftw_free(data);
    }
    void run(int calls)
    {
        const double scale = 1.0 / n;
        for (int i = 0; i < calls; ++i) {
            fftw_execute(forward);
            // The complex-to-real transform destroys its input spectrum. That does no harm here,
            // since the next forward transform writes it again.
            fftw_execute(inverse);
            data[0] *= scale;
        }
        benchmark::DoNotOptimize(data);
    }
};

void BM_FFT(benchmark::State& state)
{
    const int order = int(state.range(0));
    TransformPair best(order), sse2(order, CSignalRunners::kSse2);
    Fftw fftw(order);
    // Batches of roughly equal work at every order.
    const int calls = std::max(1, (1 << 19) / ((1 << order) * order));
    BatchTimer timer;
    // The order of these add calls fixes the indices read below: 0 is the best variant, 1 SSE2
    // alone, 2 FFTW.
    timer.add([&] { best.run(calls); }, calls);
    timer.add([&] { sse2.run(calls); }, calls);
    timer.add([&] { fftw.run(calls); }, calls);
    for (auto _ : state)
        timer.round();
    state.counters["ours_ns"] = timer.median(0);
    state.counters["sse2_ns"] = timer.median(1);
    state.counters["fftw_ns"] = timer.median(2);
    state.counters["ratio"] = timer.medianRatio(0, 2);
    state.counters["sse2_ratio"] = timer.medianRatio(1, 2);
}

// At order 6 a batch holds 524288 / (64 * 6) = 1365 pairs, at order 15 just 524288 / (32768 * 15)
// = 1. From order 16 the quotient would be 0 and the lower bound of 1 takes over.
BENCHMARK(BM_FFT)->DenseRange(6, 15)->Iterations(60);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    // The middle string of each column repeats a counter key set in BM_FFT, so rename the two
    // together.
    reporter.addTable("BM_FFT",
                      "Forward + inverse by order, ns per pair; ratio = ours / FFTW (medians of alternating batches)",
                      {{"ours", "ours_ns", "%12.1f"},
                       {"FFTW", "fftw_ns", "%12.1f"},
                       {"ratio", "ratio", "%12.2f"},
                       {"SSE2 alone", "sse2_ns", "%12.1f"},
                       {"SSE2 ratio", "sse2_ratio", "%12.2f"}});
    reporter.addTable(
        "BM_Convolver",
        "Convolution at latency 128 by impulse length, ns per 512 samples; the plan's own transforms bound "
        "its ratio to one large FFT convolution from below",
        {{"partitioned", "partitioned_ns", "%12.0f"},
         {"one large", "single_ns", "%12.0f"},
         {"ratio", "ratio", "%12.2f"},
         {"plan FFTs", "plan_fft_ns", "%12.0f"},
         {"large FFTs", "single_fft_ns", "%12.0f"},
         {"FFT ratio", "fft_ratio", "%12.2f"},
         {"uniform 128", "uniform_ns", "%12.0f"},
         {"vs uniform", "uniform_ratio", "%12.2f"}},
        true);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
