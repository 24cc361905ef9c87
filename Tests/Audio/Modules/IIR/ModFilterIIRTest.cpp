#include "Audio/Filters/CAudioFilterHaldenGen.h"
#include "Audio/Kernels/CTRVEKBiquadCascadeKernels.h"
#include "Audio/Kernels/CTRVEKBiquadKernels.h"
#include "Audio/Kernels/CTRVEKBiquadState.h"
#include "IIRTestSupport.h"

#include <cmath>
#include <limits>
#include <random>

using namespace zul;
using namespace zul::test;

namespace {

using ModFilterIIR = IIRTest;

constexpr double kPi = 3.141592653589793;

double impulse(int32_t, int32_t i)
{
    return i == 0 ? 1.0 : 0.0;
}

// Noise in [-1, 1), the same on every platform, different per channel.
double noiseAt(int32_t c, int32_t i)
{
    uint32_t s = static_cast<uint32_t>(i) * 2654435761u + static_cast<uint32_t>(c) * 40503u + 12345u;
    s ^= s >> 13;
    s *= 0x5bd1e995u;
    s ^= s >> 15;
    return static_cast<double>(s >> 8) / 8388608.0 - 1.0;
}

// The running filter's impulse response is the designed transfer function:
// the table holds the response of the designed sections from an independent
// design and scipy.signal.sosfilt. One channel (stages one by one or in one
// channel's lanes) and two (both channels in one job).
TEST_F(ModFilterIIR, ImpulseResponseEqualsTheReferenceOfTheDesign)
{
    const auto rows = referenceRows();
    ASSERT_EQ(rows.size(), 6u);
    int32_t number = 0;
    for (const auto& row : rows) {
        const double index = row[0], fs = row[1], f = row[2], gain = row[3], bw = row[4];
        const int32_t stages = static_cast<int32_t>(row[5]), length = static_cast<int32_t>(row[6]);
        for (int32_t channels = 1; channels <= 2; ++channels) {
            const std::string path = "plugin.b" + std::to_string(number++);
            SCOPED_TRACE(path + ": index " + std::to_string(index) + " at " + std::to_string(f) + " Hz, " +
                         std::to_string(channels) + " channels");
            ProcessSlot slot;
            CModFilterIIR* t = create("shared::iir.band", slot, path.c_str());
            ASSERT_NE(t, nullptr);
            setBand(path, index, f, gain, bw);
            FilterGraph graph(*t, m_ctx, channels, fs, impulse);
            graph.runTo(length, 256);
            for (int32_t s = 0; s < channels; ++s) {
                ASSERT_EQ(module(*t, s).stageStateCount(), stages);
                EXPECT_EQ(module(*t, s).laneKernel() != nullptr, true);
            }
            double peak = 0;
            for (int32_t i = 0; i < length; ++i)
                peak = std::fmax(peak, std::fabs(row[7 + i]));
            for (int32_t c = 0; c < channels; ++c) {
                ASSERT_EQ(graph.out(c).size(), static_cast<size_t>(length));
                for (int32_t i = 0; i < length; ++i)
                    ASSERT_NEAR(graph.out(c)[i], row[7 + i], 1e-10 * peak) << "channel " << c << " sample " << i;
            }
        }
    }
}

// Both channels in one job give the bits that each channel alone gives.
TEST_F(ModFilterIIR, APairOfChannelsRunsAsEachChannelAlone)
{
    int32_t number = 0;
    for (double index : {1.0, 14.0}) {
        const std::string base = "plugin.a" + std::to_string(number++);
        ProcessSlot one[2], two;
        CModFilterIIR* mono[2];
        for (int32_t c = 0; c < 2; ++c) {
            const std::string path = base + "c" + std::to_string(c);
            mono[c] = create("shared::iir.band", one[c], path.c_str());
            ASSERT_NE(mono[c], nullptr);
            setBand(path, index, 700, 3.0, 1.5);
        }
        CModFilterIIR* stereo = create("shared::iir.band", two, (base + "s").c_str());
        ASSERT_NE(stereo, nullptr);
        setBand(base + "s", index, 700, 3.0, 1.5);
        auto signal = [](int32_t c, int32_t i) { return noiseAt(c == 0 ? 0 : 7, i); };
        FilterGraph left(*mono[0], m_ctx, 1, 44100, [&](int32_t, int32_t i) { return signal(0, i); });
        FilterGraph right(*mono[1], m_ctx, 1, 44100, [&](int32_t, int32_t i) { return signal(1, i); });
        FilterGraph both(*stereo, m_ctx, 2, 44100, signal);
        for (FilterGraph* g : {&left, &right, &both})
            g->runTo(3000, 333);
        EXPECT_EQ(both.out(0), left.out(0)) << index;
        EXPECT_EQ(both.out(1), right.out(0)) << index;
        // The second channel's output lies in the first one's buffer, after it.
        EXPECT_EQ(both.outHandles(1).back(), CTRVEKBufferHandle::advance(both.outHandles(0).back(), 3000 - 333 * 9));
    }
}

// Designs the section of the matched peak (type 1) as the band does.
CTRVEKBiquadCoefficients peak(double fs, double f, double gain, double bw)
{
    const double params[3] = {f, gain, bw};
    CTRVEKBiquadCoefficients c{};
    EXPECT_TRUE(CAudioFilterHaldenGen::design(1, fs, params, 3, c));
    return c;
}

// A frequency move: one update per stage, the filter memory kept, the output
// gliding over round(0.025 fs) samples exactly as the stage kernel glides.
TEST_F(ModFilterIIR, AFrequencyMoveGlidesTheRunningStagesWithoutAJump)
{
    const double fs = 44100;
    ProcessSlot slot;
    CModFilterIIR* t = create("shared::iir.band", slot, "plugin.g");
    ASSERT_NE(t, nullptr);
    setBand("plugin.g", 1, 1000, 4.0, 1.0);
    FilterGraph graph(*t, m_ctx, 1, fs, noiseAt);
    graph.runTo(2048, 512);
    const int32_t handle = module(*t).stageState(0).handle;
    setParam("plugin.g.freq", 2000, t->processTime());
    graph.runTo(2048 + 300, 512);
    ASSERT_EQ(module(*t).stageStateCount(), 1);
    EXPECT_EQ(module(*t).stageState(0).handle, handle);
    const auto& state = *static_cast<const CTRVEKBiquadState*>(m_ctx.slotData(handle));
    EXPECT_EQ(state.length, 1103);
    EXPECT_EQ(state.remaining, 1103 - 300);
    graph.runTo(6000, 512);

    // The same through the stage kernel directly, updated at sample 2048.
    CTRVEKContext ctx;
    const int32_t st = ctx.allocSlot(sizeof(CTRVEKBiquadState));
    const CTRVEKBiquadCoefficients before = peak(fs, 1000, 4.0, 1.0), after = peak(fs, 2000, 4.0, 1.0);
    const int32_t k = ctx.allocSlot(40), buffer = ctx.allocSlot(6000 * 8);
    std::memcpy(ctx.slotData(k), &before, 40);
    ctx.runKernel2(CTRVEKBiquadKernels::fltbiqi, 5, fs, st, k);
    for (int32_t i = 0; i < 6000; ++i)
        ctx.slotSamples(buffer)[i] = noiseAt(0, i);
    ctx.runKernel3(CTRVEKBiquadKernels::fltbiqcommon, 2048, 0, buffer, st, buffer);
    std::memcpy(ctx.slotData(k), &after, 40);
    ctx.runKernel2(CTRVEKBiquadKernels::fltbiqu, 5, fs, st, k);
    const int32_t rest = CTRVEKBufferHandle::advance(buffer, 2048);
    ctx.runKernel3(CTRVEKBiquadKernels::fltbiqcommon, 6000 - 2048, 0, rest, st, rest);
    const Samples& out = graph.out(0);
    ASSERT_EQ(out.size(), 6000u);
    double jump = 0;
    for (int32_t i = 0; i < 6000; ++i) {
        ASSERT_EQ(out[i], ctx.slotSamples(buffer)[i]) << i;
        if (i > 0)
            jump = std::fmax(jump, std::fabs(out[i] - out[i - 1]));
    }
    // No sample step beyond what the input's own steps give through a gain of at most 4.
    EXPECT_LT(jump, 4 * 2.0 * 1.5);
}

// A harmonic series: every stage glides; a series that comes back shorter
// drops the stages it no longer has, so that it runs what it designs.
TEST_F(ModFilterIIR, AShorterSeriesDropsItsSurplusStages)
{
    const auto rows = referenceRows();
    ProcessSlot slot;
    CModFilterIIR* t = create("shared::iir.band", slot, "plugin.h");
    ASSERT_NE(t, nullptr);
    setBand("plugin.h", 14, 3000, 2.0, 1.0);
    FilterGraph graph(*t, m_ctx, 1, 44100, impulse);
    graph.runTo(512, 512);
    ASSERT_EQ(module(*t).stageStateCount(), 4);
    setParam("plugin.h.freq", 7000, t->processTime());
    graph.runTo(1024, 512);
    EXPECT_EQ(module(*t).stageStateCount(), 3);
    // After a reset, the impulse response is the three-stage design's (row 4 of the table).
    t->reset();
    ProcessSlot fresh;
    CModFilterIIR* u = create("shared::iir.band", fresh, "plugin.h2");
    setBand("plugin.h2", 14, 7000, 2.0, 1.0);
    FilterGraph check(*u, m_ctx, 1, 44100, impulse);
    check.runTo(600, 600);
    double peak = 0;
    for (int32_t i = 0; i < 600; ++i)
        peak = std::fmax(peak, std::fabs(rows[4][7 + i]));
    for (int32_t i = 0; i < 600; ++i)
        ASSERT_NEAR(check.out(0)[i], rows[4][7 + i], 1e-10 * peak) << i;
}

// Reset clears the filters' memory (also during a glide) and keeps the design.
TEST_F(ModFilterIIR, ResetClearsTheMemoryAndKeepsTheDesign)
{
    const auto rows = referenceRows();
    ProcessSlot slot;
    CModFilterIIR* t = create("shared::iir.band", slot, "plugin.r");
    ASSERT_NE(t, nullptr);
    setBand("plugin.r", 15, 1000, 2.0, 0.5);
    bool impulseNow = false;
    int32_t impulseAt = 0;
    FilterGraph graph(*t, m_ctx, 2, 44100,
                      [&](int32_t c, int32_t i) { return impulseNow ? (i == impulseAt ? 1.0 : 0.0) : noiseAt(c, i); });
    graph.runTo(1000, 256);
    // Mid-glide to the table's design (row 5), then a reset.
    setParam("plugin.r.freq", 2500, t->processTime());
    graph.runTo(1200, 256);
    t->reset();
    for (int32_t s = 0; s < 2; ++s) {
        ASSERT_EQ(module(*t, s).stageStateCount(), 8);
        for (int32_t i = 0; i < 8; ++i) {
            const auto& state =
                *static_cast<const CTRVEKBiquadState*>(m_ctx.slotData(module(*t, s).stageState(i).handle));
            EXPECT_EQ(state.w1, 0.0);
            EXPECT_EQ(state.w2, 0.0);
            EXPECT_EQ(state.remaining, 0);
        }
    }
    impulseNow = true;
    impulseAt = graph.fed();
    graph.runTo(impulseAt + 600, 256);
    double peak = 0;
    for (int32_t i = 0; i < 600; ++i)
        peak = std::fmax(peak, std::fabs(rows[5][7 + i]));
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t i = 0; i < 600; ++i)
            ASSERT_NEAR(graph.out(c)[impulseAt + i], rows[5][7 + i], 1e-10 * peak) << c << " " << i;
}

