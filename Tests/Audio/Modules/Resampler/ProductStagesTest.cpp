#include "ResamplerTest.h"

#include "Audio/Kernels/CTRVEKHalfBandKernels.h"
#include "Audio/Kernels/CTRVEKResamplerChain.h"
#include "Audio/Kernels/SignalRunnerCases.h"
#include "Audio/Modules/CModFilterFIR.h"
#include "Audio/Modules/CModFilterIIR.h"
#include "Audio/Processes/CModProcessSwitch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

namespace zul::test {
namespace {

const double kPi = 3.14159265358979323846;

// Resamplers over the product's stages, from its shared tree.
class ResamplerProduct : public ResamplerTest {
protected:
    const char* treeName() const override { return "SharedData.xml"; }
    void SetUp() override
    {
        ResamplerTest::SetUp();
        ASSERT_EQ(
            messageOf(CCompiledTreeBuilder::createFromResource(*m_shared, CString("ResamplerProduct.xml"), false)), "");
    }

    // The process of shared::resamplers.name, as plugin.modMain (where the filter stages find their choice), with its
    // oversampling mode and filter choice set before its first step.
    CAudioProcess* makeMain(const char* name, double mode, bool linearPhase)
    {
        auto* main = makeAt<CAudioProcess>(std::string("shared::resamplers.") + name, "plugin.modMain");
        if (!main)
            return nullptr;
        setValue("plugin.modMain.oversampling", mode, 0.0);
        setValue("plugin.modMain.lp-oversampling-enable", linearPhase ? 1.0 : 0.0, 0.0);
        return main;
    }
    static CModResampler* resampler(CAudioProcess& main, const char* name)
    {
        return dynamic_cast<CModResampler*>(main.childProcess(CString(name)));
    }

