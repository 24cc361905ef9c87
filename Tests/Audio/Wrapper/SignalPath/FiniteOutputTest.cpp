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

namespace {

struct HugeInputCase {
    const char* name;
    std::vector<Band> bands;
    // The dynamic bands' release, in seconds.
    double release;
    double magnitude;
    // How long the input is beyond the limit.
    int32_t damagedFrames;
    bool floats;
    // The largest difference from the fresh instance three seconds on.
    double tolerance;
};

// Sixteen dynamic bands of every dynamic type from 40 Hz up, boosts and cuts in turn.
std::vector<Band> sixteenDynamicBands()
{
    const double types[] = {1.0, 2.0, 5.0, 6.0};
    std::vector<Band> bands;
    for (int k = 0; k < 16; ++k)
        bands.push_back({types[k % 4], 40.0 * std::pow(2.0, 0.6 * k), dbToFactor(k % 2 ? -18.0 : 18.0), 1.0, 1.0});
    return bands;
}

} // namespace

// A second of samples far beyond the output limit (a square wave of that
// magnitude), then ordinary audio: three seconds later the instance sounds as
// a fresh one given silence instead does, for a narrow boost that rings for
// a long time and for dynamic bands whose detectors release slowly, with
// either sample format of the host. The rest of the block that holds the last
// damaged sample is lost, as after a NaN; in the narrowest band that loss
// alone would ring for seconds, so there the damage ends with a block and the
// band must sound exactly as the fresh one.
TEST_F(FiniteOutput, AHugeFiniteInputHoldsNoBandOrDetector)
{
    const int32_t second = 44100, blocks = 86 * 512;
    const std::vector<Band> narrowest = {{4.0, 109.0, dbToFactor(30.0), 0.01, 1.0}};
    const std::vector<Band> narrow = {{4.0, 109.0, dbToFactor(30.0), 0.1, 1.0}};
    const HugeInputCase cases[] = {
        {"Peaking Plain of 0.01 octave at 109 Hz, 1e30", narrowest, 0.1, 1e30, blocks, false, 0.0},
        {"Peaking Plain of 0.01 octave at 109 Hz, 1e20, floats", narrowest, 0.1, 1e20, blocks, true, 0.0},
        {"Peaking Plain of 0.1 octave at 109 Hz, 1e30", narrow, 0.1, 1e30, second, false, 1e-3},
        {"Peaking Inv at 30 Hz, 1e30", {{2.0, 30.0, dbToFactor(30.0), 0.2, 1.0}}, 0.1, 1e30, second, false, 1e-3},
        {"16 dynamic bands, 1 s release, 1e30", sixteenDynamicBands(), 1.0, 1e30, second, false, 1e-3},
        {"16 dynamic bands, 1 s release, 1e30, floats", sixteenDynamicBands(), 1.0, 1e30, second, true, 1e-3},
    };
    const Samples clean = noise(4 * second, 97);
    for (const HugeInputCase& c : cases) {
        SCOPED_TRACE(c.name);
        Samples damaged, calm = silence(c.damagedFrames);
        for (const double v : sine(109.0, 44100.0, c.damagedFrames))
            damaged.push_back(v < 0.0 ? -c.magnitude : c.magnitude);
        damaged.insert(damaged.end(), clean.begin(), clean.end());
        calm.insert(calm.end(), clean.begin(), clean.end());
        Samples outputs[2];
        for (int fresh = 0; fresh < 2; ++fresh) {
            wrapper.reset();
            startInstance(44100.0, false, c.floats);
            setBands(c.bands);
            set("modTavelEQ.dyn-params.release", {c.release});
            outputs[fresh] = run(fresh ? calm : damaged);
        }
        double gap = 0.0;
        for (size_t t = size_t(c.damagedFrames + 3 * second); t < damaged.size(); ++t)
            gap = std::max(gap, std::fabs(outputs[0][t] - outputs[1][t]));
        EXPECT_LE(gap, c.tolerance);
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
// limit with its sign; a NaN as silence; the limit itself as it is.
TEST_F(FiniteOutput, TheHostReceivesTheLimitForARunawayAndSilenceForANaN)
{
    startInstance();
    Samples x = halfSine(64);
    x[3] = 1e9;
    x[4] = -HUGE_VAL;
    x[5] = std::nan("");
    x[7] = CModOutput::kSampleLimit;
    x[8] = -CModOutput::kSampleLimit;
    const Samples y = run(x);
    EXPECT_EQ(y[2], x[2]);
    EXPECT_EQ(y[3], CModOutput::kSampleLimit);
    EXPECT_EQ(y[4], -CModOutput::kSampleLimit);
    EXPECT_EQ(y[5], 0.0);
    EXPECT_EQ(y[6], x[6]);
    EXPECT_EQ(y[7], x[7]);
    EXPECT_EQ(y[8], x[8]);
}

} // namespace zul::signal_path
