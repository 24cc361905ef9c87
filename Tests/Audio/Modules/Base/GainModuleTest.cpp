/*
 * Drives the gain module through a terminal graph and checks its ways of producing output: handing
 * on the input buffer, scaling it, or replacing it with noise when muted. Parameters set at time 0
 * before the first block apply from the first sample, while changes set later at the terminal's
 * process time either start a crossfade or apply at once, depending on the definition used. The
 * ramp input is never zero and is indexed from the start of the graph, so a sample's expected
 * value follows from its position in the sink's record.
 */
#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Kernels/KernelRunner.h"
#include "Audio/Modules/CModGain.h"
#include "Audio/Params/CAudioEnv.h"
#include "ModuleTestSupport.h"

#include <cmath>

using namespace zul;
using namespace zul::test;

namespace {

using GainModule = ModulesTest;

const CModGainModule& gainModule(const CAudioProcessTerminalBase& t, int32_t slot = 0)
{
    return static_cast<const CModGainModule&>(*t.slots()[slot]->module);
}

// The generator state after count samples from seed.
uint32_t seedAfter(uint32_t seed, int32_t count)
{
    // Unsigned arithmetic wraps modulo 2^32, which is part of the sequence; a count of zero
    // returns the seed itself.
    for (int32_t i = 0; i < count; ++i)
        seed = seed * 30013u + 30011u;
    return seed;
}

// Expects out[from + j] = x · (a + (b − a)(0.5 − 0.5 cos(πj/N))) for j < N and x · b after.
void expectFade(const Samples& out, int32_t from, int32_t n, double a, double b, int32_t end)
{
    // The index i counts from the start of the graph, as the ramp does, while j counts from the
    // start of the fade.
    for (int32_t i = from; i < end; ++i) {
        const double x = TerminalGraph::ramp(0, i);
        const int32_t j = i - from;
        if (j < n) {
            // With a = 1, b = 2, from = 256 and n = 662, j = 0 gives weight 0 and the old gain. At
            // j = 331 the weight is 0.5, so input 1588 is expected as 2382.
            const double w = 0.5 - 0.5 * std::cos(kPi * j / n);
            const double expected = x * (a + (b - a) * w);
            // The tolerance is relative because the cosine is rounded; past the fade a single
            // multiplication is left, so that branch compares exactly. A failed ASSERT leaves this
            // helper but not the calling test.
            ASSERT_NEAR(out[i], expected, 1e-12 * std::fabs(expected)) << "sample " << j << " of " << n;
        } else
            ASSERT_EQ(out[i], x * b) << "sample " << j << " of " << n;
    }
}

TEST_F(GainModule, AtUnityTheOutputIsTheInputBufferItself)
{
    ProcessSlot slot;
    auto* t = create("gain", slot, "plugin.g");
    ASSERT_NE(t, nullptr);
    TerminalGraph graph(*t, m_ctx, {{0, 0}});
    graph.run(64);
    ASSERT_EQ(graph.sink().handles[0].size(), 1u);
    // Equal handles show that no samples were copied, which comparing values could not tell.
    EXPECT_EQ(graph.sink().handles[0][0], graph.feeder().lastHandle(0));
    EXPECT_FALSE(gainModule(*t).isScaling());
}

// One parameter setting, the factor expected on the input, and whether the input buffer itself
// must come out.
struct FactorCase {
    double gain, mute, phase;
    double factor;
    bool passes;
};

// A phase of 0.5 already inverts, while a mute of 0.49 does not mute. The gain 1.0000000000000002
// is 1 + 2^-52 and still passes, and so does a NaN gain, which leaves the samples untouched.
TEST_F(GainModule, GainAndPhaseMakeTheFactorAndAFactorOfOneWithinTwoToTheMinus52Passes)
{
    const FactorCase cases[] = {
        {1.0, 0.0, 1.0, -1.0, false},
        {1.0, 0.0, 0.5, -1.0, false},
        {2.0, 0.0, 0.0, 2.0, false},
        {0.5, 0.0, 1.0, -0.5, false},
        {1.0000000000000002, 0.0, 0.0, 1.0, true},
        {1.0, 0.49, 0.0, 1.0, true},
        {std::nan(""), 0.0, 0.0, 1.0, true},
    };
    int32_t number = 0;
    for (const FactorCase& c : cases) {
        const std::string path = "plugin.g" + std::to_string(number++);
        ProcessSlot slot;
        auto* t = create("gain", slot, path.c_str());
        ASSERT_NE(t, nullptr);
        setParam((path + ".gain").c_str(), c.gain, 0.0);
        setParam((path + ".mute").c_str(), c.mute, 0.0);
        setParam((path + ".phaseinvert").c_str(), c.phase, 0.0);
        TerminalGraph graph(*t, m_ctx, {{0, 0}});
        graph.run(32);
        const Samples& out = graph.sink().received[0];
        ASSERT_EQ(out.size(), 32u);
        EXPECT_EQ(gainModule(*t).isScaling(), !c.passes) << c.gain;
        // The NaN remains visible in scaleFactor even though the module passes its input instead
        // of multiplying by it.
        EXPECT_EQ(std::isnan(gainModule(*t).scaleFactor()), std::isnan(c.gain));
        if (c.passes) {
            EXPECT_EQ(graph.sink().handles[0][0], graph.feeder().lastHandle(0));
        }
        for (int32_t i = 0; i < 32; ++i)
            ASSERT_EQ(out[i], c.factor * TerminalGraph::ramp(0, i)) << c.gain << " " << c.phase;
    }
}

// Gain 3 with inverted phase would give a factor of -3, so noise of exactly 1e-11 in size shows
// that mute overrides both. A mute of 0.5 counts as on.
TEST_F(GainModule, MutedTheOutputIsNoiseFromTheSeedWhateverGainAndPhase)
{
    const double mutes[] = {1.0, 0.5};
    for (double mute : mutes) {
        const std::string path = mute == 1.0 ? "plugin.g1" : "plugin.g2";
        ProcessSlot slot;
        auto* t = create("gain", slot, path.c_str());
        ASSERT_NE(t, nullptr);
        setParam((path + ".gain").c_str(), 3.0, 0.0);
        setParam((path + ".phaseinvert").c_str(), 1.0, 0.0);
        setParam((path + ".mute").c_str(), mute, 0.0);
        // Set again for each case, as the case before has moved the counter on and the expected
        // signs belong to seed 0.
        CAudioEnv::setNextNoiseSeed(0);
        TerminalGraph graph(*t, m_ctx, {{0, 0}});
        graph.run(8);
        const Samples expected{-1e-11, 1e-11, 1e-11, -1e-11, -1e-11, 1e-11, -1e-11, 1e-11};
        EXPECT_EQ(graph.sink().received[0], expected);
        EXPECT_TRUE(gainModule(*t).isMuted());
        EXPECT_TRUE(gainModule(*t).noiseState().isHeld());
        // The generator carries on from where the first block left it.
        graph.run(64);
        for (double v : graph.sink().received[0])
            ASSERT_TRUE(v == 1e-11 || v == -1e-11);
    }
}

// Uses the definition without smooth updates, so that each mute change takes full effect in the
// next block and no fade keeps an old module running.
TEST_F(GainModule, UnmutingDropsTheNoiseStateAndMutingAgainDrawsANewSeed)
{
    ProcessSlot slot;
    auto* t = create("gain-hard", slot, "plugin.g");
    ASSERT_NE(t, nullptr);
    CAudioEnv::setNextNoiseSeed(100);
    setParam("plugin.g.mute", 1.0, 0.0);
    TerminalGraph graph(*t, m_ctx, {{0, 0}});
    graph.run(16);
    // The slot number is kept so that its reference count can still be read after the module has
    // let go of it.
    const int32_t held = gainModule(*t).noiseState().slot();
    ASSERT_GE(held, 0);
    EXPECT_EQ(*static_cast<const uint32_t*>(m_ctx.slotData(held)), seedAfter(100, 16));
    setParam("plugin.g.mute", 0.0, t->processTime());
    graph.run(16);
    EXPECT_FALSE(gainModule(*t).noiseState().isHeld());
    EXPECT_EQ(m_ctx.slotRefCount(held), 0);
    setParam("plugin.g.mute", 1.0, t->processTime());
    graph.run(16);
    const int32_t again = gainModule(*t).noiseState().slot();
    ASSERT_GE(again, 0);
    // The second mute starts from seed 101, the next one of the counter; a generator that had been
    // resumed would stand at seedAfter(100, 32).
    EXPECT_EQ(*static_cast<const uint32_t*>(m_ctx.slotData(again)), seedAfter(101, 16));
}

TEST_F(GainModule, ChannelGroupsApplyTheirOwnGain)
{
    ProcessSlot slot;
    auto* t = create("gain", slot, "plugin.g");
    ASSERT_NE(t, nullptr);
    setParam("plugin.g.gain", 2.0, 0.0, 0);
    setParam("plugin.g.gain", 0.5, 0.0, 1);
    // The tag picks the group, so channels 0 and 2 take the gain of group 0 and channel 1 that of
    // group 1.
    TerminalGraph graph(*t, m_ctx, {{0, 0}, {1, 1}, {2, 0}});
    graph.run(16);
    const double factors[] = {2.0, 0.5, 2.0};
    for (int32_t k = 0; k < 3; ++k)
        for (int32_t i = 0; i < 16; ++i)
            ASSERT_EQ(graph.sink().received[k][i], factors[k] * TerminalGraph::ramp(k, i)) << k;
    // A change of group 1 fades group 1 only.
    setParam("plugin.g.gain", 1.0, t->processTime(), 1);
    graph.run(16);
    EXPECT_EQ(t->crossFadingCount(), 1);
    // Three channels plus one extra entry for the channel that is fading.
    EXPECT_EQ(t->runListCount(), 4);
}

// Both lengths are about 15 ms: 44100 * 0.015 = 661.5, listed as 662, and 48000 * 0.015 = 720.
struct FadeCase {
    double rate;
    int32_t samples;
};

TEST_F(GainModule, AGainChangeCrossfadesAlongTheRaisedCosineAndEndsOnItsTimedFlag)
{
    for (const FadeCase c : {FadeCase{44100.0, 662}, FadeCase{48000.0, 720}}) {
        // A process of its own per rate: the collector keeps each path's parameter values.
        const std::string path = "plugin.g" + std::to_string(int32_t(c.rate));
        ProcessSlot slot;
        auto* t = create("gain", slot, path.c_str());
        ASSERT_NE(t, nullptr);
        TerminalGraph graph(*t, m_ctx, {{0, 0}}, c.rate);
        graph.run(256);
        setParam((path + ".gain").c_str(), 2.0, t->processTime());
        graph.run(256);
        EXPECT_EQ(t->crossFadingCount(), 1);
        EXPECT_EQ(t->runListCount(), 2);
        // Runs well past the fade so that its end is seen too. At 44100 it ends at sample 256 +
        // 662 = 918, inside the block from 768 to 1023, so the switch to the plain gain has to
        // happen in mid-block.
        while (graph.fed() < 256 + 2 * c.samples)
            graph.run(256);
        expectFade(graph.sink().received[0], 256, c.samples, 1.0, 2.0, graph.fed());
        EXPECT_EQ(t->crossFadingCount(), 0);
        EXPECT_EQ(t->runListCount(), 1);
        EXPECT_EQ(t->poolCount(), 1);
        EXPECT_EQ(gainModule(*t).scaleFactor(), 2.0);
    }
}

// The first fade covers samples 100 to 761. The changes to 4 at sample 400 and to 3 at sample 500
// both arrive during it, so the second fade runs from 2 to 3 over samples 762 to 1423 and the gain
// 4 is never heard.
TEST_F(GainModule, AChangeDuringACrossfadeStartsTheNextOneWhenItEnds)
{
    ProcessSlot slot;
    auto* t = create("gain", slot, "plugin.g");
    ASSERT_NE(t, nullptr);
    TerminalGraph graph(*t, m_ctx, {{0, 0}});
    graph.run(100);
    setParam("plugin.g.gain", 2.0, t->processTime());
    graph.run(300);
    setParam("plugin.g.gain", 4.0, t->processTime());
    graph.run(100);
    setParam("plugin.g.gain", 3.0, t->processTime());
    while (graph.fed() < 100 + 3 * 662)
        graph.run(100);
    const Samples& out = graph.sink().received[0];
    expectFade(out, 100, 662, 1.0, 2.0, 100 + 662);
    // The second fade goes to the latest value, from where the first ended.
    expectFade(out, 100 + 662, 662, 2.0, 3.0, graph.fed());
    EXPECT_EQ(t->crossFadingCount(), 0);
    EXPECT_EQ(t->runListCount(), 1);
}

TEST_F(GainModule, ResetEndsACrossfadeAtOnce)
{
    ProcessSlot slot;
    auto* t = create("gain", slot, "plugin.g");
    ASSERT_NE(t, nullptr);
    TerminalGraph graph(*t, m_ctx, {{0, 0}, {1, 0}});
    graph.run(64);
    // Counted after a first block, so that what the steady graph holds is already included.
    const int32_t slotsBefore = slotsInUse(m_ctx);
    setParam("plugin.g.gain", 2.0, t->processTime());
    graph.run(64);
    ASSERT_EQ(t->crossFadingCount(), 2);
    // Only 64 of the 662 fade samples have run here, so the fade is cut short and does not end by
    // itself.
    t->reset();
    EXPECT_EQ(t->crossFadingCount(), 0);
    EXPECT_EQ(t->runListCount(), 2);
    EXPECT_EQ(t->poolCount(), 2);
    // The fade states are given back; what follows is the new gain.
    EXPECT_EQ(slotsInUse(m_ctx), slotsBefore);
    // Skips the 128 samples already recorded, 64 of which belong to the unfinished fade.
    const size_t seen = graph.sink().received[0].size();
    graph.run(64);
    for (size_t i = seen; i < graph.sink().received[0].size(); ++i)
        ASSERT_EQ(graph.sink().received[0][i], 2.0 * TerminalGraph::ramp(0, int32_t(i)));
}

TEST_F(GainModule, WithoutSmoothUpdateAChangeAppliesAtOnceAndSmoothParametersStillFade)
{
    ProcessSlot hard;
    auto* t = create("gain-hard", hard, "plugin.g");
    ASSERT_NE(t, nullptr);
    TerminalGraph graph(*t, m_ctx, {{0, 0}});
    graph.run(50);
    setParam("plugin.g.gain", 2.0, t->processTime());
    graph.run(50);
    EXPECT_EQ(t->crossFadingCount(), 0);
    for (int32_t i = 50; i < 100; ++i)
        ASSERT_EQ(graph.sink().received[0][i], 2.0 * TerminalGraph::ramp(0, i));

    ProcessSlot smoothMute;
    auto* m = create("gain-smooth-mute", smoothMute, "plugin.m");
    ASSERT_NE(m, nullptr);
    TerminalGraph muteGraph(*m, m_ctx, {{0, 0}});
    muteGraph.run(50);
    setParam("plugin.m.gain", 2.0, m->processTime());
    muteGraph.run(50);
    EXPECT_EQ(m->crossFadingCount(), 0);
    // In this definition a mute change fades although the gain change before it did not, so
    // smoothing is chosen per parameter.
    setParam("plugin.m.mute", 1.0, m->processTime());
    muteGraph.run(50);
    EXPECT_EQ(m->crossFadingCount(), 1);
}

} // namespace
