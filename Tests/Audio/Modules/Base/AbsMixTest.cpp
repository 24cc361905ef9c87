/*
 * Tests the absolute value and mix modules, first alone and then wired together inside a
 * composite. Each test creates a process, sets any parameters, feeds it known signals and compares
 * what the sink received with values recomputed in the test. The mix cases cover the blend, the
 * gain derived from three parameters, and the pass-through when a side input is absent.
 */
#include "Audio/Modules/CModAbs.h"
#include "Audio/Modules/CModSignalMix.h"
#include "ModuleTestSupport.h"

#include <cmath>

using namespace zul;
using namespace zul::test;

namespace {

using AbsMix = ModulesTest;

TEST_F(AbsMix, AbsoluteValueClearsTheSignBit)
{
    ProcessSlot slot;
    auto* t = create("abs", slot, "plugin.a");
    ASSERT_NE(t, nullptr);
    SinkProcess sink(m_ctx);
    expectNoError(t->connect(&sink, 0, 0));
    ChannelFeeder feeder(*t, m_ctx, {{0, 0}});
    const double in[] = {-0.0, -2.5, 3.25, 0.0, -1e-300};
    feeder.write(5, [&](int32_t, int32_t i) { return in[i]; });
    t->processBlock();
    sink.processBlock();
    const Samples& out = sink.received[0];
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out, (Samples{0.0, 2.5, 3.25, 0.0, 1e-300}));
    // -0.0 compares equal to 0.0, so the comparison above cannot tell them apart; only the sign
    // bit shows that it was cleared.
    EXPECT_FALSE(std::signbit(out[0]));
    // The sink is destroyed before the slot declared ahead of it, so the connection is undone
    // while both ends still exist.
    t->disconnect(&sink, 0, 0);
}

double signalB(int32_t c, int32_t i)
{
    return 0.25 * (i % 7) - 0.5 * c - 1.0;
}

struct MixCase {
    double gain, dbmult, dbmult2;
    double control;
    bool gainActive;
    double factor;
};

TEST_F(AbsMix, TheMixBlendsUnderTheControlTimesTheShapedGain)
{
    // The rows fit a gain in dB times dbmult plus its absolute value times dbmult2. A gain of 0.5
    // with both at 0.5 gives about -3.01 + 3.01 = 0 dB, a factor of one. The active flag follows
    // the gain itself, not the resulting factor.
    const MixCase cases[] = {
        {1.0, 0.3, -2.0, 0.3, false, 1.0},
        {2.0, 1.0, 0.0, 0.6, true, 2.0},
        {2.0, -1.0, 0.0, 0.6, true, 0.5},
        // Cuts turned into 0 dB: a factor of one, yet a gain that is not unity.
        {0.5, 0.5, 0.5, 0.6, true, 1.0},
        {2.0, 0.5, -0.5, 0.6, true, 1.0},
        {1.0, 1.0, 0.0, 0.0, false, 1.0},
        {1.0, 1.0, 0.0, 1.0, false, 1.0},
    };
    int32_t number = 0;
    for (const MixCase& c : cases) {
        // A separate path per case keeps one row's parameters from reaching the next.
        const std::string path = "plugin.x" + std::to_string(number++);
        ProcessSlot slot;
        auto* t = create("mix", slot, path.c_str());
        ASSERT_NE(t, nullptr);
        setParam((path + ".gain").c_str(), c.gain, 0.0);
        setParam((path + ".dbmult").c_str(), c.dbmult, 0.0);
        setParam((path + ".dbmult2").c_str(), c.dbmult2, 0.0);
        TerminalGraph graph(*t, m_ctx, {{0, 0}});
        graph.addPort(1, {{0, 0}}, signalB);
        const double control = c.control;
        graph.addPort(2, {{0, 0}}, [control](int32_t, int32_t) { return control; });
        graph.run(32);
        const auto& module = static_cast<const CModSignalMixModule&>(*t->slots()[0]->module);
        EXPECT_EQ(module.isMixGainActive(), c.gainActive) << c.gain;
        EXPECT_NEAR(module.mixGainFactor(), c.factor, 1e-12) << c.gain << " " << c.dbmult << " " << c.dbmult2;
        const Samples& out = graph.sink().received[0];
        ASSERT_EQ(out.size(), 32u);
        for (int32_t i = 0; i < 32; ++i) {
            const double a = TerminalGraph::ramp(0, i), b = signalB(0, i);
            const double blend = b + (a - b) * c.control;
            // Exact equality needs the module's own factor, since that is only checked to within
            // 1e-12 of the table's value.
            ASSERT_EQ(out[i], c.gainActive ? blend * module.mixGainFactor() : blend) << i;
        }
        if (c.control == 0.0) {
            // A control of zero must give the second input alone, here 0.25 * 5 - 1 = 0.25.
            EXPECT_EQ(out[5], signalB(0, 5));
        }
    }
}

TEST_F(AbsMix, WithoutBothSideInputsTheMixPassesPortZero)
{
    for (int32_t sides = 0; sides < 2; ++sides) {
        const std::string path = "plugin.s" + std::to_string(sides);
        ProcessSlot slot;
        auto* t = create("mix", slot, path.c_str());
        ASSERT_NE(t, nullptr);
        // With a gain other than one, a mix that still applied it would show up in the samples.
        setParam((path + ".gain").c_str(), 2.0, 0.0);
        TerminalGraph graph(*t, m_ctx, {{0, 0}});
        if (sides == 1)
            graph.addPort(1, {{0, 0}}, signalB);
        graph.run(16);
        // Equal handles show that the input slot itself is passed on, not a copy of it.
        EXPECT_EQ(graph.sink().handles[0][0], graph.feeder().lastHandle(0)) << sides;
        for (int32_t i = 0; i < 16; ++i)
            ASSERT_EQ(graph.sink().received[0][i], TerminalGraph::ramp(0, i));
    }
}

} // namespace

namespace {

// The modules wired by a composite's description: y = -(x + (3x - x) |x|).
TEST_F(AbsMix, ModulesRunInADescribedGraph)
{
    ProcessSlot slot;
    auto* band = create<CAudioProcessBase>("band", slot, "plugin.band");
    ASSERT_NE(band, nullptr);
    TerminalGraph graph(*band, m_ctx, {{0, 0}, {1, 1}});
    // Two blocks of unequal length add up to the 64 samples checked below, so the ramp has to
    // carry on across the block boundary.
    graph.run(40);
    graph.run(24);
    for (int32_t k = 0; k < 2; ++k) {
        const Samples& out = graph.sink().received[k];
        ASSERT_EQ(out.size(), 64u) << k;
        for (int32_t i = 0; i < 64; ++i) {
            const double x = TerminalGraph::ramp(k, i);
            // The mix blends from x to 3x under |x|, and the result is negated: x = 0.5 gives
            // -(0.5 + 1 * 0.5) = -1. Writing x for |x| relies on a ramp that is never negative
            // over these samples.
            ASSERT_EQ(out[i], -(x + (3.0 * x - x) * x)) << k << " " << i;
        }
    }
}

} // namespace
