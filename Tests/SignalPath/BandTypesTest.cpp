#include "Audio/CAudioEnv.h"
#include "SignalPathTest.h"

#include <cmath>

namespace zul::signal_path {

namespace {

// Steady-state gain in dB of the instance at f Hz: a sine through it, its
// first half dropped.
class BandTypes : public SignalPathTest {
protected:
    double gainDb(double f)
    {
        const int32_t frames = int32_t(sampleRate);
        const Samples x = sine(f, sampleRate, frames);
        const Samples y = run(x);
        return 20.0 * std::log10(rms(y, size_t(frames / 2)) / rms(x, size_t(frames / 2)));
    }
    // Lets the first blocks take the settings.
    void settle() { run(silence(4096)); }
};

} // namespace

// The default equalizer (five bands, all off) and every type without a
// filter of its own give back the input unchanged, with no latency.
TEST_F(BandTypes, OffAndTypesOutsideTheArrayPassTheInputUnchanged)
{
    startInstance();
    const Samples x = noise(3000, 1);
    EXPECT_EQ(run(x), x);
    EXPECT_EQ(wrapper->env->latency, 0);
    for (double type : {0.0, 17.0, 18.0, 19.0, 20.0}) {
        SCOPED_TRACE(type);
        setBands({{type, 1000.0, dbToFactor(12.0), 1.0, 1.0}, {0.0, 300.0, dbToFactor(6.0), 1.0, 1.0}});
        settle();
        EXPECT_EQ(run(x), x);
    }
}

// The noise of the anti-denormal generator is all that the default
// equalizer adds while it is on.
TEST_F(BandTypes, TheAntiDenormalNoiseIsAllThatIsAdded)
{
    startInstance(44100.0, true);
    const Samples x = noise(3000, 2);
    const Samples y = run(x);
    double largest = 0.0;
    for (size_t t = 0; t < x.size(); ++t)
        largest = std::max(largest, std::fabs(y[t] - x[t]));
    EXPECT_GT(largest, 0.0);
    EXPECT_LE(largest, 1.1e-11);
}

// Bands in series multiply: n peaking bands of 0.5 dB at 1 kHz give n / 2 dB
// there, from one band up to the most the equalizer has.
TEST_F(BandTypes, BandsRunInSeries)
{
    startInstance();
    for (int32_t count : {1, 2, 5, 16, 32}) {
        SCOPED_TRACE(count);
        setBands(std::vector<Band>(size_t(count), Band{4.0, 1000.0, dbToFactor(0.5), 1.0, 1.0}));
        settle();
        EXPECT_NEAR(gainDb(1000.0), 0.5 * count, 0.01);
    }
}

} // namespace zul::signal_path
