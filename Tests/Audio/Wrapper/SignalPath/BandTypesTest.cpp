#include "Audio/Params/CAudioEnv.h"
#include "Audio/Processes/CAudioProcess.h"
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

class BandParams : public BandTypes {
protected:
    // Noise whose level steps every 2048 samples, so that the envelopes move.
    static Samples steppedNoise()
    {
        Samples x = noise(32768, 11);
        for (size_t t = 0; t < x.size(); ++t)
            x[t] *= (t / 2048) % 2 == 0 ? 1.0 : 0.05;
        return x;
    }
    // A new instance with these bands and envelope attack times, the
    // output for the stepped noise.
    Samples throughBands(const std::vector<Band>& bands, const Samples& attack)
    {
        wrapper.reset();
        startInstance();
        setBands(bands);
        set("modTavelEQ.dyn-params.attack", attack);
        settle();
        return run(steppedNoise());
    }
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

// The peaking filter alone and the dynamic peaking band without dynamics
// give the same output; so do the inverted band at 0 dB and the input.
TEST_F(BandTypes, DynamicBandsAtRestMatchTheirStaticForms)
{
    startInstance();
    const Samples x = noise(20000, 3);
    auto through = [&](const Band& band) {
        setBands({band});
        settle();
        return run(x);
    };
    const Samples plain = through({4.0, 1000.0, dbToFactor(9.0), 1.0, 1.0});
    const Samples dynamic = through({1.0, 1000.0, dbToFactor(9.0), 1.0, 0.0});
    const Samples inverted = through({2.0, 1000.0, 1.0, 1.0, 1.0});
    double plainGap = 0.0, invertedGap = 0.0, filtered = 0.0;
    for (size_t t = 0; t < x.size(); ++t) {
        plainGap = std::max(plainGap, std::fabs(dynamic[t] - plain[t]));
        invertedGap = std::max(invertedGap, std::fabs(inverted[t] - x[t]));
        filtered = std::max(filtered, std::fabs(plain[t] - x[t]));
    }
    EXPECT_LE(plainGap, 1e-12);
    // The matched design at 0 dB is within rounding of the identity, and so
    // is the envelope's factor of 0.
    EXPECT_LE(invertedGap, 1e-6);
    EXPECT_GT(filtered, 0.1);
}

// Without dynamics a dynamic band is its filter alone, to the bit, also
// between static bands, where the filters run side by side.
TEST_F(BandTypes, DynamicBandsWithoutDynamicsAreTheirFilterToTheBit)
{
    const Samples x = noise(20000, 4);
    // A new instance each time: an envelope carries its state from one setting to the next.
    auto through = [&](const std::vector<Band>& bands) {
        wrapper.reset();
        startInstance();
        setBands(bands);
        settle();
        return run(x);
    };
    const double boost = dbToFactor(9.0), cut = dbToFactor(-6.0);
    const Samples plain = through({{4.0, 1000.0, boost, 1.0, 1.0}, {4.0, 300.0, cut, 2.0, 1.0}, {4.0, 5000.0, boost}});
    EXPECT_EQ(through({{1.0, 1000.0, boost, 1.0, 0.0}, {4.0, 300.0, cut, 2.0, 1.0}, {1.0, 5000.0, boost, 1.0, 0.0}}),
              plain);
    EXPECT_EQ(through({{1.0, 1000.0, boost, 1.0, 0.0}, {1.0, 300.0, cut, 2.0, 0.0}, {1.0, 5000.0, boost, 1.0, 0.0}}),
              plain);
    // Each band reads its own amount: a band with dynamics beside one without.
    const Band dynamic{1.0, 1000.0, boost, 1.0, 1.0};
    EXPECT_EQ(through({dynamic, {1.0, 300.0, cut, 2.0, 0.0}}), through({dynamic, {4.0, 300.0, cut, 2.0, 1.0}}));
    EXPECT_EQ(through({{1.0, 300.0, cut, 2.0, 0.0}, dynamic}), through({{4.0, 300.0, cut, 2.0, 1.0}, dynamic}));
    // A frequency that moves while the bands run glides alike.
    auto moved = [&](double type) {
        Samples y = through({{type, 1000.0, boost, 1.0, 0.0}, {4.0, 300.0, cut, 2.0, 1.0}});
        set("modTavelEQ.eq-params.freq", {2000.0, 300.0});
        const Samples after = run(x, 64);
        y.insert(y.end(), after.begin(), after.end());
        return y;
    };
    EXPECT_EQ(moved(1.0), moved(4.0));
}

// Turned to 0, the dynamics glide to rest as before, and only then does the
// band drop its envelope: the output never steps. Turned up from 0, the band
// takes up a new envelope at rest, so it leaves the filter's output smoothly.
TEST_F(BandTypes, DynamicsTurnedOffAndOnNeverStepTheOutput)
{
    const int32_t change = 22050, frames = change + 4 * 44100;
    const Samples x = sine(1000.0, sampleRate, frames);
    const Samples head(x.begin(), x.begin() + change), tail(x.begin() + change, x.end());
    const double boost = dbToFactor(9.0);
    // The band from the dynamics amount before to the one after the change.
    auto through = [&](double type, double before, double after) {
        wrapper.reset();
        startInstance();
        setBands({{type, 1000.0, boost, 1.0, before}});
        settle();
        Samples y = run(head);
        set("modTavelEQ.eq-params.dyn", {after});
        const Samples rest = run(tail);
        y.insert(y.end(), rest.begin(), rest.end());
        return y;
    };
    const Samples filtered = through(4.0, 1.0, 1.0);
    {
        SCOPED_TRACE("off");
        const Samples y = through(1.0, 1.0, 0.0);
        // The last sample that differs from the filter alone.
        size_t last = 0;
        for (size_t t = 0; t < y.size(); ++t)
            if (y[t] != filtered[t])
                last = t;
        double atChange = 0.0;
        for (size_t t = size_t(change); t < size_t(change) + 64; ++t)
            atChange = std::max(atChange, std::fabs(y[t] - filtered[t]));
        EXPECT_GT(atChange, 0.1);
        EXPECT_GT(last, size_t(change + 44100));
        EXPECT_LT(last, y.size() - 44100);
        double gapBeforeLast = 0.0;
        for (size_t t = last - 512; t <= last; ++t)
            gapBeforeLast = std::max(gapBeforeLast, std::fabs(y[t] - filtered[t]));
        EXPECT_LT(gapBeforeLast, 1e-6);
    }
    {
        SCOPED_TRACE("on");
        const Samples y = through(1.0, 0.0, 1.0);
        for (size_t t = 0; t < size_t(change); ++t)
            ASSERT_EQ(y[t], filtered[t]) << t;
        double first = 0.0, later = 0.0;
        for (size_t t = size_t(change); t < size_t(change) + 2; ++t)
            first = std::max(first, std::fabs(y[t] - filtered[t]));
        for (size_t t = size_t(change); t < y.size(); ++t)
            later = std::max(later, std::fabs(y[t] - filtered[t]));
        EXPECT_LT(first, 0.02);
        EXPECT_GT(later, 0.1);
    }
}

// The four- and eight-fold filters act at the band frequency and its
// harmonics: notches at 100 to 400 Hz, peaks at 100 to 800 Hz.
TEST_F(BandTypes, HarmonicSeriesNotchAndPeak)
{
    startInstance();
    struct Point {
        double f;
        bool isInside;
    };
    setBands({{12.0, 100.0, 1.0, 0.3, 1.0}});
    settle();
    for (const Point p :
         {Point{100, true}, {200, true}, {300, true}, {400, true}, {150, false}, {600, false}, {1000, false}}) {
        const double db = gainDb(p.f);
        if (p.isInside)
            EXPECT_LT(db, -100.0) << p.f;
        else
            EXPECT_GT(db, -1.0) << p.f;
    }
    setBands({{15.0, 100.0, dbToFactor(12.0), 0.2, 1.0}});
    settle();
    for (const Point p : {Point{100, true},
                          {200, true},
                          {300, true},
                          {400, true},
                          {500, true},
                          {600, true},
                          {700, true},
                          {800, true},
                          {150, false},
                          {1000, false},
                          {2000, false}}) {
        const double db = gainDb(p.f);
        if (p.isInside)
            EXPECT_GT(db, 11.5) << p.f;
        else
            EXPECT_LT(db, 3.0) << p.f;
    }
}

// A band that rings after a loud burst is cut off by a type change: the new
// band process starts from rest, so silence in gives silence out at once.
TEST_F(BandTypes, ATypeChangeStartsTheBandAfresh)
{
    startInstance();
    const Band ringing{4.0, 200.0, dbToFactor(24.0), 0.05, 1.0};
    setBands({ringing});
    settle();
    run(sine(200.0, sampleRate, 4096));
    // Without a change the band rings on.
    EXPECT_GT(rms(run(silence(512)), 0), 1e-3);
    setBands({{7.0, 200.0, 1.0, 1.0, 1.0}});
    for (double y : run(silence(1024)))
        ASSERT_EQ(y, 0.0);
}

// Bands taken away and added again are new processes: the second band's
// ringing is gone when it comes back, and the first band keeps its own.
TEST_F(BandTypes, ABandCountChangeGivesNewBandsFreshState)
{
    startInstance();
    const Band ringing{4.0, 200.0, dbToFactor(24.0), 0.05, 1.0};
    setBands({{0.0, 1000.0, 1.0, 1.0, 1.0}, ringing});
    settle();
    run(sine(200.0, sampleRate, 4096));
    set("modTavelEQ.eq-params.band-count", {1.0});
    run(silence(512));
    set("modTavelEQ.eq-params.band-count", {2.0});
    for (double y : run(silence(1024)))
        ASSERT_EQ(y, 0.0);
    // The lower band keeps its state through a resize.
    setBands({ringing, {0.0, 1000.0, 1.0, 1.0, 1.0}});
    settle();
    run(sine(200.0, sampleRate, 4096));
    set("modTavelEQ.eq-params.band-count", {1.0});
    EXPECT_GT(rms(run(silence(512)), 0), 1e-3);
}

// With the IIR filters the equalizer adds no latency: an impulse through
// five active bands starts at the first sample, and nothing is announced.
TEST_F(BandTypes, IIRBandsAddNoLatency)
{
    startInstance();
    setBands({{4.0, 100.0, dbToFactor(6.0), 1.0, 1.0},
              {8.0, 40.0, 1.0, 1.0, 1.0},
              {1.0, 2000.0, dbToFactor(-6.0), 1.0, 1.0},
              {14.0, 3000.0, dbToFactor(3.0), 0.5, 1.0},
              {7.0, 15000.0, 1.0, 1.0, 1.0}});
    settle();
    const Samples y = run(impulse(2048));
    EXPECT_GT(std::fabs(y[0]), 0.5);
    EXPECT_EQ(wrapper->env->latency, 0);
}

// With linear-phase oversampling on, the latency uniformer joins the path
// and delays the unoversampled signal to the announced 502 samples.
TEST_F(BandTypes, LinearPhaseMakesTheLatencyUniform)
{
    startInstance();
    set("lp-oversampling-enable", {1.0});
    run(silence(2048));
    const Samples y = run(impulse(2048));
    for (size_t t = 0; t < y.size(); ++t)
        ASSERT_EQ(y[t], t == 502 ? 1.0 : 0.0) << t;
    EXPECT_EQ(wrapper->env->latency, 502);
}

// Oversampled through the IIR half-band filters, the equalizer still adds no
// announced latency, and a band acts as it does at the host's rate.
TEST_F(BandTypes, OversampledIIRAddsNoLatency)
{
    startInstance();
    setBands({{4.0, 1000.0, dbToFactor(6.0), 1.0, 1.0}});
    for (double mode : {2.0, 3.0, 4.0}) {
        SCOPED_TRACE(mode);
        set("oversampling", {mode});
        settle();
        EXPECT_NEAR(gainDb(1000.0), 6.0, 0.05);
        EXPECT_EQ(wrapper->env->latency, 0);
    }
}

// The meters and the analyser, fed once their switches are on (as the
// visualisation collector turns them on for an editor), leave the audio as
// it was; with the switches off they are not even made, so that the blocks
// of an instance nobody watches step none of them.
TEST_F(BandTypes, VisualisationLeavesTheAudioAlone)
{
    startInstance();
    setBands({{1.0, 1000.0, dbToFactor(6.0), 1.0, 1.0}, {4.0, 200.0, dbToFactor(-3.0), 1.0, 1.0}});
    const Samples x = noise(8192, 9);
    // Long enough for the dynamic band's envelope to come to rest.
    const Samples rest = silence(4 * 44100);
    run(rest);
    const Samples quiet = run(x);
    auto* main = dynamic_cast<CAudioProcess*>(wrapper->mainProcess);
    ASSERT_NE(main, nullptr);
    const auto producersMade = [&](bool made) {
        for (const char* producer : {"modMeterOut", "modMeterIODiff", "modSpectrumHolder"})
            EXPECT_EQ(main->childProcess(CString(producer)) != nullptr, made) << producer;
    };
    const char* const switches[] = {"modMeterOut-enable", "modMeterIODiff-enable",
                                    "modSpectrumHolder.modSpectrum-enable",
                                    "modTavelEQ.modFilter.mod.modMeterEnv-enable"};
    const auto switchAll = [&](double on) {
        for (const char* name : switches)
            set(name, {on});
        run(rest);
        const Samples out = run(x);
        for (size_t t = 0; t < x.size(); ++t)
            ASSERT_NEAR(out[t], quiet[t], 1e-9) << on << " " << t;
    };
    producersMade(false);
    for (const char* name : switches)
        defineLike(name, "lp-oversampling-enable");
    switchAll(1.0);
    producersMade(true);
    switchAll(0.0);
    producersMade(false);
}

// Choosing only a type puts the band at its default frequency: the five
// default bands sit at 31, 125, 500, 2000 and 8000 Hz.
TEST_F(BandParams, ATypeAloneUsesTheBandsDefaultFrequency)
{
    const double frequencies[] = {31.0, 125.0, 500.0, 2000.0, 8000.0};
    for (size_t band = 0; band < 5; ++band) {
        SCOPED_TRACE(band);
        startInstance();
        Samples modes(5, 0.0);
        modes[band] = 11.0;
        set("modTavelEQ.eq-params.mode", modes);
        settle();
        EXPECT_LT(gainDb(frequencies[band]), -60.0);
        const double other = frequencies[band == 0 ? 4 : 0];
        EXPECT_GT(gainDb(other), -3.0);
        wrapper.reset();
    }
}

// Every band's envelope takes the times of element 0 of the dynamics
// parameters, while each band has its own dynamics amount.
TEST_F(BandParams, EnvelopeTimesAreSharedAndDynamicsArePerBand)
{
    const double boost = dbToFactor(9.0);
    const std::vector<Band> dynamic{{1.0, 1000.0, boost, 1.0, 1.0}, {6.0, 4000.0, boost, 1.0, 1.0}};
    const Samples shared = throughBands(dynamic, {5.0e-3});
    // Another time for the second band changes nothing: it reads element 0.
    EXPECT_EQ(throughBands(dynamic, {5.0e-3, 40.0e-3}), shared);
    // Another time in element 0 reaches both bands.
    EXPECT_GT(largestGap(throughBands(dynamic, {40.0e-3}), shared), 1e-3);

    // Without dynamics a band is its filter alone, whichever band it is.
    const std::vector<Band> plain{{4.0, 1000.0, boost, 1.0, 1.0}, {4.0, 4000.0, boost, 1.0, 1.0}};
    const Samples filters = throughBands(plain, {5.0e-3});
    const Band first{1.0, 1000.0, boost, 1.0, 0.0}, second{1.0, 4000.0, boost, 1.0, 0.0};
    EXPECT_LE(largestGap(throughBands({first, plain[1]}, {5.0e-3}), filters), 1e-12);
    EXPECT_LE(largestGap(throughBands({plain[0], second}, {5.0e-3}), filters), 1e-12);
    // Dynamics on the first band alone leave the second band's amount at 0.
    Band moving = first;
    moving.dyn = 1.0;
    const Samples firstMoving = throughBands({moving, second}, {5.0e-3});
    EXPECT_GT(largestGap(firstMoving, filters), 1e-3);
    EXPECT_LE(largestGap(firstMoving, throughBands({moving, plain[1]}, {5.0e-3})), 1e-12);
}

} // namespace zul::signal_path