    // What the resamplers of main `name` give per channel over 40 host blocks
    // of 1, 7, 64 and 513 samples, the oversampling mode 4, 2, 3, 4 (levels
    // 3 -> 1 -> 2 -> 3) from each quarter on; beforeBlock(b) runs before block b.
    std::vector<Samples> runStages(const char* name, int32_t channels, const std::function<double(int32_t, int32_t)>& x,
                                   const std::function<void(int32_t)>& beforeBlock = {})
    {
        const int32_t blocks[] = {1, 7, 64, 513};
        const double modes[] = {4, 2, 3, 4};
        std::vector<Samples> out(static_cast<size_t>(channels));
        CAudioProcess* main = makeMain(name, modes[0], false);
        EXPECT_NE(main, nullptr) << name;
        if (!main)
            return out;
        LayoutHarness graph(*main, m_ctx, channels);
        for (int32_t b = 0; b < 40; ++b) {
            if (b % 10 == 0)
                setValue("plugin.modMain.oversampling", modes[b / 10], main->processTime());
            if (beforeBlock)
                beforeBlock(b);
            graph.run(blocks[b % 4], x);
        }
        for (int32_t c = 0; c < channels; ++c)
            out[size_t(c)] = graph.received(c);
        return out;
    }
};

// Amplitude of the component of x at frequency f (Hz, rate fs) over count
// samples from start; frequencies on whole periods of the window measure
// without leakage.
double amplitudeAt(const Samples& x, size_t start, size_t count, double f, double fs)
{
    double re = 0.0;
    double im = 0.0;
    for (size_t i = 0; i < count; ++i) {
        const double phase = 2.0 * kPi * f * double(i) / fs;
        re += x[start + i] * std::cos(phase);
        im -= x[start + i] * std::sin(phase);
    }
    return 2.0 * std::hypot(re, im) / double(count);
}

double decibels(double ratio)
{
    return 20.0 * std::log10(ratio);
}

// The half-band filters stop as far as their names say (-106 and -116 dB);
// the linear-phase low-passes are Blackman-windowed sincs (side lobes near
// -74 dB) squared, so they reach about twice that.
struct RejectionCase {
    const char* main;
    double mode;
    bool linearPhase;
    double minimumDb;
};

// A 5 kHz tone raised to 2, 4 and 8 times the rate: every image (k x 44.1 kHz
// +- 5 kHz) is stopped as far as the stages' stop bands reach.
TEST_F(ResamplerProduct, TheUpsamplerStopsTheImages)
{
    const RejectionCase cases[] = {{"up", 2, false, 105.0}, {"up", 3, false, 105.0}, {"up", 4, false, 105.0},
                                   {"up", 2, true, 140.0},  {"up", 3, true, 140.0},  {"up", 4, true, 140.0}};
    for (const RejectionCase& c : cases) {
        const std::string name = std::to_string(int(c.mode)) + (c.linearPhase ? " FIR" : " IIR");
        CAudioProcess* main = makeMain(c.main, c.mode, c.linearPhase);
        ASSERT_NE(main, nullptr);
        LayoutHarness graph(*main, m_ctx, 1);
        const double f = 5000.0;
        for (int32_t block = 0; block < 40; ++block)
            graph.run(441, [&](int32_t, int32_t i) { return std::sin(2.0 * kPi * f * i / 44100.0); });
        const int32_t factor = 1 << int32_t(c.mode - 1);
        const double fs = 44100.0 * factor;
        ASSERT_EQ(graph.sink().inputSampleRate(), fs) << name;
        const Samples& y = graph.received(0);
        // The last 0.1 s, long after the filters settled: 10 Hz per bin.
        const size_t count = size_t(fs / 10.0);
        const size_t start = y.size() - count;
        EXPECT_NEAR(amplitudeAt(y, start, count, f, fs), 1.0, 1e-3) << name;
        double worst = 0.0;
        for (int32_t k = 1; k < factor; ++k)
            for (double image : {k * 44100.0 - f, k * 44100.0 + f})
                worst = std::max(worst, amplitudeAt(y, start, count, image, fs));
        EXPECT_LT(decibels(worst), -c.minimumDb) << name;
    }
}

// A tone above the base band at 2, 4 and 8 times the rate: what the
// downsampler lets fold back is stopped as far as the stages' stop bands reach.
TEST_F(ResamplerProduct, TheDownsamplerStopsAliases)
{
    const RejectionCase cases[] = {{"down", 2, false, 105.0}, {"down", 3, false, 105.0}, {"down", 4, false, 105.0},
                                   {"down", 2, true, 140.0},  {"down", 3, true, 140.0},  {"down", 4, true, 140.0}};
    for (const RejectionCase& c : cases) {
        const std::string name = std::to_string(int(c.mode)) + (c.linearPhase ? " FIR" : " IIR");
        CAudioProcess* main = makeMain(c.main, c.mode, c.linearPhase);
        ASSERT_NE(main, nullptr);
        const int32_t factor = 1 << int32_t(c.mode - 1);
        const double fsIn = 44100.0 * factor;
        LayoutHarness graph(*main, m_ctx, 1, fsIn);
        // A pass-band tone and one in the stop band of the stage next to the
        // input (for 2x the steep filter's, from 0.275 of its rate).
        const double pass = 5000.0;
        const double stop = factor == 2 ? 30000.0 : 0.4 * fsIn;
        for (int32_t block = 0; block < 40; ++block)
            graph.run(441 * factor, [&](int32_t, int32_t i) {
                return std::sin(2.0 * kPi * pass * i / fsIn) + std::sin(2.0 * kPi * stop * i / fsIn);
            });
        ASSERT_EQ(graph.sink().inputSampleRate(), 44100.0) << name;
        const Samples& y = graph.received(0);
        const size_t count = 4410;
        const size_t start = y.size() - count;
        EXPECT_NEAR(amplitudeAt(y, start, count, pass, 44100.0), 1.0, 1e-3) << name;
        // Where the stop-band tone lands after every halving.
        double alias = stop;
        for (double rate = fsIn; rate > 44100.0; rate *= 0.5)
            alias = alias > rate / 4 ? rate / 2 - alias : alias;
        EXPECT_LT(decibels(amplitudeAt(y, start, count, alias, 44100.0)), -c.minimumDb) << name << " at " << alias;
    }
}

// Every filter stage of both resamplers is the half-band IIR filter while
// linear-phase oversampling is off and the FIR low-pass while it is on, also
// after switching while running; the chains themselves stay.
TEST_F(ResamplerProduct, TheSwitchChoosesTheFilterOfEveryStage)
{
    CAudioProcess* main = makeMain("pair", 4, false);
    ASSERT_NE(main, nullptr);
    LayoutHarness graph(*main, m_ctx, 1);
    const auto stagesAre = [&](bool linearPhase) {
        for (const char* name : {"modUpsampler", "modDownsampler"}) {
            CModResampler* seq = resampler(*main, name);
            ASSERT_NE(seq, nullptr) << name;
            ASSERT_EQ(seq->chainLength(), 6) << name;
            int32_t filters = 0;
            for (int32_t i = 0; i < seq->chainLength(); ++i) {
                const auto* stage = dynamic_cast<const CModProcessSwitch*>(seq->chainChild(i));
                if (!stage)
                    continue;
                ++filters;
                if (linearPhase)
                    EXPECT_NE(dynamic_cast<const CModFilterFIR*>(stage->child()), nullptr) << name << " " << i;
                else
                    EXPECT_NE(dynamic_cast<const CModFilterIIR*>(stage->child()), nullptr) << name << " " << i;
            }
            EXPECT_EQ(filters, 3) << name;
        }
    };
    const auto tone = [](int32_t, int32_t i) { return std::sin(2.0 * kPi * 1000.0 * i / 44100.0); };
    graph.run(441, tone);
    stagesAre(false);
    for (bool linearPhase : {true, false, true}) {
        setValue("plugin.modMain.lp-oversampling-enable", linearPhase ? 1.0 : 0.0, main->processTime());
        for (int32_t block = 0; block < 10; ++block)
            graph.run(441, tone);
        stagesAre(linearPhase);
    }
    // The linear-phase pair announces what its filters delay: 502 at 8x.
    EXPECT_EQ(graph.sink().maxInputLatency(), 502);
}

// The test signals of the comparison below, per channel c and sample i.
enum class Signal { kNoise, kImpulses, kSilenceThenNoise, kNegativeZerosAndANaN };

double noiseAt(int32_t c, int32_t i)
{
    uint32_t x = uint32_t(i) * 2654435761u + uint32_t(c + 1) * 40503u;
    x ^= x >> 15;
    x *= 2246822519u;
    x ^= x >> 13;
    return double(x) / 2147483648.0 - 1.0;
}

double signalAt(Signal signal, int32_t c, int32_t i)
{
    switch (signal) {
    case Signal::kNoise:
        return noiseAt(c, i);
    case Signal::kImpulses:
        return i == 3 * c || i == 2000 + c ? 1.0 : 0.0;
    case Signal::kSilenceThenNoise:
        return i < 1500 ? 0.0 : noiseAt(c, i);
    case Signal::kNegativeZerosAndANaN:
        return i == 2500 + c ? NAN : i % 3 == 0 ? -0.0 : noiseAt(c, i);
    }
    return 0.0;
}

// Turns the half-band filters' wide pairs and the upsampler's fused stages off for its lifetime.
class HalfBandJobsAlone {
    test::ForcedRunner m_pairs{CSignalRunners::kHalfBandPairs, CSignalRunners::kPlain};
    test::ForcedRunner m_stages{CSignalRunners::kResamplerChain, CSignalRunners::kPlain};
};

// Turns the upsampler's fused stages off for its lifetime (the pairs stay).
class StagesOneByOne {
    test::ForcedRunner m_stages{CSignalRunners::kResamplerChain, CSignalRunners::kPlain};
};

// Fuses the stages or runs them one by one from here on.
void fuseStages(bool fused)
{
    if (fused)
        CSignalRunners::release(CSignalRunners::kResamplerChain);
    else
        CSignalRunners::force(CSignalRunners::kResamplerChain, CSignalRunners::kPlain);
}

// The first sample where a and b differ in any bit (or in length), or -1.
int64_t firstDifference(const Samples& a, const Samples& b)
{
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(double)) != 0)
            return int64_t(i);
    return a.size() == b.size() ? -1 : int64_t(std::min(a.size(), b.size()));
}

} // namespace

