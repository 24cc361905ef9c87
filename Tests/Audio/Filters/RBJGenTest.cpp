/*
 * Checks a biquad generator with ten filter types, 0 to 9, and three flags, is-q, is-type2 and
 * is-inverted, that steer the design. The tests create generators with make, build one stage from
 * a frequency, a gain and a third value, and read back the normalised coefficients, b0 to b2 as
 * numerator and a1, a2 as denominator. The third value is a Q, a bandwidth or, for the all-pass
 * type 9, a pole radius. Bad parameters leave the stage list empty, whereas a bad type is refused
 * at creation.
 */
#include "Audio/Filters/CAudioFilterKernelKeys.h"
#include "Audio/Filters/CAudioFilterRBJGen.h"
#include "Audio/Filters/CTRVEKFilterWorkspace.h"
#include "FilterTestSupport.h"

#include <limits>

namespace zul {
namespace {

class RBJGen : public FilterTest {
protected:
    // Writes out all the flags, so none falls back to its default; InitRefusesAnUnknownType covers
    // absent ones. The counter keeps the names apart where a test creates several generators.
    CAudioFilterRBJGen* make(int type, bool isQ, bool isType2, bool isInverted)
    {
        const std::string name = "rbj" + std::to_string(++m_count);
        return generator<CAudioFilterRBJGen>({"audio:fltgen-rbj",
                                              name,
                                              {{"type", std::to_string(type)},
                                               {"is-q", isQ ? "true" : "false"},
                                               {"is-type2", isType2 ? "true" : "false"},
                                               {"is-inverted", isInverted ? "true" : "false"}},
                                              {}});
    }