// Index 0 (the bypass generator), an index past the array and a negative one:
// the output is the input buffer itself.
TEST_F(ModFilterIIR, IndicesWithoutStagesPassTheInputByReference)
{
    int32_t number = 0;
    for (double index : {0.0, 17.0, -1.0, 16.6, -0.5}) {
        const std::string path = "plugin.p" + std::to_string(number++);
        ProcessSlot slot;
        CModFilterIIR* t = create("shared::iir.band", slot, path.c_str());
        ASSERT_NE(t, nullptr);
        setBand(path, index, 1000, 2.0, 1.0);
        FilterGraph graph(*t, m_ctx, 2, 44100, noiseAt);
        graph.run(64);
        for (int32_t c = 0; c < 2; ++c) {
            ASSERT_EQ(graph.outHandles(c).size(), 1u) << index;
            EXPECT_EQ(graph.outHandles(c)[0], graph.lastInput(c)) << index;
        }
        EXPECT_EQ(module(*t).stageStateCount(), 0) << index;
    }
}

// A band moved above half the rate, or made there, and values that design no
// finite filter: no stage runs, the input passes through by reference (the
// last design would go on filtering where the response view shows none).
TEST_F(ModFilterIIR, WithoutADesignTheBandPassesThrough)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double f, bw;
    } cases[] = {{30000, 1.0}, {nan, 1.0}, {1000, nan}, {1000, 0.0}};
    int32_t number = 0;
    for (const Case& c : cases) {
        for (bool runningBefore : {false, true}) {
            const std::string path = "plugin.n" + std::to_string(number++);
            ProcessSlot slot;
            CModFilterIIR* t = create("shared::iir.band", slot, path.c_str());
            ASSERT_NE(t, nullptr);
            setBand(path, 1, runningBefore ? 1000 : c.f, 2.0, runningBefore ? 1.0 : c.bw);
            FilterGraph graph(*t, m_ctx, 1, 44100, noiseAt);
            graph.run(64);
            EXPECT_EQ(module(*t).stageStateCount(), runningBefore ? 1 : 0);
            if (runningBefore) {
                setParam(path + ".freq", c.f, t->processTime());
                setParam(path + ".bw", c.bw, t->processTime());
            }
            graph.run(64);
            EXPECT_EQ(module(*t).stageStateCount(), 0) << c.f << " " << c.bw;
            EXPECT_EQ(graph.outHandles(0).back(), graph.lastInput(0)) << c.f << " " << c.bw;
            for (double y : graph.out(0))
                ASSERT_TRUE(std::isfinite(y));
        }
    }
}

