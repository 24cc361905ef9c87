/*
 * Holds the vector loops of SignalLanesAvx to plain scalar expressions, bit for bit. The first
 * test feeds generated blocks through the sample operations, writing to a separate block and then
 * over the first input, and checks that nothing outside the output changed. The second places one
 * awkward value at each position of a block and checks the narrowing to floats, its verdict on the
 * limit and the widening back. Both skip on a machine without the AVX runner.
 */
#include "Audio/Kernels/SignalLanesAvx.h"
#include "Audio/FFT/Primitives/CSignalRunners.h"

#include "Audio/Kernels/GuardZones.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace zul;

namespace {

// Values where a wide loop could part from the plain expression: signed zeros,
// NaN, infinities, subnormals, equal pairs and ordinary numbers.
std::vector<double> valuesFrom(int seed, int32_t n)
{
    const double special[] = {-0.0,
                              0.0,
                              std::numeric_limits<double>::quiet_NaN(),
                              -std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::infinity(),
                              4.9e-324,
                              -2.2e-308,
                              1.0,
                              -1.0};
    std::vector<double> v(static_cast<size_t>(n));
    // The sequence depends on the seed alone, so a shorter block is a prefix of a longer one with
    // the same seed.
    uint32_t state = 2654435761u * static_cast<uint32_t>(seed + 1);
    for (int32_t i = 0; i < n; ++i) {
        state = state * 1664525u + 1013904223u;
        // The top four bits decide: 6 draws in 16 take a special value. The others scale the upper
        // 24 bits to the range from -1 up to but not including 1, so 12582912 gives 1.5 - 1.0 =
        // 0.5.
        v[i] = (state >> 28) < 6 ? special[(state >> 8) % 9] : (static_cast<double>(state >> 8) / 8388608.0 - 1.0);
    }
    return v;
}

bool sameBits(double a, double b)
{
    // Unlike ==, this tells -0.0 from 0.0 and lets a NaN match a NaN with the same bits.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

double larger(double a, double b)
{
    // Equal values and any NaN fall through to b, so the argument order counts: (0.0, -0.0) gives
    // -0.0, (NaN, 1.0) gives 1.0 and (1.0, NaN) gives NaN.
    return b < a ? a : b;
}
double smaller(double a, double b)
{
    return b > a ? a : b;
}

void expectSameBits(const std::vector<double>& got, const std::vector<double>& want, const char* what, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        EXPECT_TRUE(sameBits(got[i], want[i])) << what << " n " << n << " sample " << i;
}

} // namespace

// Every block length (whole quads and every remainder), also with the output in place of an input.
TEST(SignalLanesAvx, GiveThePlainExpressionsBitForBit)
{
    if (!CSignalRunners::has(CSignalRunners::kSignalLanes, CSignalRunners::kAvx))
        GTEST_SKIP() << "no AVX";
    for (int32_t n = 0; n <= 37; ++n) {
        const std::vector<double> a = valuesFrom(1, n), b = valuesFrom(2, n), t = valuesFrom(3, n);
        std::vector<double> want(a.size());
        for (const bool inPlace : {false, true}) {
            auto run = [&](auto lanes, auto plain, const char* what) {
                for (int32_t i = 0; i < n; ++i)
                    want[i] = plain(a[i], b[i], t[i]);
                // The in-place block is a fresh copy, so a stays intact for the next operation.
                // Otherwise the block starts at 7.0, which valuesFrom never makes, so that a
                // sample left unwritten shows up.
                test::GuardedBlock<double> got(inPlace ? a : std::vector<double>(a.size(), 7.0));
                lanes(got.data(), inPlace ? got.data() : a.data());
                expectSameBits(got.values(), want, what, n);
                EXPECT_TRUE(got.guardsIntact()) << what << (inPlace ? " in place" : "");
            };
            run([&](double* o, const double* x) { SignalLanesAvx::abs(o, x, n); },
                [](double x, double, double) { return std::fabs(x); }, "abs");
            run([&](double* o, const double* x) { SignalLanesAvx::max2(o, x, b.data(), n); },
                [](double x, double y, double) { return larger(x, y); }, "max2");
            run([&](double* o, const double* x) { SignalLanesAvx::min2(o, x, b.data(), n); },
                [](double x, double y, double) { return smaller(x, y); }, "min2");
            // The order of operations is part of the contract: x * z + y * (1 - z) is the same
            // blend on paper but rounds differently.
            run([&](double* o, const double* x) { SignalLanesAvx::mixb(o, x, b.data(), t.data(), n); },
                [](double x, double y, double z) { return y + (x - y) * z; }, "mixb");
            run([&](double* o, const double* x) { SignalLanesAvx::mixbc(o, x, b.data(), t.data(), -0.8, n); },
                [](double x, double y, double z) { return -0.8 * (y + (x - y) * z); }, "mixbc");
        }
    }
}

// The conversions watch the floats against the float nearest the limit and
// take the exact comparison only where one comes near: each sample that sits
// at the limit, beyond it by the least step either way of rounding, or is no
// number, at every position of blocks of every length, against the plain
// expressions.
TEST(SignalLanesAvx, ConvertAtTheLimitAsThePlainExpressions)
{
    if (!CSignalRunners::has(CSignalRunners::kSignalLanes, CSignalRunners::kAvx))
        GTEST_SKIP() << "no AVX";
    const double limit = 1048576.0, inf = std::numeric_limits<double>::infinity();
    const float limitFloat = static_cast<float>(limit);
    // Near 2^20 doubles lie far closer together than floats. The next double above the limit
    // narrows to exactly 1048576.0f, so the float alone cannot show that it is beyond; the next
    // float up is 1048576.125.
    const double odd[] = {limit,
                          -limit,
                          std::nextafter(limit, inf),
                          -std::nextafter(limit, inf),
                          std::nextafter(limit, 0.0),
                          static_cast<double>(std::nextafter(limitFloat, 2.0f * limitFloat)),
                          static_cast<double>(std::nextafter(limitFloat, 0.0f)),
                          3e30,
                          -inf,
                          std::numeric_limits<double>::quiet_NaN()};
    for (int32_t n : {1, 7, 8, 9, 15, 16, 17, 23, 24, 31, 37, 64})
        for (const double x : odd)
            for (int32_t at = 0; at < n; ++at) {
                std::vector<double> in(static_cast<size_t>(n));
                // The other samples stay between -4.07 and 19.24, so x alone decides the verdict.
                for (int32_t i = 0; i < n; ++i)
                    in[i] = i == at ? x : 0.37 * (i - 11);
                std::vector<float> floats(in.size()), wantFloats(in.size());
                bool wantWithin = true;
                for (int32_t i = 0; i < n; ++i) {
                    // A NaN fails this comparison, so it counts as outside the limit.
                    wantWithin &= std::fabs(in[i]) <= limit;
                    wantFloats[i] = static_cast<float>(in[i]);
                }
                const bool within = SignalLanesAvx::toFloatsWithin(floats.data(), in.data(), n, limit);
                EXPECT_EQ(within, wantWithin) << "to floats, " << x << " at " << at << " of " << n;
                // The floats must be complete even when the verdict is false.
                EXPECT_EQ(std::memcmp(floats.data(), wantFloats.data(), sizeof(float) * n), 0)
                    << "to floats, " << x << " at " << at << " of " << n;
                std::vector<double> widened(in.size()), wantWidened(in.size());
                for (int32_t i = 0; i < n; ++i) {
                    const double f = wantFloats[i];
                    // Values beyond the limit become infinities of their sign, so 3e30 gives
                    // infinity, while a NaN compares false and passes through. A double just above
                    // the limit has already narrowed to the limit and stays finite.
                    wantWidened[i] = std::fabs(f) > limit ? std::copysign(inf, f) : f;
                }
                SignalLanesAvx::fromFloats(widened.data(), wantFloats.data(), n, limit);
                expectSameBits(widened, wantWidened, "from floats", n);
            }
}
