/*
 * Runs meter and spectrum modules on synthetic signals and checks what they post against values
 * worked out from the input. A test creates a process from a named definition, feeds its input
 * ports, runs it block by block, then reads the results from the fixture's sink or from the
 * module's engine. The sink goes on collecting until it is discarded, so tests that count in
 * phases discard it between them. Most expected numbers follow from 44100 samples per second and
 * the fixture's 30 posts per second, which make an interval of 1470 samples.
 */
#include "Audio/Modules/Visual/VizModulesTest.h"
#include "Audio/Kernels/KernelRunner.h"
#include "Audio/Modules/CModMeter.h"
#include "Audio/Modules/CModSpectrum.h"
#include "Audio/Processes/CAudioModuleSlot.h"
#include "Audio/Processes/CAudioProcess.h"
#include "Audio/Viz/CAudioVizDataMeter.h"
#include "Audio/Viz/CAudioVizDataSpectrum.h"

#include <cmath>

using namespace zul;
using namespace zul::test;

namespace {

// Turns sample positions into the times that items carry: 1536 samples are about 34.8 ms.
constexpr double kVizRate = 44100.0;

using VizModules = VizModulesTest;

// The cast is unchecked, so Module must be the type the definition really builds, and slot must be
// an existing index.
template <class Module> const Module& moduleOf(const CAudioProcessTerminalBase& t, int32_t slot = 0)
{
    return static_cast<const Module&>(*t.slots()[slot]->module);
}

// Feeds `blocks` blocks of n samples of amplitude(c) · sin(2π i / period) on every channel, running the process after
// each.
void feedSine(CAudioProcessBase& p, Feeder& feeder, int blocks, int n, double period, double a0, double a1 = 0.0,
              int* position = nullptr)
{
    // Without a position the sine starts again at phase zero on each call. With a period of 4 and
    // blocks of 512 or 64 samples the previous call ended on a full cycle, so the signal still
    // joins up.
    int start = position ? *position : 0;
    for (int b = 0; b < blocks; ++b, start += n) {
        // Channel 0 gets a0 and any other channel a1, which is silent by default. The input has to
        // be written before processBlock() reads it.
        feeder.write(
            n, [&](int32_t c, int32_t i) { return (c == 0 ? a0 : a1) * std::sin(2.0 * kPi * (start + i) / period); });
        p.processBlock();
    }
    // Handing back the next sample index lets a later call continue the same wave.
    if (position)
        *position = start;
}

TEST_F(VizModules, MeterPostsPerChannelUnderItsFullNameStampedWithTheStepEnd)
{
    ProcessSlot slot;
    auto* meter = create<CModMeter>("meter", slot, "plugin.modMeterOut");
    ASSERT_NE(meter, nullptr);
    Feeder feeder(*meter, m_ctx, 2);
    feedSine(*meter, feeder, 6, 512, 4, 1.0, 0.5);
    const CModMeterModule& module = moduleOf<CModMeterModule>(*meter);
    EXPECT_EQ(module.engine().postInterval(), 1470);
    // 3072 samples: two intervals per channel, in the steps that end at 1536 and 3072.
    ASSERT_EQ(m_sink.count(), 4);
    // The first 1470 samples are complete inside the third block of 512 and the next at 2940,
    // inside the sixth. The stamp is the end of that block, not the sample where the interval
    // closed.
    const double ends[] = {1536 / kVizRate, 1536 / kVizRate, 3072 / kVizRate, 3072 / kVizRate};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(m_sink.nameAt(i), "plugin.modMeterOut");
        const auto& item = m_sink.dataAt<CAudioVizDataMeter>(i);
        EXPECT_EQ(item.kind, CAudioVizData::kKindMeter);
        EXPECT_DOUBLE_EQ(item.time, ends[i]) << i;
        EXPECT_EQ(item.band, 0);
    }
    // The two items of one interval must come from different channels, but their order is left
    // open.
    EXPECT_NE(m_sink.dataAt<CAudioVizData>(0).channel, m_sink.dataAt<CAudioVizData>(1).channel);
    // A sine of amplitude A: RMS A/√2 and peak A.
    feedSine(*meter, feeder, 80, 512, 4, 1.0, 0.5);
    // The last two items are one per channel. With a period of 4 samples the sine is sampled
    // exactly at its crest, so the peak can be held to 1e-9, while the RMS gets one percent of
    // room.
    for (int i = m_sink.count() - 2; i < m_sink.count(); ++i) {
        const auto& item = m_sink.dataAt<CAudioVizDataMeter>(i);
        const double a = item.channel == 0 ? 1.0 : 0.5;
        EXPECT_NEAR(item.level1, a / std::sqrt(2.0), a * 0.01);
        EXPECT_NEAR(item.level2, a, a * 1e-9);
    }
}