// An index change without a smooth update restarts from cleared stages of the
// new generator; first-order stages run one job each.
TEST_F(ModFilterIIR, AnIndexChangeWithoutSmoothUpdateStartsAfresh)
{
    ProcessSlot slot;
    CModFilterIIR* t = create("shared::iir.band-hard", slot, "plugin.x");
    ASSERT_NE(t, nullptr);
    setBand("plugin.x", 1, 1000, 2.0, 1.0);
    FilterGraph graph(*t, m_ctx, 1, 44100, noiseAt);
    graph.run(256);
    setParam("plugin.x.index", 16, t->processTime());
    graph.run(256);
    ASSERT_EQ(module(*t).stageStateCount(), 1);
    EXPECT_EQ(module(*t).genIndex(), 16);
    EXPECT_EQ(t->crossFadingCount(), 0);

    ProcessSlot dc;
    CModFilterIIR* d = create("shared::iir.dc", dc, "plugin.dc");
    ASSERT_NE(d, nullptr);
    setParam("plugin.dc.index", 2, 0.0);
    FilterGraph dcGraph(*d, m_ctx, 1, 44100, [](int32_t, int32_t) { return 1.0; });
    dcGraph.runTo(44100, 512);
    EXPECT_EQ(module(*d).stageStateCount(), 2);
    EXPECT_EQ(module(*d).laneKernel(), nullptr);
    // Two first-order high-passes at 18 Hz take a constant away within a second.
    EXPECT_LT(std::fabs(dcGraph.out(0).back()), 1e-6);
}

