#include "ResamplerTest.h"

#include <cmath>

namespace zul::test {
namespace {

using ResamplerChain = ResamplerTest;

const char* const kInterp = "modUpsamplerInterpolator";
const char* const kDecim = "modDownsamplerDecimator";
const char* const kSteep = "modResamplerFilterSteep";
const char* const kSoft = "modResamplerFilterSoft";

double ramp(int32_t c, int32_t i)
{
    return double(i + 1 + 1000 * c);
}

// The chain built directly at a level, in signal order.
Names directChain(bool up, int32_t level)
{
    const Names upChains[] = {
        {}, {kInterp, kSteep}, {kInterp, kSteep, kInterp, kSoft}, {kInterp, kSteep, kInterp, kSoft, kInterp, kSoft}};
    const Names downChains[] = {
        {}, {kSteep, kDecim}, {kSoft, kDecim, kSteep, kDecim}, {kSoft, kDecim, kSoft, kDecim, kSteep, kDecim}};
    return up ? upChains[level] : downChains[level];
}

// "1x" is the identity: no child, the input unchanged at its own rate and latency.
TEST_F(ResamplerChain, At1xTheInputPassesUnchanged)
{
    for (const char* name : {"up", "down", "bare"}) {
        auto* resampler = make<CModResampler>(name, "plugin.resampler");
        ASSERT_NE(resampler, nullptr) << name;
        LayoutHarness graph(*resampler, m_ctx, 2, 48000.0, 7);
        graph.run(5, ramp);
        graph.run(300, ramp);
        Samples expected;
        for (int32_t i = 0; i < 305; ++i)
            expected.push_back(ramp(1, i));
        EXPECT_EQ(resampler->chainLength(), 0) << name;
        EXPECT_EQ(graph.received(1), expected) << name;
        EXPECT_EQ(graph.sink().inputSampleRate(), 48000.0) << name;
        EXPECT_EQ(graph.sink().maxInputLatency(), 7) << name;
    }
}

TEST_F(ResamplerChain, TheDefinitionSaysWhichWayTheRateGoes)
{
    EXPECT_TRUE(make<CModResampler>("up", "plugin.up")->isUpsampler());
    EXPECT_FALSE(make<CModResampler>("down", "plugin.down")->isUpsampler());
    // Without the flag: a downsampler, and the missing attribute logged once with the shared tree.
    EXPECT_FALSE(make<CModResampler>("unflagged", "plugin.unflagged")->isUpsampler());
    EXPECT_EQ(logLinesWith("is-upsampler"), (Names{"attr not found: is-upsampler (bool) // audio.unflagged"}));
}

struct LevelCase {
    const char* resampler;
    bool up;
    double mode;
    double hostMode;
    int32_t level;
    double outputRate;
};

// Each level is one more stage on the high-rate side; "Auto" takes the host's
// mode; the steep filter always sits next to the base rate.
TEST_F(ResamplerChain, EachLevelBuildsItsChainOfStages)
{
    const LevelCase cases[] = {
        {"up", true, 2, 0, 1, 88200.0},    {"up", true, 3, 0, 2, 176400.0},   {"up", true, 4, 0, 3, 352800.0},
        {"up", true, 0, 2, 2, 176400.0},   {"up", true, 0, 0, 0, 44100.0},    {"up", true, 1, 3, 0, 44100.0},
        {"down", false, 2, 0, 1, 22050.0}, {"down", false, 3, 0, 2, 11025.0}, {"down", false, 4, 0, 3, 5512.5},
        {"down", false, 0, 3, 3, 5512.5},  {"down", false, 0, 1, 1, 22050.0},
    };
    for (const LevelCase& c : cases) {
        const std::string name = std::string(c.resampler) + " mode " + std::to_string(int(c.mode)) + " host " +
                                 std::to_string(int(c.hostMode));
        auto* resampler = make<CModResampler>(c.resampler, "plugin.resampler");
        ASSERT_NE(resampler, nullptr) << name;
        setValue("plugin.resampler.mode", c.mode, 0.0);
        setValue("plugin.resampler.host-mode", c.hostMode, 0.0);
        LayoutHarness graph(*resampler, m_ctx, 1, 44100.0);
        graph.run(64, ramp);
        EXPECT_EQ(resampler->level(), c.level) << name;
        EXPECT_EQ(chainDefs(*resampler), directChain(c.up, c.level)) << name;
        EXPECT_EQ(graph.sink().inputSampleRate(), c.outputRate) << name;
    }
}

// Children are named after the resampler's path with the running counter,
// which never goes back: a stage made again gets new numbers.
TEST_F(ResamplerChain, ChildNamesCarryTheRunningCounter)
{
    auto* up = make<CModResampler>("up", "plugin.modMain.modUpsampler");
    ASSERT_NE(up, nullptr);
    LayoutHarness graph(*up, m_ctx, 1);
    const double modes[] = {1, 3, 2, 3};
    double time = 0.0;
    for (double mode : modes) {
        setValue("plugin.modMain.modUpsampler.mode", mode, time);
        graph.run(32, ramp);
        time = up->processTime();
    }
    EXPECT_EQ(chainNames(*up),
              (Names{"plugin.modMain.modUpsampler.modInterpDecim0", "plugin.modMain.modUpsampler.modFilter1",
                     "plugin.modMain.modUpsampler.modInterpDecim4", "plugin.modMain.modUpsampler.modFilter5"}));
    EXPECT_EQ(up->childCounter(), 6);
}

struct ChangeCase {
    const char* name;
    const char* resampler;
    bool up;
    std::vector<double> modes;
    Names finalNames;
};

// Whatever way a level is reached, the chain equals the one built directly
// at it: lowering drops the stages at the highest rate and keeps the ones
// next to the base rate, which go on with their state.
TEST_F(ResamplerChain, AChangedLevelEqualsADirectBuild)
{
    const ChangeCase cases[] = {
        {"up 1x 4x 2x 4x",
         "up",
         true,
         {1, 3, 2, 3},
         {"modInterpDecim0", "modFilter1", "modInterpDecim4", "modFilter5"}},
        {"up 8x 1x 4x", "up", true, {4, 1, 3}, {"modInterpDecim6", "modFilter7", "modInterpDecim8", "modFilter9"}},
        {"down 4x 2x", "down", false, {3, 2}, {"modFilter1", "modInterpDecim0"}},
        {"down 8x 2x 4x", "down", false, {4, 2, 3}, {"modFilter7", "modInterpDecim6", "modFilter1", "modInterpDecim0"}},
        {"down 2x 8x 4x", "down", false, {2, 4, 3}, {"modFilter3", "modInterpDecim2", "modFilter1", "modInterpDecim0"}},
    };
    int32_t number = 0;
    for (const ChangeCase& c : cases) {
        // A path of its own per case: parameters of a path carry over in the collector.
        const std::string path = "plugin.r" + std::to_string(number++);
        auto* resampler = make<CModResampler>(c.resampler, path.c_str());
        ASSERT_NE(resampler, nullptr) << c.name;
        LayoutHarness graph(*resampler, m_ctx, 1, 44100.0);
        double time = 0.0;
        for (double mode : c.modes) {
            setValue(path + ".mode", mode, time);
            graph.run(16, ramp);
            time = resampler->processTime();
        }
        const int32_t level = int32_t(c.modes.back()) - 1;
        EXPECT_EQ(chainDefs(*resampler), directChain(c.up, level)) << c.name;
        Names expectedNames;
        for (const std::string& n : c.finalNames)
            expectedNames.push_back(path + "." + n);
        EXPECT_EQ(chainNames(*resampler), expectedNames) << c.name;
    }
}

// "Auto" follows the host's mode as it changes; another mode ignores it.
TEST_F(ResamplerChain, AutoFollowsTheHostMode)
{
    auto* up = make<CModResampler>("up", "plugin.up");
    ASSERT_NE(up, nullptr);
    LayoutHarness graph(*up, m_ctx, 1);
    struct Step {
        const char* param;
        double value;
        int32_t level;
    };
    const Step steps[] = {{"mode", 0, 0}, {"host-mode", 2, 2}, {"mode", 4, 3},     {"host-mode", 1, 3},
                          {"mode", 0, 1}, {"host-mode", 3, 3}, {"host-mode", 0, 0}};
    for (const Step& step : steps) {
        setValue(std::string("plugin.up.") + step.param, step.value, up->processTime());
        graph.run(8, ramp);
        EXPECT_EQ(up->level(), step.level) << step.param << " " << step.value;
    }
    setValue("plugin.up.mode", 4, up->processTime());
    graph.run(8, ramp);
    EXPECT_EQ(graph.sink().inputSampleRate(), 8 * 44100.0);
}

// An upsampler and a downsampler around a middle stage, both following the
// main process's parameters: every level comes back to the input's rate and
// latency with the stages' gain of 2 per interpolator.
TEST_F(ResamplerChain, APairBringsTheRateBack)
{
    for (double mode : {1.0, 2.0, 3.0, 4.0}) {
        auto* main = make<CAudioProcess>("main", "plugin.main");
        ASSERT_NE(main, nullptr);
        // Events take effect once the input's latency has passed: this one before the first sample.
        setValue("plugin.main.oversampling", mode, -1.0);
        LayoutHarness graph(*main, m_ctx, 2, 44100.0, 6);
        graph.run(100, ramp);
        graph.run(156, ramp);
        const double gain = std::pow(2.0, mode - 1);
        Samples expected;
        for (int32_t i = 0; i < 256; ++i)
            expected.push_back(gain * ramp(1, i));
        EXPECT_EQ(graph.received(1), expected) << mode;
        EXPECT_EQ(graph.sink().inputSampleRate(), 44100.0) << mode;
        EXPECT_EQ(graph.sink().maxInputLatency(), 6) << mode;
        auto* up = dynamic_cast<CModResampler*>(main->childProcess(CString("modUpsampler")));
        auto* down = dynamic_cast<CModResampler*>(main->childProcess(CString("modDownsampler")));
        ASSERT_NE(up, nullptr);
        ASSERT_NE(down, nullptr);
        EXPECT_EQ(up->level(), int32_t(mode) - 1);
        EXPECT_EQ(down->level(), int32_t(mode) - 1);
    }
}

// Reset and disconnection reach every child in signal order.
TEST_F(ResamplerChain, ResetAndDisconnectionGoThroughTheChainInOrder)
{
    for (const char* name : {"up", "down"}) {
        auto* resampler = make<CModResampler>(name, "plugin.r");
        ASSERT_NE(resampler, nullptr);
        setValue("plugin.r.mode", 4, 0.0);
        {
            LayoutHarness graph(*resampler, m_ctx, 1);
            graph.run(8, ramp);
        }
        ASSERT_EQ(resampler->level(), 3) << name;
        TestStageProcess::calls.clear();
        resampler->reset();
        resampler->disconnectAll();
        const bool up = std::string(name) == "up";
        const Names expected = up ? Names{"reset plugin.r.modFilter1",      "reset plugin.r.modFilter3",
                                          "reset plugin.r.modFilter5",      "disconnect plugin.r.modFilter1",
                                          "disconnect plugin.r.modFilter3", "disconnect plugin.r.modFilter5"}
                                  : Names{"reset plugin.r.modFilter5",      "reset plugin.r.modFilter3",
                                          "reset plugin.r.modFilter1",      "disconnect plugin.r.modFilter5",
                                          "disconnect plugin.r.modFilter3", "disconnect plugin.r.modFilter1"};
        EXPECT_EQ(TestStageProcess::calls, expected) << name;
    }
}

// A stage whose child cannot be made is taken back whole: the chain keeps
// the level it had, passes audio as a chain built at that level does, and
// is completed by a later change once the children can be made.
TEST_F(ResamplerChain, AStageThatCannotBeMadeLeavesThePreviousLevel)
{
    auto* up = make<CModResampler>("up", "plugin.up");
    ASSERT_NE(up, nullptr);
    LayoutHarness graph(*up, m_ctx, 1);
    setValue("plugin.up.mode", 2, 0.0);
    graph.run(10, ramp);
    ASSERT_EQ(up->level(), 1);
    TestStageProcess::failInits = true;
    m_log.clear();
    setValue("plugin.up.mode", 4, up->processTime());
    graph.run(10, ramp);
    EXPECT_EQ(up->level(), 1);
    EXPECT_EQ(chainDefs(*up), directChain(true, 1));
    EXPECT_EQ(logLinesWith("The stage cannot be made.").size(), 1u);
    // The half-made stage's interpolator went again: the output stays at twice the rate.
    EXPECT_EQ(graph.sink().inputSampleRate(), 88200.0);
    Samples expected;
    for (int32_t i = 0; i < 20; ++i) {
        expected.push_back(2.0 * ramp(0, i));
        expected.push_back(0.0);
    }
    EXPECT_EQ(graph.received(0), expected);
    TestStageProcess::failInits = false;
    setValue("plugin.up.mode", 3, up->processTime());
    graph.run(10, ramp);
    EXPECT_EQ(chainDefs(*up), directChain(true, 2));
}

class ResamplerFailingChain : public ResamplerTest {
protected:
    const char* treeName() const override { return "ResamplerFailing.xml"; }
};

// A soft filter of which no process can be made stops the upsampler at
// level 1; a rate stage that is no process definition fails the init.
TEST_F(ResamplerFailingChain, FailuresKeepTheChainWhole)
{
    auto* up = make<CModResampler>("up", "plugin.up");
    ASSERT_NE(up, nullptr);
    LayoutHarness graph(*up, m_ctx, 1);
    setValue("plugin.up.mode", 4, 0.0);
    graph.run(10, ramp);
    EXPECT_EQ(chainDefs(*up), directChain(true, 1));
    EXPECT_EQ(logLinesWith("No audio process of class").size(), 1u);

    std::string message;
    auto* down = make<CModResampler>("down", "plugin.down", 1, &message);
    EXPECT_EQ(message, "Incompatible type of object 'shared::audio.modDownsamplerDecimator' "
                       "('audio.modDownsamplerDecimator')");
    ASSERT_NE(down, nullptr);
    // What init left is a resampler without a chain: the input passes unchanged.
    setValue("plugin.down.mode", 3, 0.0);
    LayoutHarness downGraph(*down, m_ctx, 1);
    downGraph.run(10, ramp);
    EXPECT_EQ(down->chainLength(), 0);
    EXPECT_EQ(downGraph.received(0).size(), 10u);
}

} // namespace
} // namespace zul::test