// Covers both kinds of parameter change: a gain is picked up while measuring goes on, whereas a
// new peak time starts the interval afresh.
TEST_F(VizModules, MeterParametersAndFallbacks)
{
    ProcessSlot slot;
    auto* meter = create<CModMeter>("meter", slot, "plugin.m");
    ASSERT_NE(meter, nullptr);
    Feeder feeder(*meter, m_ctx, 1);
    feedSine(*meter, feeder, 1, 64, 4, 1.0);
    const CModMeterModule& module = moduleOf<CModMeterModule>(*meter);
    EXPECT_TRUE(module.engine().isActive());
    // The window is counted in posts: 30 without a parameter, and 15 once peak-time is 0.5 s at 30
    // posts per second.
    EXPECT_EQ(module.engine().windowLength(), 30);
    EXPECT_EQ(module.gainFactor(), 1.0);
    // Gain changes apply without a restart.
    const double before = module.engine().stampTime();
    setParam("plugin.m.gain", 2.0, meter->processTime());
    feedSine(*meter, feeder, 1, 64, 4, 1.0);
    EXPECT_EQ(module.gainFactor(), 2.0);
    EXPECT_DOUBLE_EQ(module.engine().stampTime(), before + 64 / kVizRate);
    // A timing change restarts the measurement.
    setParam("plugin.m.peak-time", 0.5, meter->processTime());
    feedSine(*meter, feeder, 1, 64, 4, 1.0);
    EXPECT_EQ(module.engine().windowLength(), 15);
    // A full interval was loaded at the restart and one block of 64 has been taken off it, leaving
    // 1406.
    EXPECT_EQ(module.engine().postCountdown(), 1470 - 64);
}

TEST_F(VizModules, FpsTextOfTheDefinition)
{
    struct Case {
        const char* def;
        int32_t interval;
    };
    // 25.5 per second; a negative rate falls back to 30 instead of stalling the loop.
    const Case cases[] = {{"meter-fps", 1729}, {"meter-negative-fps", 1470}};
    // 44100 / 25.5 is 1729.4, cut to 1729. Ten blocks of 441 make 4410 samples, hence 2 items at
    // that interval and 3 at 1470, the third falling exactly on the last sample. The discard keeps
    // the first case out of the second one's count.
    for (const Case& c : cases) {
        ProcessSlot slot;
        auto* meter = create<CModMeter>(c.def, slot, "plugin.m");
        ASSERT_NE(meter, nullptr);
        Feeder feeder(*meter, m_ctx, 1);
        feedSine(*meter, feeder, 10, 441, 4, 1.0);
        EXPECT_EQ(moduleOf<CModMeterModule>(*meter).engine().postInterval(), c.interval) << c.def;
        EXPECT_EQ(m_sink.count(), 4410 / c.interval) << c.def;
        m_sink.discard();
    }
    // An environment without a usable rate: 30 per second.
    m_env->vizFps = 0.0;
    ProcessSlot slot;
    auto* meter = create<CModMeter>("meter", slot, "plugin.m");
    Feeder feeder(*meter, m_ctx, 1);
    feedSine(*meter, feeder, 1, 64, 4, 1.0);
    EXPECT_EQ(moduleOf<CModMeterModule>(*meter).engine().postInterval(), 1470);
}

