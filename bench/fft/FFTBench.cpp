// Forward plus inverse real FFT of 2^order samples: ours against FFTW.
#include "Audio/FFT/Primitives/CRealFFT.h"
#include "RatioReporter.h"

#include <fftw3.h>

#include <vector>

using zul::CRealFFT;

namespace {

void fillSignal(double* x, int n)
{
    for (int i = 0; i < n; ++i)
        x[i] = double((i * 7919) % 1000) / 500.0 - 1.0;
}

void oursForwardInverse(benchmark::State& state, CRealFFT::Variant variant)
{
    const int order = int(state.range(0));
    const int n = 1 << order;
    CRealFFT::Sizes sizes;
    CRealFFT::getSizes(order, sizes, variant);
    std::vector<char> spec(sizes.specBytes), work(sizes.workBytes);
    CRealFFT* fft = CRealFFT::init(order, spec.data(), nullptr, variant);
    std::vector<double> data(n);
    fillSignal(data.data(), n);
    const double scale = 1.0 / n;
    for (auto _ : state) {
        fft->forward(data.data(), work.data());
        fft->inverse(data.data(), work.data());
        data[0] *= scale; // keeps values bounded without a full pass
        benchmark::DoNotOptimize(data.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_Ours(benchmark::State& state)
{
    oursForwardInverse(state, CRealFFT::kVariantBest);
}

void BM_OursSse2(benchmark::State& state)
{
    oursForwardInverse(state, CRealFFT::kVariantSse2);
}

// Out of place, which FFTW runs faster than in place at large sizes; planned
// with FFTW_MEASURE.
void BM_FFTW(benchmark::State& state)
{
    const int n = 1 << int(state.range(0));
    double* data = fftw_alloc_real(n);
    fftw_complex* spectrum = fftw_alloc_complex(n / 2 + 1);
    fftw_plan forward = fftw_plan_dft_r2c_1d(n, data, spectrum, FFTW_MEASURE);
    fftw_plan inverse = fftw_plan_dft_c2r_1d(n, spectrum, data, FFTW_MEASURE);
    fillSignal(data, n);
    const double scale = 1.0 / n;
    for (auto _ : state) {
        fftw_execute(forward);
        fftw_execute(inverse);
        data[0] *= scale;
        benchmark::DoNotOptimize(data);
    }
    state.SetItemsProcessed(state.iterations() * n);
    fftw_destroy_plan(forward);
    fftw_destroy_plan(inverse);
    fftw_free(spectrum);
    fftw_free(data);
}

BENCHMARK(BM_Ours)->DenseRange(6, 15);
BENCHMARK(BM_OursSse2)->DenseRange(6, 15);
BENCHMARK(BM_FFTW)->DenseRange(6, 15);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    reporter.addPair("BM_Ours", "BM_FFTW", "forward + inverse, by order; ns");
    reporter.addPair("BM_OursSse2", "BM_FFTW", "SSE2 variant, by order; ns");
    reporter.addPair("BM_Partitioned", "BM_SingleLargeFFT", "convolution, latency 128, by impulse length; ns per 512");
    reporter.addPair("BM_Partitioned", "BM_UniformAtLatency",
                     "convolution, latency 128, by impulse length; ns per 512");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
