// The IIR filter's job cascade on stereo at 44.1 kHz: 1, 8, 16 and 32 bands of
// 1 and 4 matched peaking stages, each band run the way the filter module runs
// it (one two-channel cascade job per band, its stages side by side in vector
// lanes) next to the same cascade as scalar one-channel jobs, one per stage and
// channel, timed alternately in the same run. Every job writes a fresh buffer
// and the band's input is released after it, as the module's chain does.

#include "BatchTimer.h"
#include "RatioReporter.h"

#include "Audio/FFT/Primitives/CSignalRunners.h"
#include "Audio/Filters/CAudioFilterHaldenGen.h"
#include "Audio/Kernels/CTRVEKBiquadCascadeKernels.h"
#include "Audio/Kernels/CTRVEKBiquadKernels.h"
#include "Audio/Kernels/CTRVEKBufferHandle.h"
#include "Audio/Kernels/CTRVEKContext.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace zul;

namespace {

// Compares two ways of running one equalizer and reports their cost per block. main registers a
// benchmark for each lane runner the processor has, over eight sizes. Each one selects the runner,
// builds an Equalizer whose two sets of filter states start from the same coefficients, and lets
// BatchTimer run both paths in rounds. The medians then become counters, which RatioReporter looks
// up by name for its tables.
constexpr int32_t kBlock = 512;
constexpr double kRate = 44100;
// Serves both as the loop count of a batch and as the divisor given to BatchTimer, so the medians
// come out per block; the two uses must stay equal.
constexpr int kBlocksPerBatch = 8;
using Cascade = CTRVEKBiquadCascadeKernels;

// Band b of a spread from 40 Hz up, stage s at its (s + 1)-th harmonic, as the
// harmonic peaking series; gains alternate between boost and cut.
CTRVEKBiquadCoefficients section(int band, int stage)
{
    // Band 31 lies 31 * 7 / 32 = 6.78 octaves above 40 Hz, near 4400 Hz, and its fourth stage near
    // 17600 Hz. The cap at 20000 Hz therefore acts only on larger layouts than main registers.
    const double f = 40.0 * std::pow(2.0, band * 7.0 / 32.0) * (stage + 1);
    const double params[3] = {std::fmin(f, 20000.0), band % 2 ? 2.0 : 0.5, 1.0};
    CTRVEKBiquadCoefficients c{};
    CAudioFilterHaldenGen::design(1, kRate, params, 3, c);
    return c;
}

// Keeps separate filter states for the lane path and the scalar path, so running one leaves the
// other's history alone. The noise blocks are shared by both and must outlive every run.
class Equalizer {
public:
    Equalizer(int bands, int stages) : m_bands(bands), m_stages(stages)
    {
        for (int c = 0; c < 2; ++c) {
            m_in[c] = m_ctx.allocSlot(kBlock * 8);
            uint32_t seed = 1 + c;
            for (int32_t i = 0; i < kBlock; ++i) {
                seed = seed * 1664525u + 1013904223u;
                // The shift leaves 24 bits, 0 to 16777215; dividing by 2^23 and subtracting 1 maps
                // them to -1 up to just below 1.
                m_ctx.slotSamples(m_in[c])[i] = static_cast<double>(seed >> 8) / 8388608.0 - 1.0;
            }
        }
        // This loop order fixes the indices used later: m_blocks[2 * b + c] and m_single[(b * 2 +
        // c) * stages + s]. With 4 stages, band 1, channel 1, stage 2 is m_single[14].
        for (int b = 0; b < bands; ++b)
            for (int c = 0; c < 2; ++c) {
                m_blocks.push_back(m_ctx.allocSlot(stages * Cascade::kStateBytes));
                for (int s = 0; s < stages; ++s) {
                    m_single.push_back(m_ctx.allocSlot(Cascade::kStateBytes));
                    const CTRVEKBiquadCoefficients coefficients = section(b, s);
                    const int32_t k = m_ctx.allocSlot(sizeof coefficients);
                    std::memcpy(m_ctx.slotData(k), &coefficients, sizeof coefficients);
                    m_ctx.runKernel2(CTRVEKBiquadKernels::fltbiqi, 5, kRate, m_single.back(), k);
                    // The lane job expects a channel's stages back to back in one slot. The slot
                    // is sized in bytes, but advance steps in samples.
                    m_ctx.runKernel2(CTRVEKBiquadKernels::fltbiqi, 5, kRate,
                                     CTRVEKBufferHandle::advance(m_blocks.back(), s * Cascade::kStateSamples), k);
                    m_ctx.releaseSlot(k);
                }
            }
    }

    // Each band: one job for both channels and all its stages.
    void runLanes()
    {
        int32_t in[2] = {m_in[0], m_in[1]};
        // Starts empty because the first band reads the noise slots, which later blocks need again
        // and which must not be released here.
        int32_t held = CTRVEKBufferHandle::kNone;
        for (int b = 0; b < m_bands; ++b) {
            const int32_t out = m_ctx.allocSlot(2 * kBlock * 8);
            CTRVEKJob* job = m_ctx.newJob();
            job->kernel = &Cascade::fltbiqcascade2;
            job->count = kBlock;
            job->parameter = m_stages;
            m_ctx.setArg(job, 0, out);
            m_ctx.setArg(job, 1, m_blocks[2 * b]);
            m_ctx.setArg(job, 2, m_blocks[2 * b + 1]);
            m_ctx.setArg(job, 3, in[0]);
            m_ctx.setArg(job, 4, in[1]);
            m_ctx.deferJob(job);
            m_ctx.releaseSlot(held);
            held = out;
            // From the second band on, both inputs are halves of one slot: left at samples 0 to
            // 511, right at 512 to 1023. Releasing held once therefore frees both channels.
            in[0] = out;
            in[1] = CTRVEKBufferHandle::advance(out, kBlock);
        }
        // Reads the last right-hand sample of the final band before its slot is released.
        benchmark::DoNotOptimize(m_ctx.slotSamples(in[1])[kBlock - 1]);
        m_ctx.releaseSlot(held);
    }

