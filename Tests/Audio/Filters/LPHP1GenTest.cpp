/*
 * Checks a first-order generator that takes one corner frequency and designs a low-pass for type 0
 * and a high-pass for type 1. The fixture creates one generator of each before every test, and the
 * tests compare the built coefficients with reference rows, worked numbers and the computed
 * response. Refused parameters yield an empty stage list, while a refused type already fails when
 * the object is created.
 */
#include "Audio/Filters/CAudioFilterKernelKeys.h"
#include "Audio/Filters/CAudioFilterKernelSet.h"
#include "Audio/Filters/CAudioFilterLPHP1Gen.h"
#include "Audio/Kernels/CTRVEKFirstOrderKernels.h"
#include "FilterTestSupport.h"

#include <limits>

namespace zul {
namespace {

class LPHP1Gen : public FilterTest {
protected:
    void SetUp() override
    {
        FilterTest::SetUp();
        lowPass = generator<CAudioFilterLPHP1Gen>({"audio:fltgen-lphp1", "lp1", {{"type", "0"}}, {}});
        highPass = generator<CAudioFilterLPHP1Gen>({"audio:fltgen-lphp1", "hp1", {{"type", "1"}}, {}});
    }
    const CAudioFilterLPHP1Gen& gen(int type) const { return type == 0 ? *lowPass : *highPass; }

    CAudioFilterLPHP1Gen* lowPass = nullptr;
    CAudioFilterLPHP1Gen* highPass = nullptr;
};

TEST_F(LPHP1Gen, CoefficientsMatchTheReference)
{
    // Columns: type, sample rate, frequency, b0, b1 and a1.
    const auto rows = referenceRows("lphp1");
    ASSERT_GE(rows.size(), 14u);
    for (const auto& row : rows) {
        ASSERT_EQ(row.size(), 6u);
        const int type = std::stoi(row[0]);
        std::vector<StageCopy> stages = buildStages(gen(type), number(row[1]), {number(row[2])});
        const std::string label = "type " + row[0] + " at " + row[2] + " Hz, rate " + row[1];
        ASSERT_EQ(stages.size(), 1u) << label;
        ASSERT_EQ(stages[0].numerator.size(), 2u);
        ASSERT_EQ(stages[0].denominator.size(), 1u);
        EXPECT_TRUE(closeTo(stages[0].numerator[0], number(row[3]))) << label;
        EXPECT_TRUE(closeTo(stages[0].numerator[1], number(row[4]))) << label;
        EXPECT_TRUE(closeTo(stages[0].denominator[0], number(row[5]))) << label;
    }
}

TEST_F(LPHP1Gen, WorkedValues)
{
    // The factors fit F = sqrt(y^2 + 2y) - y with y = 1 - cos(2 pi f / fs): 1000 Hz at 48000 gives
    // y = 0.008555 and F = 0.12253. 30000 Hz lies above half the rate and still has a factor.
    EXPECT_TRUE(closeTo(CAudioFilterLPHP1Gen::smoothingFactor(1000.0, 48000.0), 0.12253058771078568, 1e-12));
    EXPECT_TRUE(closeTo(CAudioFilterLPHP1Gen::smoothingFactor(18.0, 44100.0), 0.002561278340974995, 1e-9));
    EXPECT_TRUE(closeTo(CAudioFilterLPHP1Gen::smoothingFactor(30000.0, 48000.0), 0.8085297435813272, 1e-12));
    EXPECT_EQ(CAudioFilterLPHP1Gen::smoothingFactor(0.0, 48000.0), 0.0);

    // The high-pass is the complement of the low-pass; its kernels glide k = a1 + 1 = F.
    std::vector<StageCopy> lp = buildStages(*lowPass, 48000.0, {1000.0, 5.0, 5.0});
    std::vector<StageCopy> hp = buildStages(*highPass, 48000.0, {1000.0});
    EXPECT_EQ(lp[0].numerator[1], 0.0);
    // The low-pass was given two more parameters than the high-pass, and the poles agree all the
    // same: the extra ones change nothing.
    EXPECT_EQ(hp[0].denominator, lp[0].denominator);
    EXPECT_EQ(hp[0].numerator[0], -hp[0].numerator[1]);
    EXPECT_TRUE(closeTo(lp[0].denominator[0] + 1.0, lp[0].numerator[0], 1e-14));
    for (double f : {100.0, 1000.0, 10000.0, 23000.0})
        EXPECT_NEAR(responseDb(buildStages(*lowPass, 48000.0, {f}), f, 48000.0), -3.0103, 1e-4) << f;
    // p is the pole. At half the rate z^-1 is -1, so p (1 - z^-1) / (1 - p z^-1) becomes 2p / (1 +
    // p); with p = 0.8775 that is 0.9347, or -0.586 dB.
    const double p = 1.0 - lp[0].numerator[0];
    EXPECT_NEAR(responseDb(hp, 24000.0, 48000.0), 20.0 * std::log10(2.0 * p / (1.0 + p)), 1e-9);
}

TEST_F(LPHP1Gen, KernelSetsAndInput)
{
    CTRVEKContext context;
    CAudioFilterKernelSet expected;
    for (int type : {0, 1}) {
        std::vector<StageCopy> stages = buildStages(gen(type), 44100.0, {18.0}, &context);
        ASSERT_EQ(stages.size(), 1u);
        ASSERT_TRUE(CAudioFilterKernelKeys::lookup(type == 0 ? 9 : 10, expected));
        EXPECT_EQ(stages[0].kernelSet->processKernel, expected.processKernel);
        EXPECT_EQ(stages[0].kernelSet->stateSize, 80);
    }
    // Without a frequency there is nothing to design.
    EXPECT_TRUE(buildStages(*highPass, 44100.0, {}).empty());
    // A frequency that gives no finite factor designs nothing.
    EXPECT_TRUE(buildStages(*highPass, 44100.0, {std::numeric_limits<double>::quiet_NaN()}).empty());
    EXPECT_TRUE(buildStages(*highPass, 0.0, {18.0}).empty());

    EXPECT_EQ(buildMessage({"audio:fltgen-lphp1", "bad", {{"type", "2"}}, {}}, fltFolder()),
              "Invalid filter type '2' specified.");
    // A missing type is refused like a bad one, with empty quotes, and also leaves a line in the
    // log.
    EXPECT_EQ(buildMessage({"audio:fltgen-lphp1", "absent", {}, {}}, fltFolder()), "Invalid filter type '' specified.");
    EXPECT_TRUE(logged("attr not found: type (int) // flt.absent"));
}

} // namespace
} // namespace zul