// The half-band filters of two channels run side by side (and on the even
// samples alone where an interpolator's zeros fill the odd ones): the
// resamplers' output must be that of every channel's filter run alone to the
// bit, for every level, host block lengths odd and even, and level changes
// while running.
TEST_F(ResamplerProduct, SideBySideFiltersGiveTheBitsOfFiltersRunAlone)
{
    for (const char* name : {"up", "pair"})
        for (int32_t channels : {1, 2})
            for (Signal signal : {Signal::kNoise, Signal::kImpulses, Signal::kSilenceThenNoise}) {
                const auto x = [&](int32_t c, int32_t i) { return signalAt(signal, c, i); };
                std::vector<Samples> alone;
                {
                    HalfBandJobsAlone jobsAlone;
                    alone = runStages(name, channels, x);
                }
                const std::vector<Samples> sideBySide = runStages(name, channels, x);
                for (int32_t c = 0; c < channels; ++c) {
                    ASSERT_GT(alone[size_t(c)].size(), 0u);
                    EXPECT_EQ(firstDifference(sideBySide[size_t(c)], alone[size_t(c)]), -1)
                        << name << ", " << channels << " channels, signal " << int(signal) << ", channel " << c;
                }
            }
}

// The upsampler's stages run in one loop where they can: the resamplers'
// output must be that of the stages run one by one to the bit, with the
// level changing while running and the fused loop turned off for a few
// blocks and on again; with AVX the product's stages do take the loop.
TEST_F(ResamplerProduct, FusedUpsamplerStagesGiveTheBitsOfStagesRunOneByOne)
{
    const bool avx = CSignalRunners::has(CSignalRunners::kResamplerChain, CSignalRunners::kAvx);
    for (const char* name : {"up", "pair"})
        for (int32_t channels : {1, 2})
            for (Signal signal :
                 {Signal::kNoise, Signal::kImpulses, Signal::kSilenceThenNoise, Signal::kNegativeZerosAndANaN}) {
                const auto x = [&](int32_t c, int32_t i) { return signalAt(signal, c, i); };
                std::vector<Samples> oneByOne;
                {
                    StagesOneByOne stagesOneByOne;
                    oneByOne = runStages(name, channels, x);
                }
                const uint64_t before = CTRVEKResamplerChain::stagesRun();
                const std::vector<Samples> fused =
                    runStages(name, channels, x, [](int32_t b) { fuseStages(b < 15 || b >= 18); });
                fuseStages(true);
                const std::string where = std::string(name) + ", " + std::to_string(channels) + " channels, signal " +
                                          std::to_string(int(signal));
                if (avx) {
                    EXPECT_GT(CTRVEKResamplerChain::stagesRun(), before) << where;
                }
                for (int32_t c = 0; c < channels; ++c) {
                    ASSERT_GT(oneByOne[size_t(c)].size(), 0u);
                    EXPECT_EQ(firstDifference(fused[size_t(c)], oneByOne[size_t(c)]), -1) << where << ", channel " << c;
                }
            }
}

} // namespace zul::test
