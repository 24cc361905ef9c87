/*
 * Checks a generator that designs one biquad section from a type 0 to 5, a centre frequency, a
 * gain and a bandwidth in octaves. Types 0 to 2 are peaking designs with unity gain at 0 Hz, types
 * 3 to 5 band-passes that block it. The tests outside the fixture call the static design and judge
 * its section by the coefficients or by powerAt, the squared magnitude at a frequency. The fixture
 * at the end goes through generator objects and checks that they append exactly that section, or
 * nothing when the design is refused.
 */
#include "Audio/Filters/CAudioFilterHaldenGen.h"
#include "Audio/Filters/CAudioFilterKernelKeys.h"
#include "Audio/Filters/CAudioFilterRBJGen.h"
#include "FilterTestSupport.h"

#include <limits>

namespace zul {
namespace {

// |H|^2 of a normalised section at f Hz.
double powerAt(const CTRVEKBiquadCoefficients& c, double sampleRate, double f)
{
    // With f = 0 both delays are 1 and the result is ((b0 + b1 + b2) / (1 + a1 + a2))^2; the
    // worked peak below has 0.016512 over 0.016512, thus unity.
    const std::complex<double> z1 = std::polar(1.0, -2 * kPi * f / sampleRate);
    const std::complex<double> z2 = z1 * z1;
    const std::complex<double> h = (c.b0 + c.b1 * z1 + c.b2 * z2) / (1.0 + c.a1 * z1 + c.a2 * z2);
    // std::norm is the squared magnitude, so a gain of 2 shows up as 4.
    return std::norm(h);
}

double decibels(double power)
{
    // The factor is 10 and not 20, since the argument is already squared: 4 gives 6.0206 dB.
    return 10 * std::log10(power);
}

bool designs(int type, double sampleRate, double f, double gain, double bandwidth, CTRVEKBiquadCoefficients& out)
{
    const double params[3] = {f, gain, bandwidth};
    return CAudioFilterHaldenGen::design(type, sampleRate, params, 3, out);
}

// For designs that must succeed. A refusal is recorded as a failure without ending the test, so
// the caller goes on with the returned section.
CTRVEKBiquadCoefficients designed(int type, double sampleRate, double f, double gain, double bandwidth)
{
    CTRVEKBiquadCoefficients c{};
    EXPECT_TRUE(designs(type, sampleRate, f, gain, bandwidth, c)) << type << " " << f << " " << gain;
    return c;
}

// Coefficients come from tan, sqrt, pow and exp2, which differ in the last bits
// between C runtimes.
void expectClose(double actual, double expected, double relative, const char* what)
{
    // The bound is relative above 1 and absolute below, so that values near 0 do not demand
    // impossible accuracy: at 1e-10, an expected 9 allows 9e-10 and an expected 0.01 allows 1e-10.
    EXPECT_NEAR(actual, expected, relative * std::fmax(1.0, std::fabs(expected))) << what;
}

TEST(MatchedBiquadGen, TwoPointPeakMeetsTheWorkedExample)
{
    const CTRVEKBiquadCoefficients c = designed(1, 48000, 1000, 2.0, 1.0);
    // The bounds are half a unit of the last decimal given: six decimals for coefficients, four
    // for decibels.
    EXPECT_NEAR(c.b0, 1.035428, 5e-7);
    EXPECT_NEAR(c.b1, -1.915143, 5e-7);
    EXPECT_NEAR(c.b2, 0.896227, 5e-7);
    EXPECT_NEAR(c.a1, -1.913888, 5e-7);
    EXPECT_NEAR(c.a2, 0.930400, 5e-7);
    EXPECT_NEAR(decibels(powerAt(c, 48000, 1000)), 6.0206, 5e-5);
    EXPECT_NEAR(decibels(powerAt(c, 48000, 0)), 0.0, 5e-5);
    EXPECT_NEAR(decibels(powerAt(c, 48000, 24000)), 0.0057, 5e-5);
    expectClose(powerAt(c, 48000, 12000), 1.0052721503539175, 1e-12, "quarter of the rate");
}

TEST(MatchedBiquadGen, SinglePointBandPassMeetsTheWorkedExample)
{
    const CTRVEKBiquadCoefficients c = designed(3, 48000, 1000, 2.0, 1.0);
    // The three b values add up to 0, which is the zero of the band-pass at 0 Hz.
    EXPECT_NEAR(c.b0, 0.144459, 5e-7);
    EXPECT_NEAR(c.b1, -0.112308, 5e-7);
    EXPECT_NEAR(c.b2, -0.032151, 5e-7);
    EXPECT_NEAR(c.a1, -1.895271, 5e-7);
    EXPECT_NEAR(c.a2, 0.911618, 5e-7);
    EXPECT_NEAR(decibels(powerAt(c, 48000, 1000)), 6.0206, 5e-5);
}

TEST(MatchedBiquadGen, PeakingDesignsAimAtTheSameGainAtHalfTheRate)
{
    for (int type = 0; type <= 2; ++type)
        expectClose(powerAt(designed(type, 48000, 1000, 2.0, 1.0), 48000, 24000), 1.0013060474228237, 1e-12,
                    std::to_string(type).c_str());
    // The band-passes 3 and 4 share theirs as well.
    expectClose(powerAt(designed(3, 48000, 1000, 2.0, 1.0), 48000, 24000) / 4.0,
                powerAt(designed(4, 48000, 1000, 2.0, 1.0), 48000, 24000), 1e-12, "band-pass");
}

TEST(MatchedBiquadGen, EveryTypeMeetsItsGainAtTheCentre)
{
    // G = 0.3 at 5 kHz, 2 octaves: 0.09 for the types that use the gain, 1 for the others.
    const double expected[CAudioFilterHaldenGen::kTypeCount] = {0.09, 0.09, 0.09, 0.09, 1.0, 1.0};
    for (int type = 0; type < CAudioFilterHaldenGen::kTypeCount; ++type) {
        const CTRVEKBiquadCoefficients c = designed(type, 48000, 5000, 0.3, 2.0);
        EXPECT_NEAR(powerAt(c, 48000, 5000), expected[type], 1e-13) << type;
        EXPECT_NEAR(powerAt(c, 48000, 0), type <= 2 ? 1.0 : 0.0, 1e-13) << type;
    }
}

TEST(MatchedBiquadGen, BandPassesPeakAtTheirGain)
{
    // The first three entries are not read, as the loop starts at the band-passes.
    const double peak[CAudioFilterHaldenGen::kTypeCount] = {0, 0, 0, 9.0, 1.0, 1.0};
    for (int type = 3; type < CAudioFilterHaldenGen::kTypeCount; ++type) {
        const CTRVEKBiquadCoefficients c = designed(type, 48000, 2000, 3.0, 1.0);
        double highest = 0;
        // Steps of 0.1 percent from 10 Hz. Step 5301 lands on 2000.07 Hz, near enough to the
        // centre for the 1e-6 bound; another centre could fall farther from a step and need a
        // wider one.
        for (double f = 10; f < 24000; f *= 1.001)
            highest = std::fmax(highest, powerAt(c, 48000, f));
        EXPECT_NEAR(highest, peak[type], 1e-6 * peak[type]) << type;
    }
}

TEST(MatchedBiquadGen, GainNearOneIsGuardedForThePeakingTypes)
{
    for (int type = 0; type <= 2; ++type) {
        const CTRVEKBiquadCoefficients one = designed(type, 48000, 1000, 1.0, 1.0);
        const CTRVEKBiquadCoefficients near = designed(type, 48000, 1000, 1.0005, 1.0);
        const CTRVEKBiquadCoefficients guard = designed(type, 48000, 1000, 0.999, 1.0);
        // For these types a gain of 1 or 1.0005 acts as 0.999, so all three designs must agree to
        // the last bit. The peak is then 20 log10(0.999) = -0.0087 dB.
        for (const CTRVEKBiquadCoefficients* c : {&one, &near}) {
            EXPECT_EQ(c->b0, guard.b0) << type;
            EXPECT_EQ(c->b1, guard.b1) << type;
            EXPECT_EQ(c->b2, guard.b2) << type;
            EXPECT_EQ(c->a1, guard.a1) << type;
            EXPECT_EQ(c->a2, guard.a2) << type;
        }
        EXPECT_NEAR(decibels(powerAt(one, 48000, 1000)), -0.0087, 5e-5) << type;
    }
    // The band-pass scales by the gain as given.
    EXPECT_NEAR(powerAt(designed(3, 48000, 1000, 1.0005, 1.0), 48000, 1000), 1.0005 * 1.0005, 1e-12);
}

TEST(MatchedBiquadGen, CentreAtHalfTheRateIsClampedOrRefused)
{
    // The matching designs clamp their frequencies and are built; the
    // prescribed-gain designs place a pole on the unit circle there.
    const bool built[CAudioFilterHaldenGen::kTypeCount] = {true, true, false, true, true, false};
    for (int type = 0; type < CAudioFilterHaldenGen::kTypeCount; ++type) {
        CTRVEKBiquadCoefficients c{};
        EXPECT_EQ(designs(type, 48000, 24000, 2.0, 1.0, c), built[type]) << type;
        // The very next double above half the rate is refused for every type.
        EXPECT_FALSE(designs(type, 48000, std::nextafter(24000.0, 25000.0), 2.0, 1.0, c)) << type;
    }
}

// The clamps are single-precision values compared as doubles: 0.49 clamps from
// 0.49000000953674316 on, 0.48 from 0.47999998927116394 on.
TEST(MatchedBiquadGen, SinglePointClampsAreTheSinglePrecisionValues)
{
    const double fs = 48000;
    // Exact comparison: once clamped, two inputs must be indistinguishable, and the smallest
    // difference means that the clamp did not act.
    auto same = [](const CTRVEKBiquadCoefficients& a, const CTRVEKBiquadCoefficients& b) {
        return a.b0 == b.b0 && a.b1 == b.b1 && a.b2 == b.b2 && a.a1 == b.a1 && a.a2 == b.a2;
    };
    for (int type : {0, 3}) {
        // Centres above the single-precision 0.49 design alike (narrow bands
        // clamp the lower edge too); the double 0.49 itself is below the clamp.
        const CTRVEKBiquadCoefficients above = designed(type, fs, 0.4900001 * fs, 2.0, 0.01);
        // A bandwidth of 0.01 octave puts the lower edge at about 0.4883, past 0.48. A wide band
        // would leave that edge unclamped, and it would move with the centre and spoil the
        // equality.
        EXPECT_TRUE(same(above, designed(type, fs, 0.4999 * fs, 2.0, 0.01))) << type;
        EXPECT_FALSE(same(above, designed(type, fs, 0.49 * fs, 2.0, 0.01))) << type;
        // Lower edges between the single-precision 0.48 and the double 0.48 design alike.
        const double R = 0.485;
        // Inverts lower edge = R 2^(-bandwidth / 2): an edge of 0.48 needs 2 log2(0.485 / 0.48) =
        // 0.0299 octaves.
        auto bandwidthFor = [&](double edge) { return 2 * std::log2(R / edge); };
        EXPECT_TRUE(same(designed(type, fs, R * fs, 2.0, bandwidthFor(0.479999995)),
                         designed(type, fs, R * fs, 2.0, bandwidthFor(0.4799999999))))
            << type;
        // 0.479999985 lies just below the single-precision 0.48 and is not clamped, while
        // 0.4799999999 lies above it.
        EXPECT_FALSE(same(designed(type, fs, R * fs, 2.0, bandwidthFor(0.479999985)),
                          designed(type, fs, R * fs, 2.0, bandwidthFor(0.4799999999))))
            << type;
    }
}

// Every row of the reference table: the input, whether a stage is built, the
// section and its squared magnitude at 0 Hz, the centre, fs/4 and fs/2.
TEST(MatchedBiquadGen, AgreesWithTheReferenceTable)
{
    const auto rows = referenceRows("halden", "MatchedBiquadReference.txt");
    ASSERT_GE(rows.size(), 80u);
    for (const auto& row : rows) {
        // Columns 0 to 4 are the inputs, 5 the built flag, 6 to 10 the coefficients b0, b1, b2,
        // a1, a2, and 11 to 14 the squared magnitudes.
        ASSERT_EQ(row.size(), 15u);
        const int type = std::stoi(row[0]);
        const double sampleRate = number(row[1]);
        const double f = number(row[2]);
        SCOPED_TRACE("type " + row[0] + " at " + row[2] + " Hz of " + row[1] + ", gain " + row[3] + ", " + row[4] +
                     " oct");
        CTRVEKBiquadCoefficients c{};
        ASSERT_EQ(designs(type, sampleRate, f, number(row[3]), number(row[4]), c), row[5] == "1");
        // A refused row has all 15 columns too, but its coefficients and magnitudes are not read.
        if (row[5] != "1")
            continue;
        const double actual[5] = {c.b0, c.b1, c.b2, c.a1, c.a2};
        for (int i = 0; i < 5; ++i)
            expectClose(actual[i], number(row[6 + i]), 1e-10, "coefficient");
        const double at[4] = {0, f, sampleRate / 4, sampleRate / 2};
        for (int i = 0; i < 4; ++i)
            expectClose(powerAt(c, sampleRate, at[i]), number(row[11 + i]), 1e-9, "squared magnitude");
    }
}

TEST(MatchedBiquadGen, RefusesInputWithoutAFiniteStableSection)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double sampleRate, f, gain, bandwidth;
        // Indexed by type, so one row states the outcome for all six.
        bool built[CAudioFilterHaldenGen::kTypeCount];
    };
    const Case cases[] = {
        // Gain 0 or below: only the types that ignore the gain are built.
        {48000, 1000, 0.0, 1.0, {false, false, false, false, true, true}},
        {48000, 1000, -2.0, 1.0, {false, false, false, false, true, true}},
        {48000, 1000, nan, 1.0, {false, false, false, false, true, true}},
        {48000, 1000, inf, 1.0, {false, false, false, false, true, true}},
        // Bandwidth 0 puts the poles on the unit circle.
        {48000, 1000, 2.0, 0.0, {false, false, false, false, false, false}},
        {48000, 1000, 2.0, -1.0, {false, false, false, false, false, false}},
        {48000, 1000, 2.0, nan, {false, false, false, false, false, false}},
        {48000, 1000, 2.0, inf, {false, false, false, false, false, false}},
        {48000, 0.0, 2.0, 1.0, {false, false, false, false, false, false}},
        {48000, -1000, 2.0, 1.0, {false, false, false, false, false, false}},
        {48000, nan, 2.0, 1.0, {false, false, false, false, false, false}},
        {0.0, 1000, 2.0, 1.0, {false, false, false, false, false, false}},
        {nan, 1000, 2.0, 1.0, {false, false, false, false, false, false}},
    };
    for (const Case& k : cases)
        for (int type = 0; type < CAudioFilterHaldenGen::kTypeCount; ++type) {
            CTRVEKBiquadCoefficients c{};
            const bool built = designs(type, k.sampleRate, k.f, k.gain, k.bandwidth, c);
            EXPECT_EQ(built, k.built[type])
                << type << " " << k.sampleRate << " " << k.f << " " << k.gain << " " << k.bandwidth;
            if (built) {
                EXPECT_TRUE(std::isfinite(c.b0) && std::isfinite(c.b1) && std::isfinite(c.b2) && std::isfinite(c.a1) &&
                            std::isfinite(c.a2));
            }
        }
}