    int m_count = 0;
};

// Every row of the reference table: type, flags, rate, parameters and the
// normalised coefficients computed independently.
TEST_F(RBJGen, CoefficientsMatchTheReference)
{
    const auto rows = referenceRows("rbj");
    ASSERT_GE(rows.size(), 80u);
    for (const auto& row : rows) {
        // Columns: type, the flags is-q, is-type2 and is-inverted, sample rate, three parameters,
        // then b0, b1, b2, a1, a2.
        ASSERT_EQ(row.size(), 13u);
        CAudioFilterRBJGen* gen = make(std::stoi(row[0]), row[1] == "1", row[2] == "1", row[3] == "1");
        std::vector<StageCopy> stages =
            buildStages(*gen, number(row[4]), {number(row[5]), number(row[6]), number(row[7])});
        const std::string label = "type " + row[0] + " flags " + row[1] + row[2] + row[3] + " at " + row[5] + " Hz";
        ASSERT_EQ(stages.size(), 1u) << label;
        const std::vector<double> expectedNum = {number(row[8]), number(row[9]), number(row[10])};
        const std::vector<double> expectedDen = {number(row[11]), number(row[12])};
        ASSERT_EQ(stages[0].numerator.size(), 3u);
        ASSERT_EQ(stages[0].denominator.size(), 2u);
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(closeTo(stages[0].numerator[i], expectedNum[i]))
                << label << " b" << i << " " << stages[0].numerator[i];
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(closeTo(stages[0].denominator[i], expectedDen[i]))
                << label << " a" << i + 1 << " " << stages[0].denominator[i];
    }
}

TEST_F(RBJGen, EachTypeRunsOnTheKernelsOfItsNumeratorShape)
{
    // Kernel key of each type, by index. Types 2 and 3 share 14, and types 5 to 9 share 11.
    const int32_t keys[10] = {12, 13, 14, 14, 15, 11, 11, 11, 11, 11};
    CTRVEKContext context;
    CTRVEKFilterWorkspace* workspace = CTRVEKFilterWorkspace::obtain(&context);
    for (int type = 0; type < 10; ++type) {
        // The third parameter 0.5 suits every type: a bandwidth for 0 to 8 and a radius inside the
        // unit circle for 9.
        std::vector<StageCopy> stages =
            buildStages(*make(type, false, true, false), 48000.0, {1000.0, 2.0, 0.5}, &context);
        ASSERT_EQ(stages.size(), 1u);
        CAudioFilterKernelSet expected;
        ASSERT_TRUE(CAudioFilterKernelKeys::lookup(keys[type], expected));
        // The stage must hold the very set that the workspace hands out for this key, not an equal
        // copy, so stages of one context share it.
        EXPECT_EQ(stages[0].kernelSet, workspace->getKernelSet(keys[type], nullptr, nullptr, nullptr, 0)) << type;
        EXPECT_EQ(stages[0].kernelSet->processKernel, expected.processKernel) << type;
    }
}

TEST_F(RBJGen, WorkedExamples)
{
    // The warped bandwidth form at 1 kHz and 48 kHz, one octave.
    const double alpha =
        0.13052619222005157 * std::sinh(0.6931471805599453 * 0.5 * 0.1308996938995747 / 0.13052619222005157);
    // Here w = 2 pi 1000 / 48000 = 0.1309 and sin w = 0.1305. That makes alpha = sin w
    // sinh(0.34657 w / sin w) = 0.0463, thus b0 = 0.0442 and a2 = 0.9115.
    const double c = std::cos(0.1308996938995747);
    std::vector<StageCopy> bandPass = buildStages(*make(2, false, false, false), 48000.0, {1000.0, 1.0, 1.0});
    ASSERT_EQ(bandPass.size(), 1u);
    EXPECT_TRUE(closeTo(bandPass[0].numerator[0], alpha / (1.0 + alpha)));
    EXPECT_TRUE(closeTo(bandPass[0].denominator[1], (1.0 - alpha) / (1.0 + alpha)));
    EXPECT_TRUE(closeTo(bandPass[0].denominator[0], -2.0 * c / (1.0 + alpha)));

    // Q = 0.7071 gives the Butterworth low-pass: half power at the corner.
    std::vector<StageCopy> butterworth = buildStages(*make(0, true, false, false), 48000.0, {3000.0, 1.0, 0.7071});
    // 0.7071 falls slightly short of 1 / sqrt(2), by about 0.0001 dB, which is well inside the
    // bound.
    EXPECT_NEAR(responseDb(butterworth, 3000.0, 48000.0), -3.0103, 1e-3);

    // The allpass by pole radius: r = 0.5.
    std::vector<StageCopy> allpass = buildStages(*make(9, false, true, false), 48000.0, {1000.0, 1.0, 0.5});
    ASSERT_EQ(allpass.size(), 1u);
    // The numerator is r^2, -2 r cos w, 1 and the denominator the same values in reverse, 1, -2 r
    // cos w, r^2, with a1 = -0.9914. Such a mirrored pair has magnitude 1 at every frequency,
    // which the loop below samples.
    EXPECT_EQ(allpass[0].numerator[0], 0.25);
    EXPECT_EQ(allpass[0].numerator[2], 1.0);
    EXPECT_EQ(allpass[0].denominator[1], 0.25);
    EXPECT_TRUE(closeTo(allpass[0].denominator[0], -2.0 * 0.5 * c));
    for (double f : {0.0, 100.0, 1000.0, 10000.0, 23999.0})
        EXPECT_NEAR(responseDb(allpass, f, 48000.0), 0.0, 1e-12) << f;
}

TEST_F(RBJGen, UnityGainPeakAndShelvesAreFlat)
{
    for (int type : {6, 7, 8}) {
        std::vector<StageCopy> stages = buildStages(*make(type, false, true, false), 44100.0, {2500.0, 1.0, 1.5});
        ASSERT_EQ(stages.size(), 1u);
        // At gain 1 the numerator equals the denominator, 1, a1, a2, so the section passes its
        // input unchanged.
        EXPECT_TRUE(closeTo(stages[0].numerator[0], 1.0, 1e-14)) << type;
        EXPECT_TRUE(closeTo(stages[0].numerator[1], stages[0].denominator[0], 1e-14)) << type;
        EXPECT_TRUE(closeTo(stages[0].numerator[2], stages[0].denominator[1], 1e-14)) << type;
    }
}

TEST_F(RBJGen, InversionNegatesOnlyLowAndHighPassNumerators)
{
    for (int type = 0; type < 10; ++type) {
        // Type 9 reads the third value as a pole radius, and 1.0 would put its poles on the unit
        // circle, hence 0.5.
        const std::vector<double> params = {1000.0, 2.0, type == 9 ? 0.5 : 1.0};
        std::vector<StageCopy> plain = buildStages(*make(type, false, true, false), 48000.0, params);
        std::vector<StageCopy> inverted = buildStages(*make(type, false, true, true), 48000.0, params);
        ASSERT_EQ(plain.size(), 1u);
        ASSERT_EQ(inverted.size(), 1u);
        EXPECT_EQ(inverted[0].denominator, plain[0].denominator) << type;
        // Inversion flips the sign of types 0 and 1; for the rest the flag has no effect on the
        // coefficients.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(inverted[0].numerator[i], type <= 1 ? -plain[0].numerator[i] : plain[0].numerator[i]) << type;
    }
}

TEST_F(RBJGen, HalfTheSampleRateIsTheLastFrequencyDesigned)
{
    CAudioFilterRBJGen* lowPass = make(0, false, true, false);
    std::vector<StageCopy> atNyquist = buildStages(*lowPass, 48000.0, {24000.0, 1.0, 1.0});
    ASSERT_EQ(atNyquist.size(), 1u);
    // At half the rate cos w is -1, so a1 = -2 cos w / (1 + alpha) comes to 2 as alpha vanishes.
    // The warped bandwidth form is refused at this same frequency, as the next test shows.
    EXPECT_TRUE(closeTo(atNyquist[0].denominator[0], 2.0, 1e-12));
    EXPECT_TRUE(buildStages(*lowPass, 48000.0, {std::nextafter(24000.0, 1e9), 1.0, 1.0}).empty());
    // All three parameters are needed, even though the low-pass makes no use of the gain.
    EXPECT_TRUE(buildStages(*lowPass, 48000.0, {1000.0, 1.0}).empty());
    EXPECT_TRUE(buildStages(*lowPass, 48000.0, {}).empty());
}

// Input that would give a section with a NaN or infinity, or with its poles on
// the unit circle, designs nothing: such a section would ring, blow up or
// silence the running filter.
TEST_F(RBJGen, InputWithoutAUsableSectionDesignsNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A gain of 0 or below is tried on the peak and the shelves, types 6 to 8, because their
    // design depends on it.
    struct Case {
        int type;
        bool isQ, isType2;
        std::vector<double> params;
        const char* what;
    } cases[] = {
        {0, false, false, {24000.0, 1.0, 1.0}, "warped bandwidth at half the rate"},
        {6, false, true, {1000.0, 0.0, 1.0}, "peaking with gain 0"},
        {7, false, true, {1000.0, 0.0, 1.0}, "low shelf with gain 0"},
        {8, false, true, {1000.0, -1.0, 1.0}, "high shelf with a negative gain"},
        {0, true, false, {1000.0, 1.0, 0.0}, "Q of 0"},
        {4, false, true, {1000.0, 1.0, 0.0}, "bandwidth of 0"},
        {2, false, false, {1000.0, 1.0, -1.0}, "negative bandwidth"},
        {1, false, true, {nan, 1.0, 1.0}, "NaN frequency"},
        {6, false, true, {1000.0, inf, 1.0}, "infinite gain"},
        {3, false, true, {1000.0, 1.0, nan}, "NaN bandwidth"},
        {9, false, true, {1000.0, 1.0, nan}, "NaN radius"},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(buildStages(*make(c.type, c.isQ, c.isType2, false), 48000.0, c.params).empty()) << c.what;
    // Gain is no part of the low-pass: gain 0 still designs it.
    EXPECT_EQ(buildStages(*make(0, false, true, false), 48000.0, {1000.0, 0.0, 1.0}).size(), 1u);
}

TEST_F(RBJGen, InitRefusesAnUnknownType)
{
    struct Case {
        std::vector<std::pair<std::string, std::string>> attrs;
        std::string message;
    } cases[] = {
        {{}, "Invalid filter type '' specified."},
        {{{"type", "10"}}, "Invalid filter type '10' specified."},
        {{{"type", "-1"}}, "Invalid filter type '-1' specified."},
        {{{"type", "lp"}}, "Invalid filter type 'lp' specified."},
    };
    // The message quotes the attribute text unchanged, so 'lp' appears as written and a missing
    // type as empty quotes.
    for (const Case& c : cases)
        EXPECT_EQ(buildMessage({"audio:fltgen-rbj", "bad", c.attrs, {}}, fltFolder()), c.message);
    EXPECT_TRUE(logged("attr not found: type (int) // flt.bad"));
    // Absent flags are false and logged.
    m_log.clear();
    CAudioFilterRBJGen* gen = generator<CAudioFilterRBJGen>({"audio:fltgen-rbj", "bare", {{"type", "3"}}, {}});
    // A missing flag, unlike a missing type, does not stop the creation.
    EXPECT_FALSE(gen->isQ() || gen->isType2() || gen->isInverted());
    EXPECT_TRUE(logged("attr not found: is-q (bool) // flt.bare"));
    EXPECT_TRUE(logged("attr not found: is-inverted (bool) // flt.bare"));
}

} // namespace
} // namespace zul
