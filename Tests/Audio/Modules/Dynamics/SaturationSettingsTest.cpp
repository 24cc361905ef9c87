/*
 * Checks how saturation settings become a coefficient block and what the kernels make of it,
 * without a module around them. configured() supplies a base that each case varies, and Saturation
 * writes it to a block, lets the init kernel complete it for the sample rate, then processes
 * samples with the kernel for its type. The running value lives in the block, so successive calls
 * continue one signal. Expected outputs come from the block's own curves, offset and scale, or
 * from points where the result is known.
 */
#include "Audio/Kernels/CTRVEKSaturationKernels.h"
#include "Audio/Modules/CModGlowvaneSettings.h"

#include "Audio/Kernels/KernelRunner.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zul;
using test::KernelRunner;

namespace {

// The values the band definitions run with.
CModGlowvaneSettings configured()
{
    CModGlowvaneSettings s;
    s.ratioA = 1 / 1.3;
    s.ratioB = 1 / 1.75;
    s.kneeA = 3.5;
    s.kneeB = 4.8;
    s.biasI = -1.8;
    s.biasV = 0.5;
    s.gainI = 1.0;
    s.gainV = 0.15;
    s.autoGainPoint = 1.009;
    s.feedFrequency = 50.0;
    s.feedInvert = 0;
    s.type = 0;
    s.makeupGain = 1.0;
    return s;
}

class Saturation {
public:
    // The order matters: the settings are written first, then copied into a slot, and the init
    // kernel works on that slot because the feed coefficient needs the rate. The type is read only
    // here and fixes which kernel process() uses.
    Saturation(const CModGlowvaneSettings& s, double rate = 44100) : m_fastPart(s.feedsForward())
    {
        CTRVEKSaturationState block;
        s.writeBlock(block);
        m_block = m_r.record(block);
        m_r.run(CTRVEKSaturationKernels::glowvanei, 0, rate, {m_block});
    }
    // Both inputs need the same length. The buffers go back after each call, but the block stays,
    // so splitting a signal over calls keeps its feed state.
    std::vector<double> process(const std::vector<double>& x, const std::vector<double>& side)
    {
        const int32_t hx = m_r.buffer(x), hs = m_r.buffer(side), out = m_r.buffer(x.size());
        m_r.run(m_fastPart ? CTRVEKSaturationKernels::glowvane2 : CTRVEKSaturationKernels::glowvane, int32_t(x.size()),
                0, {out, m_block, hx, hs});
        std::vector<double> y = m_r.read(out, x.size());
        for (int32_t h : {hx, hs, out})
            m_r.ctx.releaseSlot(h);
        return y;
    }
    // Advances the feed state by one sample, so the order of calls counts.
    double process1(double x, double side) { return process({x}, {side})[0]; }
    const CTRVEKSaturationState& block() { return m_r.at<CTRVEKSaturationState>(m_block); }

private:
    KernelRunner m_r;
    bool m_fastPart;
    int32_t m_block;
};

} // namespace

TEST(SaturationSettings, AtRestTheOutputIsZero)
{
    for (double type : {0.0, 1.0}) {
        CModGlowvaneSettings s = configured();
        s.type = type;
        Saturation sat(s);
        for (double y : sat.process(std::vector<double>(64, 0.0), std::vector<double>(64, 0.0)))
            EXPECT_NEAR(y, 0.0, 1e-15) << type;
    }
}

TEST(SaturationSettings, WithoutFeedTheAutoGainPointComesOutAtOne)
{
    CModGlowvaneSettings s = configured();
    s.gainV = 0;
    Saturation sat(s);
    // The side inputs are arbitrary here and in the next call: with gainV at 0 neither they nor
    // the running value left by the first call reach the output.
    EXPECT_NEAR(sat.process1(1.009, 0.7), 1.0, 1e-12);
    EXPECT_NEAR(sat.process1(0.0, -0.3), 0.0, 1e-15);
}

