/*
 * Runs the spectrum accumulator kernels on small hand-computed spectra and checks the accumulator
 * afterwards. The kernels turn the packed spectrum into one power per bin and fold it into the
 * accumulator in place, so the tests read back the same buffer they passed in first. The cases
 * cover averaging, adding, maximum and release, NaN on either side, and counts too small to
 * process.
 */
#include "Audio/Kernels/CTRVEKSpectrumKernels.h"

#include "Audio/Kernels/KernelRunner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace zul;
using test::KernelRunner;

namespace {

// An 8-point spectrum in the permuted layout: DC, half rate, then re/im of bins 1..3.
const std::vector<double> kSpectrum = {2, -3, 1, 1, 0.5, -0.5, 0, 4};
// Its powers per bin 0..4.
const std::vector<double> kPower = {4, 2, 0.5, 16, 9};

struct Case {
    const char* name;
    const CTRVEKKernel& kernel;
    double p;
    std::vector<double> acc;
    std::vector<double> want;
};

} // namespace

TEST(TRVEKSpectrumKernels, AccumulatorsFoldEachBinsPowerIn)
{
    const double nan = NAN;
    // With p = 0.25 the average moves a quarter of the way to the new power: bin 2 goes from 1 to
    // 1 + 0.25 * (0.5 - 1) = 0.875. With p = 0.5 the release lands halfway, so bin 0 falls from 6
    // towards 4 and ends at 5.
    const Case cases[] = {
        {"avg", CTRVEKSpectrumKernels::specavg, 0.25, {0, 2, 1, 16, 1}, {1, 2, 0.875, 16, 3}},
        {"add", CTRVEKSpectrumKernels::specadd, 0, {1, 1, 1, 1, 1}, {5, 3, 1.5, 17, 10}},
        // equal or NaN keeps the accumulator
        {"max", CTRVEKSpectrumKernels::specmax, 0, {5, 2, nan, 1, 9}, {5, 2, nan, 16, 9}},
        // not greater (equal or NaN) takes the release branch
        {"rtmax", CTRVEKSpectrumKernels::specrtmax, 0.5, {6, 2, 0, 20, 1}, {5, 2, 0.5, 18, 9}},
    };
    for (const Case& c : cases) {
        KernelRunner r;
        const int32_t acc = r.buffer(c.acc), spectrum = r.buffer(kSpectrum);
        r.run(c.kernel, 5, c.p, {acc, spectrum});
        const std::vector<double> got = r.read(acc, 5);
        for (size_t k = 0; k < 5; ++k) {
            if (std::isnan(c.want[k]))
                EXPECT_TRUE(std::isnan(got[k])) << c.name << " bin " << k;
            else
                EXPECT_EQ(got[k], c.want[k]) << c.name << " bin " << k;
        }
    }
}

TEST(TRVEKSpectrumKernels, ANaNPowerGoesThroughTheReleaseBranch)
{
    KernelRunner r;
    const int32_t acc = r.buffer({1, 1, 1}), spectrum = r.buffer({NAN, 0, 0, 0});
    r.run(CTRVEKSpectrumKernels::specmax, 3, 0, {acc, spectrum});
    EXPECT_EQ(r.read(acc, 3), (std::vector<double>{1, 1, 1}));
    // The accumulator still holds ones, as specmax kept them. A comparison with NaN is false, so
    // the release blends the NaN in.
    r.run(CTRVEKSpectrumKernels::specrtmax, 3, 0.5, {acc, spectrum});
    EXPECT_TRUE(std::isnan(r.read(acc, 1)[0]));
}

TEST(TRVEKSpectrumKernels, FewerThanTwoBinsDoNothing)
{
    KernelRunner r;
    const int32_t acc = r.buffer({7, 7}), spectrum = r.buffer(kSpectrum);
    for (int32_t count : {1, 0, -1})
        r.run(CTRVEKSpectrumKernels::specadd, count, 0, {acc, spectrum});
    EXPECT_EQ(r.read(acc, 2), (std::vector<double>{7, 7}));
    // Two bins are DC and half rate alone: 7 + 2 * 2 = 11 and 7 + (-3) * (-3) = 16.
    r.run(CTRVEKSpectrumKernels::specadd, 2, 0, {acc, spectrum});
    EXPECT_EQ(r.read(acc, 2), (std::vector<double>{11, 16}));
}