TEST_F(ModFilterIIR, AMissingOrWrongGeneratorArrayIsLoggedOncePerModuleAndPassesThrough)
{
    struct Case {
        const char* def;
        const char* path;
        std::string error;
        std::string line;
    } cases[] = {
        {"shared::iir.missing", "plugin.m",
         "Name attribute 'gen-array' refers to a non-existent object 'shared::audio.nothing'",
         "The 'gen-array' 'shared::audio.nothing' not found in 'plugin.m'."},
        {"shared::iir.wrong-class", "plugin.w",
         "Name attribute 'gen-array' refers to object 'shared::audio.flt.bypass'",
         "The 'gen-array' 'shared::audio.flt.bypass' not found in 'plugin.w'."},
    };
    for (const Case& c : cases) {
        ProcessSlot slot;
        CModFilterIIR* t = create(c.def, slot, c.path);
        ASSERT_NE(t, nullptr);
        FilterGraph graph(*t, m_ctx, 2, 44100, noiseAt);
        graph.run(64);
        graph.run(64);
        EXPECT_EQ(loggedCount(c.error), 2) << c.def;
        EXPECT_EQ(loggedCount(c.line), 2) << c.def;
        for (int32_t ch = 0; ch < 2; ++ch)
            EXPECT_EQ(graph.outHandles(ch).back(), graph.lastInput(ch));
    }
}

TEST(ModFilterIIRIndex, RoundsHalvesAwayFromZero)
{
    const std::pair<double, int32_t> cases[] = {{2.5, 3},  {-2.5, -3}, {2.4999, 2}, {-0.5, -1},
                                                {0.49, 0}, {16.5, 17}, {NAN, -1},   {1e300, -1}};
    for (const auto& [x, rounded] : cases)
        EXPECT_EQ(CModFilterIIRModule::roundIndex(x), rounded) << x;
}

} // namespace
