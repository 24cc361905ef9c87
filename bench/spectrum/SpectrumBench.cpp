// The spectrum curve, with the smoothing windows' recurrence against the
// same computation with a sine per sample, across bin counts, channel
// counts, smoothing widths and view widths; and the snapshot codec of 32,769
// bins against a plain logarithm and exponential per bin.
#include "Audio/Viz/CAudioVizDataSpectrum.h"
#include "BatchTimer.h"
#include "Core/CDataBlock.h"
#include "Core/CError.h"
#include "RatioReporter.h"
#include "UI/Controls/Spectrum/CSpectrumData.h"
#include "UI/Controls/Spectrum/SpectrumCurve.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace zul;

namespace {

// Makes a spectrum that depends only on its arguments, so every run and both contenders get the
// same input. The seed sets the channels apart.
std::unique_ptr<CAudioVizDataSpectrum> frame(int32_t bins, int32_t seed)
{
    auto spectrum = std::make_unique<CAudioVizDataSpectrum>();
    spectrum->allocateValues(bins);
    spectrum->sampleRate = 48000.0;
    // A real transform of length n gives n / 2 + 1 bins, so 1025 bins stand for 2048 samples.
    spectrum->fftLength = 2 * (bins - 1);
    spectrum->mode = 0;
    // The xorshift steps below need a state other than zero, since zero would stay zero. The small
    // seeds used here keep it well away from that.
    uint32_t state = 2463534242u + uint32_t(seed);
    for (int32_t i = 0; i < bins; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The low 16 bits give a factor from 1 to just under 2, over a slope that halves the value
        // by bin 100. Every value is above zero, so its logarithm is finite; bin 0 lies between
        // 1e-6 and 2e-6, about -60 to -57 dB.
        spectrum->values()[i] = 1e-6 * (1.0 + (state & 0xFFFF) / 65536.0) / (1.0 + i * 0.01);
    }
    return spectrum;
}

// One view's curve: its held spectra and its reused working state.
struct CurveCase {
    // Owns the spectra. The raw pointers beside it stay valid while the vector grows, because only
    // the unique_ptrs move.
    std::vector<std::unique_ptr<CAudioVizDataSpectrum>> held;
    std::vector<CAudioVizDataSpectrum*> pointers;
    std::vector<uint8_t> present;
    CSpectrumCurveInput input;
    CSpectrumCurveWork work;
    CSpectrumCurvePoints curve;

    CurveCase(int32_t bins, int32_t channels, int32_t smoothing, int32_t columns, bool plain)
    {
        for (int32_t c = 0; c < channels; ++c) {
            held.push_back(frame(bins, c));
            pointers.push_back(held.back().get());
            present.push_back(1);
        }
        // These addresses are taken after the loop, since a push_back can move the arrays. They
        // point into this object's own vectors, so a copy of a CurveCase would still read the
        // original's.
        input.spectra = pointers.data();
        input.present = present.data();
        input.count = channels;
        input.hasRanges = true;
        input.gainMin = -120.0;
        input.gainMax = 0.0;
        input.axis = CSpectrumFrequencyAxis{20.0, 20000.0, true, 1.0};
        input.slope = 3.0;
        input.smoothing = smoothing;
        input.total = input.clip = CRectD{0.0, 0.0, double(columns), 300.0};
        // The only setting that differs between the two contenders: true takes a sine per sample,
        // false the recurrence.
        input.plainWindows = plain;
    }

