// Whatever the settings and whatever the input, the host receives numbers,
// and one damaged sample leaves no band silenced for good.
#include "Audio/Processes/CModOutput.h"
#include "SignalPathTest.h"

#include <cmath>

namespace zul::signal_path {

namespace {

constexpr int32_t kTypeCount = 17;

class FiniteOutput : public SignalPathTest {
protected:
    static Samples halfSine(int32_t frames) { return scaled(sine(1000.0, 44100.0, frames), 0.5); }
    static Samples scaled(Samples x, double factor)
    {
        for (double& v : x)
            v *= factor;
        return x;
    }
    // The index of the first sample that is not a number within the output limit, or -1.
    static int32_t firstUnbounded(const Samples& y)
    {
        for (size_t t = 0; t < y.size(); ++t)
            if (!(std::fabs(y[t]) <= CModOutput::kSampleLimit))
                return int32_t(t);
        return -1;
    }
    // Every band of one type, at the ends of the ranges: stacked at full
    // gain where they overlap, the narrowest and widest at the lowest and
    // highest frequencies, all with the most dynamics.
    static std::vector<Band> extremes(double type)
    {
        const double full = dbToFactor(30.0);
        return {{type, 1000.0, full, 1.0, 2.5}, {type, 1000.0, full, 1.0, 2.5},   {type, 1000.0, full, 1.0, 2.5},
                {type, 20.0, full, 7.0, 2.5},   {type, 20000.0, full, 0.01, 2.5}, {type, 1000.0, 1.0 / full, 7.0, 2.5},
                {type, 1000.0, full, 0.01, 2.5}};
    }
    static std::vector<Band> ordinary(double type) { return {{type, 1000.0, dbToFactor(6.0), 1.0, 1.0}}; }
};

} // namespace

// Each type at its extremes on a loud sine, then one NaN sample, then the
// same sine: every output sample is a number within the limit. Back at
// ordinary settings the bands soon sound as a fresh instance's do, so no
// state of theirs kept the NaN.
TEST_F(FiniteOutput, EveryTypeAtItsExtremesStaysFiniteAndRecoversFromANaN)
{
    const int32_t frames = 11025;
    Samples damaged = halfSine(2 * frames);
    damaged[size_t(frames)] = std::nan("");
    // A second: the detectors let go of levels 90 dB above the ordinary ones in that time.
    const Samples normal = halfSine(4 * frames);
    for (int32_t type = 0; type < kTypeCount; ++type) {
        SCOPED_TRACE(type);
        wrapper.reset();
        startInstance();
        setBands(extremes(type));
        EXPECT_EQ(firstUnbounded(run(damaged)), -1);
        setBands(ordinary(type));
        const Samples recovered = run(normal);
        EXPECT_EQ(firstUnbounded(recovered), -1);

        wrapper.reset();
        startInstance();
        setBands(ordinary(type));
        const Samples fresh = run(normal);
        double gap = 0.0;
        for (size_t t = size_t(3 * frames); t < fresh.size(); ++t)
            gap = std::max(gap, std::fabs(recovered[t] - fresh[t]));
        EXPECT_LT(gap, 1e-6);
    }
}

// A peak at +30 dB makes a 0.5 sine some 30 times louder, and a harmonics band
// at +30 dB behind it saturates what is some 500 times louder still: its
// feedback holds that at the level of its input instead of running away.
TEST_F(FiniteOutput, AHarmonicsBandBehindStackedPeaksDoesNotRunAway)
{
    for (const double rate : {44100.0, 48000.0}) {
        SCOPED_TRACE(rate);
        wrapper.reset();
        startInstance(rate);
        const double boost = dbToFactor(30.0);
        setBands({{15.0, 1000.0, boost, 1.0, 1.0}, {3.0, 1000.0, boost, 1.0, 1.0}});
        const Samples x = scaled(sine(1000.0, rate, int32_t(rate)), 0.5);
        const Samples y = run(x);
        double largest = 0.0;
        for (double v : y)
            largest = std::max(largest, std::fabs(v));
        EXPECT_LT(largest, 1e5);
    }
}

// A runaway beyond the limit, and an infinite input, reach the host as the
// limit with its sign; a NaN as silence.
TEST_F(FiniteOutput, TheHostReceivesTheLimitForARunawayAndSilenceForANaN)
{
    startInstance();
    Samples x = halfSine(64);
    x[3] = 1e9;
    x[4] = -HUGE_VAL;
    x[5] = std::nan("");
    const Samples y = run(x);
    EXPECT_EQ(y[2], x[2]);
    EXPECT_EQ(y[3], CModOutput::kSampleLimit);
    EXPECT_EQ(y[4], -CModOutput::kSampleLimit);
    EXPECT_EQ(y[5], 0.0);
    EXPECT_EQ(y[6], x[6]);
}

} // namespace zul::signal_path
