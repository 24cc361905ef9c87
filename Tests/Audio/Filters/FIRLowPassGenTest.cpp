/*
 * Checks the taps and the latency that the FIR low-pass generator appends to a stage list. Nearly
 * all tests go through build(), which runs one generator call on a fresh list and copies the
 * outcome into a Built, so they compare plain values. The expected numbers are fixed tap counts,
 * rows of an embedded reference table, or properties such as symmetry and the height of the centre
 * tap. The last test calls the generator directly because it needs two builds on one list.
 */
#include "Audio/Filters/CAudioFilterFIRLPGen.h"
#include "Audio/Filters/CAudioFilterStage.h"
#include "Audio/Filters/CAudioFilterStageList.h"
#include "Audio/Kernels/CTRVEKBufferHandle.h"
#include "Audio/Kernels/CTRVEKContext.h"
#include "FilterTestSupport.h"

#include <limits>

namespace zul {
namespace {

// Window lengths in seconds: at 44100 Hz this one spans 253 samples and the soft one 30.
constexpr double kSteepLength = 0.00573696145124716553;
constexpr double kSoftLength = 0.00068027210884353741;

// What one build appended, taken out of the list.
struct Built {
    int stageCount = 0;
    int latencyAdded = 0;
    std::vector<double> taps;
};

// The parameters are length in seconds, cut-off in Hz and an optional power. Taps stay empty
// unless exactly one stage was appended, so a test checks the stage or tap count before it indexes
// them.
Built build(std::vector<double> params, double sampleRate = 44100, CTRVEKContext* context = nullptr)
{
    static const CAudioFilterFIRLPGen gen;
    CAudioFilterStageList list;
    // A non-zero start shows that the generator adds to the latency: if it assigned 129 instead,
    // latencyAdded would come out as 122.
    list.latency = 7;
    gen.build(&list, sampleRate, params.data(), int(params.size()), context);
    Built built;
    built.stageCount = list.count();
    built.latencyAdded = list.latency - 7;
    if (built.stageCount == 1) {
        const CAudioFilterStage* stage = list.at(0);
        built.taps.assign(stage->numerator.begin(), stage->numerator.end());
        EXPECT_EQ(stage->kernelSet, nullptr);
        EXPECT_TRUE(stage->denominator.isEmpty());
        EXPECT_EQ(stage->coefBuffer.handle, CTRVEKBufferHandle::kNone);
        EXPECT_EQ(stage->coefCount, 0);
    }
    return built;
}

TEST(FIRLowPassGen, ResamplerDesignsHaveTheirLengthsAndLatencies)
{
    struct Case {
        double length, cutoff, power;
        size_t taps;
        int latency;
    };
    // Each step of the power doubles both numbers: 259 taps become 518 and a latency of 129
    // becomes 258. At power 0 the latency is the index of the centre tap, (259 - 1) / 2 = 129.
    const Case cases[] = {
        {kSteepLength, 10788, 0, 259, 129},
        {kSteepLength, 10788, 1, 518, 258},
        {kSoftLength, 12000, 0, 27, 13},
        {kSoftLength, 12000, 1, 54, 26},
    };
    for (const Case& c : cases) {
        const Built built = build({c.length, c.cutoff, c.power});
        ASSERT_EQ(built.stageCount, 1) << c.cutoff << " " << c.power;
        EXPECT_EQ(built.taps.size(), c.taps) << c.cutoff << " " << c.power;
        EXPECT_EQ(built.latencyAdded, c.latency) << c.cutoff << " " << c.power;
    }
}

// Every row of the reference table: rate, length, cut-off, power, the latency
// the design adds and its stored taps.
TEST(FIRLowPassGen, AgreesWithTheReferenceTaps)
{
    const auto rows = referenceRows("firlp", "FIRLowPassReference.txt");
    ASSERT_GE(rows.size(), 8u);
    for (const auto& row : rows) {
        // Six fixed fields and at least one tap, checked before row[5] is read as the tap count.
        ASSERT_GE(row.size(), 7u);
        SCOPED_TRACE(row[1] + " s at " + row[2] + " Hz of " + row[0] + ", power " + row[3]);
        const size_t tapCount = std::stoul(row[5]);
        ASSERT_EQ(row.size(), 6 + tapCount);
        const Built built = build({number(row[1]), number(row[2]), number(row[3])}, number(row[0]));
        ASSERT_EQ(built.stageCount, 1);
        EXPECT_EQ(built.latencyAdded, std::stoi(row[4]));
        ASSERT_EQ(built.taps.size(), tapCount);
        // The sines are stepped by recurrence and the power is taken through a
        // transform; the reference evaluates and convolves directly.
        for (size_t i = 0; i < tapCount; ++i)
            EXPECT_NEAR(built.taps[i], number(row[6 + i]), 1e-12) << "tap " << i;
    }
}

TEST(FIRLowPassGen, SincIsSymmetricAboutItsCentreTap)
{
    const Built built = build({kSoftLength, 12000, 0});
    ASSERT_EQ(built.taps.size(), 27u);
    for (int i = 0; i < 27; ++i)
        EXPECT_EQ(built.taps[i], built.taps[26 - i]) << i;
    // The centre tap is twice the cut-off over the rate, here about 0.544.
    EXPECT_DOUBLE_EQ(built.taps[13], 2 * 12000 / 44100.0);
    double sum = 0;
    for (double tap : built.taps)
        sum += tap;
    // The taps are not scaled to a sum of one, so the gain at 0 Hz is slightly off unity; a
    // normalising step would fail here.
    EXPECT_NEAR(sum, 0.99998, 1e-5);
    EXPECT_NE(sum, 1.0);
}

TEST(FIRLowPassGen, PowerIsRoundedHalfAwayFromZero)
{
    struct Case {
        double power;
        size_t taps;
        int latency;
    };
    // 0.5 rounds to 1, and 1.5 to 2, which gives 27 * 4 = 108 taps and a latency of 13 * 4 = 52.
    // Negative powers and NaN act as power 0.
    const Case cases[] = {
        {0.49, 27, 13}, {0.5, 54, 26}, {1.5, 108, 52},
        {-0.5, 27, 13}, {-1, 27, 13},  {std::numeric_limits<double>::quiet_NaN(), 27, 13},
    };
    for (const Case& c : cases) {
        const Built built = build({kSoftLength, 12000, c.power});
        ASSERT_EQ(built.stageCount, 1) << c.power;
        EXPECT_EQ(built.taps.size(), c.taps) << c.power;
        EXPECT_EQ(built.latencyAdded, c.latency) << c.power;
    }
    const Built twoParams = build({kSoftLength, 12000});
    EXPECT_EQ(twoParams.taps, build({kSoftLength, 12000, 0}).taps);
}

TEST(FIRLowPassGen, RaisedFilterEndsInZerosAndKeepsItsPeak)
{
    const Built plain = build({kSteepLength, 10788, 0});
    const Built raised = build({kSteepLength, 10788, 1});
    ASSERT_EQ(raised.taps.size(), 518u);
    // 2^(B+1) f + 1 = 517 taps of the convolution, one zero to fill the stored length.
    EXPECT_NEAR(raised.taps[517], 0.0, 1e-15);
    // The middle of the filter convolved with itself is the sum of h[i] * h[258 - i]. As the taps
    // are symmetric, that equals the sum of their squares, and it lands at index 129 + 129 = 258.
    double expectedCentre = 0;
    for (double tap : plain.taps)
        expectedCentre += tap * tap;
    EXPECT_NEAR(raised.taps[258], expectedCentre, 1e-14);
}

TEST(FIRLowPassGen, WindowNarrowerThanOneTapGivesTheCentreTap)
{
    // 0.00001 s is 0.44 of a sample at 44100 Hz.
    const Built built = build({0.00001, 10000});
    ASSERT_EQ(built.taps.size(), 1u);
    EXPECT_DOUBLE_EQ(built.taps[0], 2 * 10000 / 44100.0);
    EXPECT_EQ(built.latencyAdded, 0);
}

TEST(FIRLowPassGen, TooFewParametersOrNoMeaningfulWindowAppendNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<double> refused[] = {
        {},
        {kSoftLength},
        {0, 12000, 1},
        {-kSoftLength, 12000, 1},
        {nan, 12000, 1},
        {inf, 12000, 1},
        {kSoftLength, 0, 1},
        {kSoftLength, -12000, 1},
        {kSoftLength, nan, 1},
        {kSoftLength, 1e-300, 0}, // a half-width no tap count holds
        {kSteepLength, 10788, 8}, // 259 * 256 taps: beyond the largest transform
        {kSteepLength, 10788, 1e9},
    };
    for (const std::vector<double>& params : refused) {
        const Built built = build(params);
        EXPECT_EQ(built.stageCount, 0) << params.size();
        EXPECT_EQ(built.latencyAdded, 0) << params.size();
    }
    EXPECT_EQ(build({kSoftLength, 12000, 1}, 0).stageCount, 0);
    // One power below the refused 8 still builds: 259 * 128 = 33152 taps.
    EXPECT_EQ(build({kSteepLength, 10788, 7}).taps.size(), 259u * 128);
}

TEST(FIRLowPassGen, AppendsBehindExistingStagesAndIgnoresTheContext)
{
    static const CAudioFilterFIRLPGen gen;
    CTRVEKContext context;
    CAudioFilterStageList list;
    const double params[3] = {kSoftLength, 12000, 1};
    gen.build(&list, 44100, params, 3, &context);
    gen.build(&list, 44100, params, 3, &context);
    ASSERT_EQ(list.count(), 2);
    // Both builds add their 26, so the latency accumulates over the list.
    EXPECT_EQ(list.latency, 52);
    EXPECT_EQ(list.at(1)->kernelSet, nullptr);
    EXPECT_NE(list.at(0), list.at(1));
}

} // namespace
} // namespace zul
