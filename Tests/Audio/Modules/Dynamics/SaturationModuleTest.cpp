/*
 * Runs the saturation module in a graph, with and without its side input, and looks into the
 * coefficient block that its kernels work on. Output samples show the pass-through and the two
 * fixed points of the curve, while satModule() leads to the block's handle for checks on settings,
 * rate and running state. Parameter changes are set at the terminal's current time and seen after
 * the next run.
 */
#include "Audio/Kernels/CTRVEKSaturationState.h"
#include "Audio/Modules/CModGlowvane.h"

#include "Audio/Modules/Dynamics/DynamicsTestSupport.h"

#include <cmath>

using namespace zul;
using namespace zul::test;

namespace {

using SaturationModule = DynamicsTest;

double signal(int32_t port, int32_t, int32_t i)
{
    // Counting from i + 1 makes the first sample differ from zero on both ports, and port 1 runs
    // at twice the frequency.
    return (port == 0 ? 0.8 : 0.5) * std::sin(0.01 * (i + 1) * (port + 1));
}

const CModGlowvaneModule& satModule(const CAudioProcessTerminalBase& t)
{
    return static_cast<const CModGlowvaneModule&>(*t.slots()[0]->module);
}

} // namespace

TEST_F(SaturationModule, WithoutASideInputThePortZeroSignalPassesUnchanged)
{
    auto* t = create<CModGlowvane>("glowvane", "plugin.sat");
    ASSERT_NE(t, nullptr);
    DynamicsGraph graph(*t, m_ctx, 1, signal, 0);
    graph.run(64);
    EXPECT_FALSE(satModule(*t).hasSideInput());
    for (int32_t i = 0; i < 64; ++i)
        ASSERT_EQ(graph.sink().received[0][size_t(i)], signal(0, 0, i));
}

TEST_F(SaturationModule, AtRestZeroAndAtTheAutoGainPointOne)
{
    auto* t = create<CModGlowvane>("glowvane", "plugin.sat");
    ASSERT_NE(t, nullptr);
    // With this gain at 0 the feed cannot move the blend, so each output depends on its own input
    // sample only and the step at sample 32 shows at once.
    setParam("plugin.sat.gain-V", 0.0, 0.0);
    DynamicsGraph graph(
        *t, m_ctx, 1, [](int32_t port, int32_t, int32_t i) { return port == 0 && i >= 32 ? 1.009 : 0.0; }, 1);
    graph.run(64);
    const Samples& out = graph.sink().received[0];
    for (int32_t i = 0; i < 32; ++i)
        EXPECT_NEAR(out[size_t(i)], 0.0, 1e-15) << i;
    for (int32_t i = 32; i < 64; ++i)
        EXPECT_NEAR(out[size_t(i)], 1.0, 1e-12) << i;
}

TEST_F(SaturationModule, TheDefinitionsSettingsReachTheBlockAndTypeOneFeedsForward)
{
    auto* t = create<CModGlowvane>("glowvane", "plugin.sat");
    ASSERT_NE(t, nullptr);
    DynamicsGraph graph(*t, m_ctx, 1, signal, 1, 48000.0);
    graph.run(64);
    // Points into the context's slot, not at a copy; the checks on it are done before the type
    // changes.
    const auto& block = *static_cast<const CTRVEKSaturationState*>(m_ctx.slotData(satModule(*t).blockHandle()));
    EXPECT_NEAR(block.slopeSetting1, 1 / 1.3, 1e-12);
    EXPECT_EQ(block.bias, -1.8);
    EXPECT_NEAR(block.smoothingFactor, 0.0065236, 5e-8);
    EXPECT_FALSE(satModule(*t).feedsForward());
    setParam("plugin.sat.type", 1.0, t->processTime());
    graph.run(64);
    EXPECT_TRUE(satModule(*t).feedsForward());
}

TEST_F(SaturationModule, ResetRestartsTheFeedPathWithTheSameCoefficients)
{
    auto* t = create<CModGlowvane>("glowvane", "plugin.sat");
    ASSERT_NE(t, nullptr);
    DynamicsGraph graph(*t, m_ctx, 1, signal, 1);
    graph.run(200);
    const auto& block = *static_cast<const CTRVEKSaturationState*>(m_ctx.slotData(satModule(*t).blockHandle()));
    // Makes sure there is a running value to clear, or the check after the reset would prove
    // nothing.
    EXPECT_NE(block.running, 0.0);
    const double coefficient = block.smoothingFactor;
    t->reset();
    // Read through the reference taken before the reset, so the clearing has to happen in the same
    // block.
    EXPECT_EQ(block.running, 0.0);
    EXPECT_EQ(block.smoothingFactor, coefficient);
}
