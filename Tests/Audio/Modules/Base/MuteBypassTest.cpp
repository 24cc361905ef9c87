/*
 * Checks how the mute and bypass modules choose the output of each channel: the processed input on
 * port 0, the dry signal on port 1, or noise. Where a signal is passed on, the tests compare
 * buffer handles, so a copy with equal samples would fail. Expected noise follows from the shared
 * seed counter, which is set before a graph's first block. The last test follows a bypass change
 * sample by sample through its crossfade.
 */
#include "Audio/Kernels/KernelRunner.h"
#include "Audio/Modules/CModBypass.h"
#include "Audio/Modules/CModMute.h"
#include "Audio/Params/CAudioEnv.h"
#include "ModuleTestSupport.h"

#include <cmath>

using namespace zul;
using namespace zul::test;

namespace {

using MuteBypass = ModulesTest;

// The dry signal on port 1: negative, so it never looks like the processed one.
double dry(int32_t c, int32_t i)
{
    // Sample 0 of channel 0 is -1001 where the processed input has 1001.
    return -TerminalGraph::ramp(c, i);
}

// The comparisons are exact, so both the order of the signs and the literal 1e-11 matter.
const Samples kSeedZeroSigns{-1e-11, 1e-11, 1e-11, -1e-11, -1e-11, 1e-11, -1e-11, 1e-11};

TEST_F(MuteBypass, MuteOutputsNoiseFromItsSeedAndOtherwisePassesItsInput)
{
    const double mutes[] = {1.0, 0.5};
    int32_t number = 0;
    for (double mute : mutes) {
        const std::string path = "plugin.m" + std::to_string(number++);
        ProcessSlot slot;
        auto* t = create("mute", slot, path.c_str());
        ASSERT_NE(t, nullptr);
        setParam((path + ".mute").c_str(), mute, 0.0);
        // Both mute values have to start from seed 0 to match the same list of signs.
        CAudioEnv::setNextNoiseSeed(0);
        TerminalGraph graph(*t, m_ctx, {{0, 0}});
        graph.run(8);
        EXPECT_EQ(graph.sink().received[0], kSeedZeroSigns) << mute;
    }
    ProcessSlot slot;
    auto* t = create("mute", slot, "plugin.open");
    ASSERT_NE(t, nullptr);
    setParam("plugin.open.mute", 0.49, 0.0);
    TerminalGraph graph(*t, m_ctx, {{0, 0}});
    graph.run(8);
    EXPECT_EQ(graph.sink().handles[0][0], graph.feeder().lastHandle(0));
    // A mute module holds its generator from its first configuration on.
    EXPECT_TRUE(static_cast<const CModMuteModule&>(*t->slots()[0]->module).noiseState().isHeld());
}

TEST_F(MuteBypass, MuteDrawsANewSeedAtEveryReconfiguration)
{
    ProcessSlot slot;
    auto* t = create("mute", slot, "plugin.m");
    ASSERT_NE(t, nullptr);
    setParam("plugin.m.mute", 1.0, 0.0);
    CAudioEnv::setNextNoiseSeed(7);
    TerminalGraph graph(*t, m_ctx, {{0, 0}, {1, 0}});
    graph.run(4);
    // Two channels configured in one pass: seeds 7 and 8.
    const auto& module = [&](int32_t s) -> const CModMuteModule& {
        return static_cast<const CModMuteModule&>(*t->slots()[s]->module);
    };
    // The slot is looked up on each call, so after a reconfiguration this reads the state the
    // module holds then.
    auto state = [&](int32_t s) {
        return *static_cast<const uint32_t*>(m_ctx.slotData(module(s).noiseState().slot()));
    };
    auto after = [](uint32_t seed, int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            seed = seed * 30013u + 30011u;
        return seed;
    };
    EXPECT_EQ(state(0), after(7, 4));
    EXPECT_EQ(state(1), after(8, 4));
    graph.feeder().reopen({{0, 0}, {1, 0}}, 48000.0);
    graph.run(4);
    // A generator that had carried on would stand at after(7, 8); after(9, 4) shows a fresh seed
    // and just the four steps of the second block.
    EXPECT_EQ(state(0), after(9, 4));
    EXPECT_EQ(state(1), after(10, 4));
}

// One parameter setting for two channels, channel 0 in group 0 and channel 1 in group 1.
struct BypassCase {
    const char* name;
    double enable;       // group 0
    double enableGroup1; // written to group 1 only
    double solo0, solo1;
    // Per channel (groups 0, 1): 'p' processed, 'd' dry, 'n' noise.
    const char* expected;
};

// Enable is taken from group 0 for both channels, and 0.5 is still off. For solo 0.5 is already
// on, and a solo in one group turns a channel of an unsoloed group into noise. Solo goes before
// bypass: with both set, channel 0 gives noise and the soloed channel 1 gives its dry signal.
TEST_F(MuteBypass, BypassAndSoloChooseProcessedDryOrNoisePerChannel)
{
    const BypassCase cases[] = {
        {"off", 0.0, 0.0, 0.0, 0.0, "pp"},
        {"on", 1.0, 0.0, 0.0, 0.0, "dd"},
        {"half is off", 0.5, 0.0, 0.0, 0.0, "pp"},
        {"group 1 solo", 0.0, 0.0, 0.0, 1.0, "np"},
        {"half solo is on", 0.0, 0.0, 0.0, 0.5, "np"},
        {"both soloed", 0.0, 0.0, 1.0, 1.0, "pp"},
        {"bypass with group 1 solo", 1.0, 0.0, 0.0, 1.0, "nd"},
        {"enable of group 1 only", 0.0, 1.0, 0.0, 0.0, "pp"},
    };
    int32_t number = 0;
    for (const BypassCase& c : cases) {
        const std::string path = "plugin.b" + std::to_string(number++);
        ProcessSlot slot;
        auto* t = create("bypass", slot, path.c_str());
        ASSERT_NE(t, nullptr);
        setParam((path + ".enable").c_str(), c.enable, 0.0, 0);
        setParam((path + ".enable").c_str(), c.enableGroup1, 0.0, 1);
        setParam((path + ".group-solo").c_str(), c.solo0, 0.0, 0);
        setParam((path + ".group-solo").c_str(), c.solo1, 0.0, 1);
        TerminalGraph graph(*t, m_ctx, {{0, 0}, {1, 1}});
        // The dry input announces the same channel ids and tags as port 0, so each channel has a
        // dry counterpart.
        graph.addPort(1, {{0, 0}, {1, 1}}, dry);
        graph.run(16);
        for (int32_t k = 0; k < 2; ++k) {
            const Samples& out = graph.sink().received[k];
            ASSERT_EQ(out.size(), 16u) << c.name;
            if (c.expected[k] == 'n') {
                EXPECT_TRUE(isNoise(out)) << c.name << " channel " << k;
                continue;
            }
            // Either way the channel's buffer is handed on by reference.
            const int32_t source = c.expected[k] == 'd' ? graph.port(0).lastHandle(k) : graph.feeder().lastHandle(k);
            EXPECT_EQ(graph.sink().handles[k][0], source) << c.name << " channel " << k;
        }
    }
}

// With the bypass on and nothing on port 1, the channel gives noise; it does not fall back to the
// processed input.
TEST_F(MuteBypass, BypassWithoutADryInputSilencesTheChannel)
{
    ProcessSlot slot;
    auto* t = create("bypass", slot, "plugin.b");
    ASSERT_NE(t, nullptr);
    setParam("plugin.b.enable", 1.0, 0.0);
    TerminalGraph graph(*t, m_ctx, {{0, 0}});
    graph.run(16);
    EXPECT_TRUE(isNoise(graph.sink().received[0]));
}

TEST_F(MuteBypass, SwitchingTheBypassOnFadesToTheDrySignal)
{
    for (const double rate : {44100.0, 48000.0}) {
        const int32_t n = rate == 44100.0 ? 662 : 720;
        const std::string path = "plugin.b" + std::to_string(int32_t(rate));
        ProcessSlot slot;
        auto* t = create("bypass", slot, path.c_str());
        ASSERT_NE(t, nullptr);
        TerminalGraph graph(*t, m_ctx, {{0, 0}}, rate);
        graph.addPort(1, {{0, 0}}, dry, rate);
        graph.run(100);
        setParam((path + ".enable").c_str(), 1.0, t->processTime());
        // Feeds at least twice the fade length, so the plain dry signal after the fade is checked
        // as well.
        while (graph.fed() < 100 + 2 * n)
            graph.run(128);
        const Samples& out = graph.sink().received[0];
        for (int32_t i = 100; i < graph.fed(); ++i) {
            const int32_t j = i - 100;
            const double p = TerminalGraph::ramp(0, i), d = dry(0, i);
            // From here on the output must equal the dry sample exactly, with no remainder of the
            // fade.
            if (j >= n) {
                ASSERT_EQ(out[i], d) << j;
                continue;
            }
            const double w = 0.5 - 0.5 * std::cos(kPi * j / n);
            // The signals are opposite, so the sum passes through zero: at 44100, j = 331 has p =
            // 1432, d = -1432 and weight 0.5. A tolerance relative to the expected value would
            // vanish there, so it scales with the sizes of both inputs.
            ASSERT_NEAR(out[i], p + (d - p) * w, 1e-12 * (std::fabs(p) + std::fabs(d))) << j;
        }
    }
}

} // namespace