TEST_F(VizModules, DifferenceMeterDividesPortZeroByPortOne)
{
    {
        ProcessSlot slot;
        auto* meter = create<CModMeter>("meter-diff", slot, "plugin.d");
        ASSERT_NE(meter, nullptr);
        Feeder a(*meter, m_ctx, 1);
        Feeder b(*meter, m_ctx, 1, kVizRate, 1);
        // Both ports must be filled before the process runs. They carry the same wave in phase at
        // 0.5 and 0.25, so the quotient is 2.0 whatever the measuring window.
        for (int i = 0; i < 100; ++i) {
            a.write(512, [&](int32_t, int32_t j) { return 0.5 * std::sin(2.0 * kPi * (i * 512 + j) / 4); });
            b.write(512, [&](int32_t, int32_t j) { return 0.25 * std::sin(2.0 * kPi * (i * 512 + j) / 4); });
            meter->processBlock();
        }
        ASSERT_GT(m_sink.count(), 0);
        const auto& last = m_sink.dataAt<CAudioVizDataMeter>(m_sink.count() - 1);
        EXPECT_NEAR(last.level1, 2.0, 1e-6);
        EXPECT_EQ(last.level2, last.level1);
        m_sink.discard();
    }
    // Without a port-1 link the input is compared with itself.
    ProcessSlot slot;
    auto* meter = create<CModMeter>("meter-diff", slot, "plugin.d");
    Feeder a(*meter, m_ctx, 1);
    feedSine(*meter, a, 10, 512, 4, 0.5);
    ASSERT_GT(m_sink.count(), 0);
    EXPECT_NEAR(m_sink.dataAt<CAudioVizDataMeter>(m_sink.count() - 1).level1, 1.0, 1e-12);
}

TEST_F(VizModules, InvertedMeterOfSilenceReportsAFiniteLevel)
{
    ProcessSlot slot;
    auto* meter = create<CModMeter>("meter-inverted", slot, "plugin.i");
    ASSERT_NE(meter, nullptr);
    Feeder feeder(*meter, m_ctx, 1);
    // Each block is exactly one interval of 1470 silent samples, so three blocks give three items.
    // Inverting a zero level must yield 1e15 rather than infinity.
    feedSine(*meter, feeder, 3, 1470, 4, 0.0);
    ASSERT_EQ(m_sink.count(), 3);
    for (int i = 0; i < 3; ++i) {
        const auto& item = m_sink.dataAt<CAudioVizDataMeter>(i);
        EXPECT_TRUE(std::isfinite(item.level1) && std::isfinite(item.level2));
        EXPECT_DOUBLE_EQ(item.level1, 1e15);
    }
}

TEST_F(VizModules, CompressionMeterStartsAtOne)
{
    ProcessSlot slot;
    auto* meter = create<CModMeter>("meter-compression", slot, "plugin.c");
    ASSERT_NE(meter, nullptr);
    Feeder feeder(*meter, m_ctx, 1);
    // One block of exactly one interval gives a single item, so the level checked is the very
    // first one posted.
    feeder.write(1470, [](int32_t, int32_t) { return 1.0; });
    meter->processBlock();
    ASSERT_EQ(m_sink.count(), 1);
    EXPECT_NEAR(m_sink.dataAt<CAudioVizDataMeter>(0).level1, 1.0, 1e-12);
}

TEST_F(VizModules, ResetRestartsTheMeasurement)
{
    ProcessSlot slot;
    auto* meter = create<CModMeter>("meter", slot, "plugin.m");
    ASSERT_NE(meter, nullptr);
    Feeder feeder(*meter, m_ctx, 1);
    feedSine(*meter, feeder, 4, 1000, 4, 1.0);
    // The clock is set before reset() because the restarted measurement takes its stamp from it.
    // The 4000 samples fed so far end 1060 into the third interval, so a full countdown of 1470
    // shows that the partial one was dropped.
    m_env->processTime = 5.0;
    meter->reset();
    const CModMeterModule& module = moduleOf<CModMeterModule>(*meter);
    EXPECT_EQ(module.engine().postCountdown(), 1470);
    EXPECT_DOUBLE_EQ(module.engine().stampTime(), 5.0);
    EXPECT_EQ(module.engine().queue().count(), 0);
}

