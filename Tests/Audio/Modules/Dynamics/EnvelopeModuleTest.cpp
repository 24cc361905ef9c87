/*
 * Runs the envelope module in a small graph and compares its output with the same kernels driven
 * directly. bandLevels() feeds both inputs, a DynamicsGraph runs the terminal block by block, and
 * its sink gathers the output across runs, so an index into received counts samples from the first
 * run. expected() builds the reference with an EnvelopeRunner, one sample per job. Other cases pin
 * the settled gain, the resting value with dyn at zero, the output without a side link and the
 * restart after a reset.
 */
#include "Audio/Modules/CModTavelEnvEQ.h"

#include "Audio/Modules/Dynamics/DynamicsTestSupport.h"
#include "Audio/Modules/Dynamics/EnvelopeRunner.h"

#include <cmath>

using namespace zul;
using namespace zul::test;

namespace {

using EnvelopeModule = DynamicsTest;

constexpr EnvelopeSettings kDefinition = {0, 0.005, 0.1, 1.0, 0.001, 0.01};

// The band's filtered level on port 0, its input level (twice as loud) on port 1.
double bandLevels(int32_t port, int32_t, int32_t i)
{
    // The ripple repeats every 13 samples and stays between 1 and about 1.46 times the base level.
    // On port 0, sample 0 gives 0.1, sample 1 about 0.127 and sample 2 about 0.104.
    return (port == 0 ? 0.1 : 0.2) * (1.0 + 0.5 * ((i * 7) % 13) / 13.0);
}

const CModTavelEnvEQModule& envModule(const CAudioProcessTerminalBase& t)
{
    return static_cast<const CModTavelEnvEQModule&>(*t.slots()[0]->module);
}

// What the envelope kernels give for bandLevels() from the start, with settings
// changed before the given sample.
std::vector<double> expected(int32_t count, const EnvelopeSettings& first, int32_t changeAt = -1,
                             const EnvelopeSettings& then = kDefinition)
{
    EnvelopeRunner env(44100);
    env.set(first);
    std::vector<double> out;
    for (int32_t i = 0; i < count; ++i) {
        // The default of -1 matches no sample, so the first settings then hold throughout.
        if (i == changeAt)
            env.set(then);
        out.push_back(env.process({bandLevels(0, 0, i)}, {bandLevels(1, 0, i)})[0]);
    }
    return out;
}

} // namespace

TEST_F(EnvelopeModule, WithoutASideLinkTheOutputIsZeros)
{
    auto* t = create<CModTavelEnvEQ>("env", "plugin.env");
    ASSERT_NE(t, nullptr);
    DynamicsGraph graph(*t, m_ctx, 1, bandLevels, 0);
    graph.run(64);
    EXPECT_FALSE(envModule(*t).hasSideLink());
    EXPECT_EQ(graph.sink().received[0], Samples(64, 0.0));
}

TEST_F(EnvelopeModule, FollowsTheKernelsWithTheDefinitionsSettings)
{
    auto* t = create<CModTavelEnvEQ>("env", "plugin.env");
    ASSERT_NE(t, nullptr);
    DynamicsGraph graph(*t, m_ctx, 1, bandLevels, 1);
    for (int32_t b = 0; b < 8; ++b)
        graph.run(100);
    EXPECT_TRUE(envModule(*t).hasSideLink());
    // The module ran eight blocks of 100 and the reference 800 jobs of one sample, so exact
    // equality also means that the running values carry over block borders.
    const std::vector<double> want = expected(800, kDefinition);
    const Samples& out = graph.sink().received[0];
    ASSERT_EQ(out.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        ASSERT_EQ(out[i], want[i]) << i;
}

TEST_F(EnvelopeModule, ASettingsChangeCarriesTheEnvelopeOnWithoutAJump)
{
    auto* t = create<CModTavelEnvEQ>("env", "plugin.env");
    ASSERT_NE(t, nullptr);
    DynamicsGraph graph(*t, m_ctx, 1, bandLevels, 1);
    graph.run(300);
    const int32_t record = envModule(*t).recordHandle();
    setParam("plugin.env.attack", 0.05, t->processTime());
    graph.run(300);
    EXPECT_NE(envModule(*t).recordHandle(), record);
    EnvelopeSettings slower = kDefinition;
    slower.attack = 0.05;
    // The parameter was set after 300 processed samples, so the reference switches records before
    // sample 300 as well.
    const std::vector<double> want = expected(600, kDefinition, 300, slower);
    const Samples& out = graph.sink().received[0];
    for (size_t i = 0; i < want.size(); ++i)
        ASSERT_EQ(out[i], want[i]) << i;
    EXPECT_LT(std::fabs(out[300] - out[299]), 0.01);
}

TEST_F(EnvelopeModule, SettlesAtTheGainOfTheLevelDifferenceAndDynZeroRestsExactly)
{
    const struct {
        double invert, dyn, want, tolerance;
    } cases[] = {{0, 1, 0.3395, 2e-3}, {1, 1, 0.6605, 2e-3}, {0, 0, 1.0, 0.0}, {1, 0, 0.0, 0.0}};
    int32_t n = 0;
    for (const auto& c : cases) {
        // A path of its own keeps each case's parameter values apart from those of the case
        // before.
        const std::string path = "plugin.env" + std::to_string(n++);
        auto* t = create<CModTavelEnvEQ>("env", path.c_str());
        ASSERT_NE(t, nullptr);
        setParam((path + ".invert").c_str(), c.invert, 0.0);
        setParam((path + ".dyn").c_str(), c.dyn, 0.0);
        DynamicsGraph graph(
            *t, m_ctx, 1, [](int32_t port, int32_t, int32_t) { return port == 0 ? 0.1 : 0.2; }, 1);
        // 51200 samples give the envelope time to settle before the last one is compared.
        for (int32_t b = 0; b < 100; ++b)
            graph.run(512);
        const Samples& out = graph.sink().received[0];
        EXPECT_NEAR(out.back(), c.want, c.tolerance) << c.invert << " " << c.dyn;
        // With dyn at 0 the very first sample must already rest on the exact value, 1 or,
        // inverted, 0.
        if (c.dyn == 0) {
            for (double y : out)
                ASSERT_EQ(y, c.want);
        }
    }
}

TEST_F(EnvelopeModule, ResetStartsFromNoReduction)
{
    auto* t = create<CModTavelEnvEQ>("env", "plugin.env");
    ASSERT_NE(t, nullptr);
    DynamicsGraph graph(*t, m_ctx, 1, bandLevels, 1);
    for (int32_t b = 0; b < 20; ++b)
        graph.run(512);
    EXPECT_LT(graph.sink().received[0].back(), 0.5);
    t->reset();
    // The sink keeps what it received before the reset, so its size now is the index of the first
    // sample after it.
    const size_t at = graph.sink().received[0].size();
    graph.run(16);
    EXPECT_GT(graph.sink().received[0][at], 0.99);
}