    void run()
    {
        // The working state and the curve are kept from run to run, so their storage can be used
        // again.
        computeCurve(input, work, curve);
        benchmark::DoNotOptimize(curve.data());
    }
};

void BM_Curve(benchmark::State& state)
{
    const int32_t bins = int32_t(state.range(0)), channels = int32_t(state.range(1));
    const int32_t smoothing = int32_t(state.range(2)), columns = int32_t(state.range(3));
    // Two complete cases with equal input, so neither contender works on state the other has left.
    CurveCase fast(bins, channels, smoothing, columns, false), plain(bins, channels, smoothing, columns, true);
    // One untimed run of each, so that the first filling of the working state stays out of the
    // rounds.
    fast.run();
    plain.run();
    BatchTimer timer;
    timer.add([&] { fast.run(); }, 1.0);
    timer.add([&] { plain.run(); }, 1.0);
    for (auto _ : state)
        timer.round();
    state.counters["curve_us"] = timer.median(0) / 1000.0;
    state.counters["plain_us"] = timer.median(1) / 1000.0;
    // Recurrence over plain, so a value below 1 means that the recurrence is faster: 50 us against
    // 200 us gives 0.25.
    state.counters["ratio"] = timer.medianRatio(0, 1);
    state.SetLabel(std::to_string(bins) + " " + std::to_string(channels) + " " + std::to_string(smoothing) + " " +
                   std::to_string(columns));
}

// The product makes 192 combinations. Each has seven rounds, and the median is the fourth of the
// sorted times.
BENCHMARK(BM_Curve)
    ->ArgsProduct({{513, 4097, 16385, 32769}, {1, 2, 8, 32}, {0, 1, 8, 11}, {400, 1200, 2400}})
    ->Iterations(7);
// The editor's own view at 1.0: a stereo analysis of 2048 samples, 1/3
// octave smoothing, 634 columns.
BENCHMARK(BM_Curve)->Args({1025, 2, 4, 634})->Iterations(400);

// Encoding (from a spectrum to the image) and decoding (back) against one
// logarithm, respectively exponential, per bin into a plain array.
void BM_Codec(benchmark::State& state)
{
    const int32_t bins = int32_t(state.range(0));
    std::unique_ptr<CAudioVizDataSpectrum> source = frame(bins, 7);
    CAudioVizDataSpectrum shown;
    CSpectrumData data;
    CDataBlock image;
    std::vector<double> plain(size_t(bins), 0.0);
    CString group("Main"), channels("L,R");
    BatchTimer timer;
    // The divisor is the number of bins, so the medians are nanoseconds per bin. The first round
    // runs the contenders in the order they are added, so the image has been encoded before the
    // first decode reads it.
    timer.add(
        [&] {
            data.fromVizSpectrum(*source, group, channels, true);
            // The returned error is owned here and dropped; deleting null does nothing when there
            // is none.
            delete data.saveToBlock(image);
        },
        bins);
    timer.add(
        [&] {
            for (int32_t i = 0; i < bins; ++i)
                plain[size_t(i)] = 10.0 * std::log10(source->values()[i]);
            benchmark::DoNotOptimize(plain.data());
        },
        bins);
    timer.add(
        [&] {
            // A new object for each decode, so its construction and destruction are part of the
            // decoding time.
            CSpectrumData read;
            delete read.loadFromBlock(image);
            read.toVizSpectrum(shown, group, channels);
            benchmark::DoNotOptimize(shown.values());
        },
        bins);
    timer.add(
        [&] {
            // The factor is ln 10 / 10, so the exponential gives 10^(x / 10): -60 becomes 1e-6,
            // the inverse of the logarithm above.
            for (int32_t i = 0; i < bins; ++i)
                plain[size_t(i)] = std::exp(0.23025850929940458 * plain[size_t(i)]);
            benchmark::DoNotOptimize(plain.data());
        },
        bins);
    for (auto _ : state)
        timer.round();
    // The indices follow the order of the add calls: 0 encode, 1 logarithm, 2 decode, 3
    // exponential. A contender added in between would shift them.
    state.counters["encode_ns"] = timer.median(0);
    state.counters["log_ns"] = timer.median(1);
    state.counters["encode_ratio"] = timer.medianRatio(0, 1);
    state.counters["decode_ns"] = timer.median(2);
    state.counters["exp_ns"] = timer.median(3);
    state.counters["decode_ratio"] = timer.medianRatio(2, 3);
}

BENCHMARK(BM_Codec)->Arg(32769)->Iterations(200);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    // Columns find their values by the counter names set in the benchmarks, so a renamed counter
    // has to be renamed here too.
    reporter.addTable(
        "BM_Curve", "Curve by bins/channels/smoothing/columns, us per curve; ratio = recurrence / sine per sample",
        {{"curve", "curve_us", "%12.1f"}, {"plain", "plain_us", "%12.1f"}, {"ratio", "ratio", "%12.3f"}}, true);
    reporter.addTable("BM_Codec", "Snapshot codec of 32,769 bins, ns per bin; ratios to a log / exp per bin",
                      {{"encode", "encode_ns", "%12.2f"},
                       {"log", "log_ns", "%12.2f"},
                       {"ratio", "encode_ratio", "%12.2f"},
                       {"decode", "decode_ns", "%12.2f"},
                       {"exp", "exp_ns", "%12.2f"},
                       {"ratio", "decode_ratio", "%12.2f"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