TEST(SaturationSettings, TheFirstSampleFeedsTheSideInputThroughTheCoefficient)
{
    Saturation sat(configured());
    // A copy, so the expected value rests on the state before the sample.
    const CTRVEKSaturationState b = sat.block();
    // The working point is the bias plus the input, here -1.8 + 0.6 = -1.2, and both curves are
    // read there.
    const double x = 0.6, side = 0.4, u = -1.8 + x;
    const double a = b.curve1.at(u), c = b.curve2.at(u);
    // The blend starts at 0.5 and the feed adds 0.15 * 0.0070984 * 0.4, about 0.0004, so the
    // output lies almost midway between the curves.
    const double y = a - b.outputOffset + (c - a) * (0.5 + 0.15 * b.smoothingFactor * side);
    EXPECT_NEAR(sat.process1(x, side), b.outputScale * y, 1e-14);
    // The state holds the output before scaling; comparing it with the scaled output would fail.
    EXPECT_NEAR(sat.block().running, y, 1e-14);
}

TEST(SaturationSettings, FeedCoefficientAtTheTwoRates)
{
    // The coefficient falls as the rate rises, which keeps the feed's speed in seconds nearly the
    // same.
    EXPECT_NEAR(Saturation(configured(), 44100).block().smoothingFactor, 0.0070984, 5e-8);
    EXPECT_NEAR(Saturation(configured(), 48000).block().smoothingFactor, 0.0065236, 5e-8);
    // In type 0 inversion shows as the sign of the coefficient, its size unchanged.
    CModGlowvaneSettings inverted = configured();
    inverted.feedInvert = 1;
    EXPECT_NEAR(Saturation(inverted, 44100).block().smoothingFactor, -0.0070984, 5e-8);
}

TEST(SaturationSettings, CurveEdgeSettings)
{
    CModGlowvaneSettings s = configured();
    s.ratioA = 0.999; // "1:1"
    s.kneeB = 0;
    Saturation sat(s);
    const CTRVEKSaturationCurve& a = sat.block().curve1;
    // Here e is the ratio minus one, 0.999 - 1.
    EXPECT_NEAR(a.e, -0.001, 1e-12);
    for (double u = -3; u <= 3; u += 0.25)
        EXPECT_NEAR(a.at(u), u, 0.01) << u; // the arc stays close to the line of slope 1
    const CTRVEKSaturationCurve& b = sat.block().curve2;
    // Without a knee the second curve bends sharply at 0: below it the input passes unchanged,
    // above it is divided by 1.75, so 0.5 gives about 0.286.
    EXPECT_EQ(b.kneeStart, 0.0);
    EXPECT_EQ(b.at(-0.5), -0.5);
    EXPECT_NEAR(b.at(0.5), 0.5 / 1.75, 1e-15);
}

// With no drive and no mix depth the auto-gain point comes out where silence
// does; the output stays unscaled instead of becoming infinite (or NaN at rest).
TEST(SaturationSettings, NoGainsLeaveTheOutputUnscaled)
{
    CModGlowvaneSettings s = configured();
    s.gainI = 0;
    s.gainV = 0;
    Saturation sat(s);
    EXPECT_EQ(sat.block().outputScale, 1.0);
    for (double y : sat.process({0.0, 0.5, -2.0}, {0.0, 1.0, 3.0}))
        EXPECT_NEAR(y, 0.0, 1e-15); // no drive: the input never moves the working point
    // An auto-gain point of 0 is silence itself, so again there is no distance to scale to one.
    CModGlowvaneSettings atZero = configured();
    atZero.autoGainPoint = 0;
    EXPECT_EQ(Saturation(atZero).block().outputScale, 1.0);
}

// Type 1 with the inverted feed runs the stable smoother and moves the blend
// the other way: exactly the non-inverted type 1 with the mix gain negated,
// and bounded however long it runs.
TEST(SaturationSettings, TypeOneInvertedFeedStaysBounded)
{
    CModGlowvaneSettings inverted = configured();
    inverted.type = 1;
    inverted.feedInvert = 1;
    CModGlowvaneSettings mirrored = inverted;
    mirrored.feedInvert = 0;
    mirrored.gainV = -mirrored.gainV;
    Saturation a(inverted), b(mirrored);
    // Unlike type 0, the inverted feed keeps a positive coefficient here.
    EXPECT_GT(a.block().smoothingFactor, 0.0);
    const std::vector<double> x = test::noise(4096, 3, -1, 1), side = test::noise(4096, 4, -1, 1);
    for (int block = 0; block < 100; ++block) { // over 9 seconds
        const std::vector<double> ya = a.process(x, side);
        // Exact equality works because both instances do the same arithmetic on the same input.
        // The blocks continue from one another, so a growing state would show in a later one.
        ASSERT_EQ(ya, b.process(x, side));
        for (double y : ya)
            ASSERT_LT(std::fabs(y), 10.0);
    }
}
