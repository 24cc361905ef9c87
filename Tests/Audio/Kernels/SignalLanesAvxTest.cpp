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
    uint32_t state = 2654435761u * static_cast<uint32_t>(seed + 1);
    for (int32_t i = 0; i < n; ++i) {
        state = state * 1664525u + 1013904223u;
        v[i] = (state >> 28) < 6 ? special[(state >> 8) % 9] : (static_cast<double>(state >> 8) / 8388608.0 - 1.0);
    }
    return v;
}

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

double larger(double a, double b)
{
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
            run([&](double* o, const double* x) { SignalLanesAvx::mixb(o, x, b.data(), t.data(), n); },
                [](double x, double y, double z) { return y + (x - y) * z; }, "mixb");
            run([&](double* o, const double* x) { SignalLanesAvx::mixbc(o, x, b.data(), t.data(), -0.8, n); },
                [](double x, double y, double z) { return -0.8 * (y + (x - y) * z); }, "mixbc");
        }
    }
}