TEST(MatchedBiquadGen, NeedsThreeParametersAndAKnownType)
{
    const double params[3] = {1000, 2.0, 1.0};
    CTRVEKBiquadCoefficients c{};
    // The array holds three values, yet the count passed decides: with 2 the design is refused.
    // Below, -1 and 6 are the neighbours of the valid range 0 to 5.
    EXPECT_FALSE(CAudioFilterHaldenGen::design(1, 48000, params, 2, c));
    EXPECT_TRUE(CAudioFilterHaldenGen::design(1, 48000, params, 3, c));
    EXPECT_FALSE(CAudioFilterHaldenGen::design(-1, 48000, params, 3, c));
    EXPECT_FALSE(CAudioFilterHaldenGen::design(6, 48000, params, 3, c));
}

class MatchedBiquadGenObject : public FilterTest {
protected:
    // The name depends on the type alone, so a second call with the same type in one test asks for
    // the same name again, as BuildsOneGeneralBiquadOfItsDesign does with type 1.
    CAudioFilterHaldenGen* make(int type)
    {
        return generator<CAudioFilterHaldenGen>(
            {"audio:fltgen-halden", "halden" + std::to_string(type), {{"type", std::to_string(type)}}, {}});
    }
};

TEST_F(MatchedBiquadGenObject, BuildsOneGeneralBiquadOfItsDesign)
{
    CTRVEKContext context;
    // Remembered to show after the loop that building leaves the head of the context's free slots
    // where it was.
    const int32_t freeHead = context.freeSlotHead();
    const std::vector<double> params = {1000.0, 2.0, 1.0};
    for (int type = 0; type < CAudioFilterHaldenGen::kTypeCount; ++type) {
        CAudioFilterHaldenGen* gen = make(type);
        ASSERT_NE(gen, nullptr);
        EXPECT_EQ(gen->type(), type);
        const CTRVEKBiquadCoefficients c = designed(type, 48000, 1000, 2.0, 1.0);
        const std::vector<StageCopy> plain = buildStages(*gen, 48000, params);
        const std::vector<StageCopy> withContext = buildStages(*gen, 48000, params, &context);
        ASSERT_EQ(plain.size(), 1u) << type;
        ASSERT_EQ(withContext.size(), 1u) << type;
        // Exact, because the generator must arrive at the same section as the direct call on the
        // same numbers.
        EXPECT_EQ(plain[0].numerator, (std::vector<double>{c.b0, c.b1, c.b2})) << type;
        EXPECT_EQ(plain[0].denominator, (std::vector<double>{c.a1, c.a2})) << type;
        EXPECT_EQ(withContext[0].numerator, plain[0].numerator) << type;
        EXPECT_EQ(withContext[0].denominator, plain[0].denominator) << type;
        // Without a context the coefficients are the same and the kernel set is null.
        EXPECT_EQ(plain[0].kernelSet, nullptr);
        ASSERT_NE(withContext[0].kernelSet, nullptr);
        EXPECT_EQ(withContext[0].kernelSet->stateSize, 200);
    }
    EXPECT_EQ(context.freeSlotHead(), freeHead);
    // The cookbook's general biquad runs on the same kernel set.
    auto* peaking = generator<CAudioFilterRBJGen>(
        {"audio:fltgen-rbj", "peaking", {{"type", "6"}, {"is-q", "false"}, {"is-type2", "true"}}, {}});
    // Pointer equality: the two generators share one set within the context rather than each
    // holding an equal one.
    EXPECT_EQ(buildStages(*peaking, 48000, params, &context)[0].kernelSet,
              buildStages(*make(1), 48000, params, &context)[0].kernelSet);
}

