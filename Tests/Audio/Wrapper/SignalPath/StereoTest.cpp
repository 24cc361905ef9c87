// Two channels that carry different signals, as a stereo source gives them:
// each channel is filtered on its own, and a dynamic band takes its level
// from both channels of the group at once (the levelers link them fully).

#include "SignalPathTest.h"

#include <cmath>

namespace zul::signal_path {

namespace {

class StereoSignals : public SignalPathTest {
protected:
    // A new instance with these bands, run for a while on silence so that it
    // has taken them.
    void freshInstance(const std::vector<Band>& bands)
    {
        wrapper.reset();
        startInstance();
        setBands(bands);
        run(silence(4096));
    }

    static Samples scaled(const Samples& x, double factor)
    {
        Samples y(x);
        for (double& v : y)
            v *= factor;
        return y;
    }
};

// A tone and a level that steps every 2048 samples, so that envelopes move.
Samples steppedTone(double f, double rate, int32_t frames)
{
    Samples x = sine(f, rate, frames);
    for (size_t t = 0; t < x.size(); ++t)
        x[t] *= (t / 2048) % 2 == 0 ? 0.25 : 0.02;
    return x;
}

} // namespace

// Static bands: each output channel is what its own input alone gives, so
// nothing of one channel leaks into the other or takes the other's state.
TEST_F(StereoSignals, StaticBandsFilterEachChannelOnItsOwn)
{
    const std::vector<Band> bands = {{4.0, 1000.0, dbToFactor(9.0), 1.0, 1.0}, {8.0, 100.0, 1.0, 1.0, 1.0}};
    const Samples left = scaled(sine(300.0, 44100.0, 16384), 0.3);
    const Samples right = scaled(noise(16384, 5), 0.5);
    freshInstance(bands);
    const auto [stereoLeft, stereoRight] = runStereo(left, right);
    freshInstance(bands);
    const Samples leftAlone = run(left);
    freshInstance(bands);
    const Samples rightAlone = run(right);
    EXPECT_EQ(stereoLeft, leftAlone);
    EXPECT_EQ(stereoRight, rightAlone);
    EXPECT_GT(largestGap(stereoLeft, stereoRight), 0.1);
}

// A dynamic band follows the louder channel on both: a channel that carries
// the other at half its level comes out at exactly half the other's output.
// Alone, at its own level, it would come out otherwise; so a band that took
// each channel's own level would fail here.
TEST_F(StereoSignals, ADynamicBandFollowsTheLinkedLevelOfBothChannels)
{
    const std::vector<Band> bands = {{1.0, 1000.0, dbToFactor(9.0), 1.0, 1.0}};
    const Samples loud = steppedTone(1000.0, 44100.0, 16384);
    const Samples quiet = scaled(loud, 0.5);
    for (bool loudOnLeft : {true, false}) {
        freshInstance(bands);
        const auto [outLeft, outRight] = loudOnLeft ? runStereo(loud, quiet) : runStereo(quiet, loud);
        const Samples& outLoud = loudOnLeft ? outLeft : outRight;
        const Samples& outQuiet = loudOnLeft ? outRight : outLeft;
        EXPECT_LE(largestGap(outQuiet, scaled(outLoud, 0.5)), 1e-12) << loudOnLeft;
    }
    freshInstance(bands);
    const Samples quietAlone = run(quiet);
    freshInstance(bands);
    const Samples loudAlone = run(loud);
    EXPECT_GT(largestGap(quietAlone, scaled(loudAlone, 0.5)), 1e-3);
}

} // namespace zul::signal_path