TEST_F(VizModules, SpectrumPostsPrimaryAndSecondaryItems)
{
    ProcessSlot slot;
    auto* spectrum = create<CModSpectrum>("spectrum", slot, "plugin.s");
    ASSERT_NE(spectrum, nullptr);
    Feeder feeder(*spectrum, m_ctx, 1);
    // Carried through the test so that the sine goes on unbroken across the parameter change.
    int position = 0;
    // Bin 100 of 2048: a bin-centred sine.
    feedSine(*spectrum, feeder, 86, 512, 2048.0 / 100, 0.5, 0.0, &position);
    const CModSpectrumModule& module = moduleOf<CModSpectrumModule>(*spectrum);
    EXPECT_EQ(module.engine().hop(), 1024);
    EXPECT_EQ(m_sink.countFor("plugin.s-sec"), 0);
    ASSERT_GT(m_sink.countFor("plugin.s"), 15);
    const auto& item = m_sink.dataAt<CAudioVizDataSpectrum>(m_sink.count() - 1);
    EXPECT_EQ(item.kind, CAudioVizData::kKindSpectrum);
    // A block of 2048 real samples has 2048 / 2 + 1 = 1025 bins, from zero up to half the sample
    // rate.
    EXPECT_EQ(item.count(), 1025);
    EXPECT_EQ(item.fftLength, 2048);
    EXPECT_EQ(item.sampleRate, kVizRate);
    EXPECT_EQ(item.mode, 0);
    EXPECT_EQ(item.duration, 0.5);
    EXPECT_EQ(item.band, 0);
    // The real-time average has all but forgotten the first, partly empty blocks.
    EXPECT_NEAR(item.values()[100], 0.125, 0.125 * 1e-3);
    m_sink.discard();

    // The secondary ("Max" here) restarts both spectra and reports how long it has accumulated.
    setParam("plugin.s.secenable", 1.0, spectrum->processTime());
    feedSine(*spectrum, feeder, 20, 512, 2048.0 / 100, 0.5, 0.0, &position);
    ASSERT_GT(m_sink.countFor("plugin.s-sec"), 0);
    // Equal counts hold only because the sink was emptied before the secondary was switched on;
    // primary items posted earlier have no partner.
    EXPECT_EQ(m_sink.countFor("plugin.s-sec"), m_sink.countFor("plugin.s"));
    for (int i = 0; i < m_sink.count(); ++i) {
        const auto& s = m_sink.dataAt<CAudioVizDataSpectrum>(i);
        if (m_sink.nameAt(i) == "plugin.s-sec") {
            EXPECT_EQ(s.mode, 1);
            // The start is read after the feed, so this also requires that accumulation did not
            // begin again between items. The primary keeps its fixed 0.5.
            EXPECT_DOUBLE_EQ(s.duration, s.time - module.engine().accumulationStart());
        } else {
            EXPECT_EQ(s.duration, 0.5);
        }
    }
}

// One short block is enough for the engine to take its settings. The hop of 1024 is half the block
// of 2048.
TEST_F(VizModules, SpectrumFallbacksWithoutParameterDefinitions)
{
    ProcessSlot slot;
    auto* spectrum = create<CModSpectrum>("spectrum-bare", slot, "plugin.s");
    ASSERT_NE(spectrum, nullptr);
    Feeder feeder(*spectrum, m_ctx, 1);
    feedSine(*spectrum, feeder, 1, 64, 4, 0.5);
    const CModSpectrumEngine& engine = moduleOf<CModSpectrumModule>(*spectrum).engine();
    EXPECT_EQ(engine.blockSize(), 2048);
    EXPECT_EQ(engine.hop(), 1024);
    EXPECT_EQ(engine.avgTime(), 0.3);
    EXPECT_EQ(engine.primaryType(), 0);
    EXPECT_FALSE(engine.secondaryEnabled());
}

// The parameters are set to zero before the process exists, so it is disabled from its first
// block. Each phase feeds 10240 samples, enough for six meter intervals, so an empty sink is not
// just a lack of input.
TEST_F(VizModules, NothingIsMeasuredOrPostedWhileTheEnableParameterIsZero)
{
    setParam("plugin.main.modMeter-enable", 0.0, 0.0);
    setParam("plugin.main.modSpectrum-enable", 0.0, 0.0);
    ProcessSlot slot;
    auto* main = create<CAudioProcess>("watched", slot, "plugin.main");
    ASSERT_NE(main, nullptr);
    Feeder feeder(*main, m_ctx, 1);
    int position = 0;
    feedSine(*main, feeder, 20, 512, 4, 0.5, 0.0, &position);
    EXPECT_EQ(m_sink.count(), 0);
    setParam("plugin.main.modMeter-enable", 1.0, main->processTime());
    setParam("plugin.main.modSpectrum-enable", 1.0, main->processTime());
    feedSine(*main, feeder, 20, 512, 4, 0.5, 0.0, &position);
    EXPECT_GT(m_sink.countFor("plugin.main.modMeter"), 0);
    EXPECT_GT(m_sink.countFor("plugin.main.modSpectrum"), 0);
    // Items from the enabled phase would otherwise spoil the final count of zero.
    m_sink.discard();
    setParam("plugin.main.modMeter-enable", 0.0, main->processTime());
    setParam("plugin.main.modSpectrum-enable", 0.0, main->processTime());
    feedSine(*main, feeder, 20, 512, 4, 0.5, 0.0, &position);
    EXPECT_EQ(m_sink.count(), 0);
}

} // namespace