TEST_F(MatchedBiquadGenObject, AppendsNothingWhereItCannotDesign)
{
    CAudioFilterHaldenGen* gen = make(1);
    CAudioFilterStageList list;
    // Starting from a value other than 0 reveals a build that resets the latency, whether it
    // appends a stage or not.
    list.latency = 3;
    const double params[3] = {24001.0, 2.0, 1.0};
    gen->build(&list, 48000, params, 3, nullptr);
    gen->build(&list, 48000, params, 2, nullptr);
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.latency, 3);
    const double inside[3] = {1000.0, 2.0, 1.0};
    gen->build(&list, 48000, inside, 3, nullptr);
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(list.latency, 3);
}

TEST_F(MatchedBiquadGenObject, InitRefusesAnUnknownType)
{
    // The message quotes the attribute as written, even when it is no number; a missing one gives
    // empty quotes and a log line too.
    struct Case {
        std::vector<std::pair<std::string, std::string>> attrs;
        std::string message;
    } cases[] = {
        {{}, "Invalid filter type '' specified."},
        {{{"type", "6"}}, "Invalid filter type '6' specified."},
        {{{"type", "-1"}}, "Invalid filter type '-1' specified."},
        {{{"type", "peak"}}, "Invalid filter type 'peak' specified."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(buildMessage({"audio:fltgen-halden", "bad", c.attrs, {}}, fltFolder()), c.message);
    EXPECT_TRUE(logged("attr not found: type (int) // flt.bad"));
}

} // namespace
} // namespace zul