    // Each band, channel and stage: one scalar job.
    void runScalar()
    {
        for (int c = 0; c < 2; ++c) {
            int32_t in = m_in[c];
            for (int b = 0; b < m_bands; ++b)
                for (int s = 0; s < m_stages; ++s) {
                    const int32_t out = m_ctx.allocSlot(kBlock * 8);
                    m_ctx.runKernel3(CTRVEKBiquadKernels::fltbiqcommon, kBlock, 0, out,
                                     m_single[(b * 2 + c) * m_stages + s], in);
                    // Intermediate blocks are released once the next stage has read them; the test
                    // spares the noise block, which is the first stage's input.
                    if (in != m_in[c])
                        m_ctx.releaseSlot(in);
                    in = out;
                }
            if (const double* samples = m_ctx.slotSamples(in))
                benchmark::DoNotOptimize(samples[kBlock - 1]);
            if (in != m_in[c])
                m_ctx.releaseSlot(in);
        }
    }

private:
    CTRVEKContext m_ctx;
    int m_bands, m_stages;
    int32_t m_in[2];
    std::vector<int32_t> m_blocks, m_single;
};

// runner: one the lanes are forced onto, or -1 for the family's own choice.
void cascade(benchmark::State& state, int runner)
{
    const int bands = static_cast<int>(state.range(0)), stages = static_cast<int>(state.range(1));
    // The forced runner is static state, so it is set before the Equalizer is built and released
    // after timing, or it would carry over into the next benchmark.
    if (runner >= 0)
        CSignalRunners::force(CSignalRunners::kBiquadCascade, CSignalRunners::Runner(runner));
    Equalizer eq(bands, stages);
    BatchTimer timer;
    // The order of the add calls gives the indices below: 0 is the lane path, 1 the scalar path.
    timer.add(
        [&] {
            for (int i = 0; i < kBlocksPerBatch; ++i)
                eq.runLanes();
        },
        kBlocksPerBatch);
    timer.add(
        [&] {
            for (int i = 0; i < kBlocksPerBatch; ++i)
                eq.runScalar();
        },
        kBlocksPerBatch);
    for (auto _ : state)
        timer.round();
    CSignalRunners::release(CSignalRunners::kBiquadCascade);
    const double lanes = timer.median(0), scalar = timer.median(1);
    // A block lasts 512 / 44100 = 11.61 ms, so a median of 116100 ns gives 100 times real time.
    const double blockSeconds = kBlock / kRate;
    state.counters["lanes_us"] = lanes / 1000;
    state.counters["scalar_us"] = scalar / 1000;
    state.counters["ratio"] = timer.medianRatio(0, 1);
    state.counters["lanes_xrt"] = blockSeconds / (lanes * 1e-9);
    state.counters["scalar_xrt"] = blockSeconds / (scalar * 1e-9);
    // Divides by channels, bands, stages and samples: 32 bands of 4 stages make 2 * 32 * 4 * 512 =
    // 131072 biquad steps a block.
    state.counters["ns_per_biquad"] = lanes / (2.0 * bands * stages * kBlock);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    // The second string of each column must match a counter name set in cascade.
    const std::vector<RatioReporter::Column> columns = {{"lanes us", "lanes_us", "%12.1f"},
                                                        {"scalar us", "scalar_us", "%12.1f"},
                                                        {"ratio", "ratio", "%12.3f"},
                                                        {"lanes x rt", "lanes_xrt", "%12.0f"},
                                                        {"scalar x rt", "scalar_xrt", "%12.0f"},
                                                        {"ns/biquad", "ns_per_biquad", "%12.3f"}};
    for (const auto& [name, variant] : {std::pair<std::string, int>{"iir/best", -1},
                                        {"iir/avx512", CSignalRunners::kAvx512},
                                        {"iir/avx", CSignalRunners::kAvx},
                                        {"iir/sse2", CSignalRunners::kSse2}}) {
        // A runner the processor lacks gets neither a benchmark nor a table; -1 skips the test, as
        // nothing is forced for it.
        if (variant >= 0 && !CSignalRunners::has(CSignalRunners::kBiquadCascade, CSignalRunners::Runner(variant)))
            continue;
        auto* b = benchmark::RegisterBenchmark(name.c_str(), cascade, variant);
        for (int stages : {1, 4})
            for (int bands : {1, 8, 16, 32})
                b->Args({bands, stages});
        b->ArgNames({"bands", "stages"})->Iterations(200);
        reporter.addTable(name,
                          "Stereo cascade at 44.1 kHz, 512-frame block, " + name +
                              " lanes against scalar one-channel jobs (ratio = median of lanes / scalar)",
                          columns);
    }
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
