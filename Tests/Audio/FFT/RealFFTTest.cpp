#include "Audio/FFT/Primitives/CRealFFT.h"

#include "Audio/FFT/RandomValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using zul::CRealFFT;
using zul::CSignalRunners;

using zul::test::randomValues;

namespace {

constexpr double kPi = 3.14159265358979323846;

// A set-up with its memory, placed one double past an aligned address so the
// transform has to find its own alignment, as it must inside kernel slots.
struct FFTFixture {
    std::vector<double> specMemory, work;
    CRealFFT* fft = nullptr;

    FFTFixture(int order, CSignalRunners::Runner runner)
    {
        CRealFFT::Sizes sizes;
        EXPECT_TRUE(CRealFFT::getSizes(order, sizes, runner));
        specMemory.resize(sizes.specBytes / 8 + 2);
        work.resize(sizes.workBytes / 8 + 2);
        fft = CRealFFT::init(order, specMemory.data() + 1, nullptr, runner);
    }
    void forward(double* data) { fft->forward(data, work.data() + 1); }
    void inverse(double* data) { fft->inverse(data, work.data() + 1); }
};

// Direct DFT of single bins and single samples; e^(-2 pi i m/n) from a table
// indexed by j k mod n, so every term is as exact as cos and sin are.
class DirectDFT {
public:
    explicit DirectDFT(int n) : m_n(n), m_cos(n), m_sin(n)
    {
        for (int m = 0; m < n; ++m) {
            m_cos[m] = std::cos(2.0 * kPi * m / n);
            m_sin[m] = std::sin(2.0 * kPi * m / n);
        }
    }
    // Bin k of the transform of real x: (re, im).
    void bin(const std::vector<double>& x, int k, long double& re, long double& im) const
    {
        re = im = 0;
        for (int j = 0; j < m_n; ++j) {
            const int m = int((int64_t(j) * k) % m_n);
            re += x[j] * (long double)m_cos[m];
            im -= x[j] * (long double)m_sin[m];
        }
    }
    // Sample j of the unnormalised inverse of a packed spectrum.
    long double sample(const std::vector<double>& X, int j) const
    {
        long double s = X[0] + ((j & 1) ? -X[1] : X[1]);
        for (int k = 1; k < m_n / 2; ++k) {
            const int m = int((int64_t(j) * k) % m_n);
            s += 2 * (X[2 * k] * (long double)m_cos[m] - X[2 * k + 1] * (long double)m_sin[m]);
        }
        return s;
    }

private:
    int m_n;
    std::vector<double> m_cos, m_sin;
};

// Every bin of small transforms; the edge bins and a random choice of the
// others for large ones, where a full direct DFT would take too long.
std::vector<int> binsToCheck(int count, unsigned seed)
{
    std::vector<int> bins;
    if (count <= 1024) {
        for (int k = 0; k < count; ++k)
            bins.push_back(k);
        return bins;
    }
    bins = {0, 1, 2, 3, count / 4, count / 2 - 1, count / 2, count / 2 + 1, count - 2, count - 1};
    std::mt19937 rng(seed);
    for (int i = 0; i < 24; ++i)
        bins.push_back(int(rng() % unsigned(count)));
    return bins;
}

struct Case {
    int order;
    CSignalRunners::Runner runner;
};

std::vector<Case> allCases()
{
    std::vector<Case> cases;
    for (int r = CSignalRunners::kPlain; r < CSignalRunners::kRunnerCount; ++r)
        if (CSignalRunners::has(CSignalRunners::kRealFFT, CSignalRunners::Runner(r)))
            for (int order = CRealFFT::kMinOrder; order <= CRealFFT::kMaxOrder; ++order)
                cases.push_back({order, CSignalRunners::Runner(r)});
    return cases;
}

std::string caseName(const testing::TestParamInfo<Case>& info)
{
    static const char* names[] = {"Scalar", "Sse2", "Avx", "Avx512"};
    return std::string(names[info.param.runner]) + "Order" + std::to_string(info.param.order);
}

class RealFFTTest : public testing::TestWithParam<Case> {};

TEST_P(RealFFTTest, ForwardMatchesDirectDFTInPackedLayout)
{
    const int order = GetParam().order;
    const int n = 1 << order;
    FFTFixture f(order, GetParam().runner);
    ASSERT_NE(f.fft, nullptr);
    const std::vector<double> x = randomValues(n, 17u + order);
    std::vector<double> buffer(n + 1);
    std::copy(x.begin(), x.end(), buffer.begin() + 1); // data only 8-byte aligned
    f.forward(buffer.data() + 1);
    const double* X = buffer.data() + 1;

    const DirectDFT dft(n);
    const double tolerance = 1e-14 * std::sqrt(double(n)) * (order + 1);
    for (int k : binsToCheck(n / 2 + 1, order)) {
        long double re, im;
        dft.bin(x, k, re, im);
        const double gotRe = k == 0 ? X[0] : k == n / 2 ? X[1] : X[2 * k];
        const double gotIm = (k == 0 || k == n / 2) ? 0.0 : X[2 * k + 1];
        EXPECT_NEAR(gotRe, double(re), tolerance) << "bin " << k;
        EXPECT_NEAR(gotIm, double(im), tolerance) << "bin " << k;
    }
}

TEST_P(RealFFTTest, InverseMatchesDirectInverseAndUndoesForwardTimesN)
{
    const int order = GetParam().order;
    const int n = 1 << order;
    FFTFixture f(order, GetParam().runner);
    ASSERT_NE(f.fft, nullptr);
    const std::vector<double> X = randomValues(n, 99u + order);
    std::vector<double> x = X;
    f.inverse(x.data());

    const DirectDFT dft(n);
    const double tolerance = 1e-14 * n * (order + 1);
    for (int j : binsToCheck(n, order))
        EXPECT_NEAR(x[j], double(dft.sample(X, j)), tolerance) << "sample " << j;

    f.forward(x.data());
    for (int i = 0; i < n; ++i)
        ASSERT_NEAR(x[i], n * X[i], tolerance) << "value " << i;
}

INSTANTIATE_TEST_SUITE_P(AllOrders, RealFFTTest, testing::ValuesIn(allCases()), caseName);

TEST(RealFFT, RejectsOrdersOutsideTheSupportedRange)
{
    CRealFFT::Sizes sizes;
    std::vector<double> memory(64);
    for (int order : {0, -1, 17}) {
        EXPECT_FALSE(CRealFFT::getSizes(order, sizes));
        EXPECT_EQ(CRealFFT::init(order, memory.data(), nullptr), nullptr);
    }
}

TEST(RealFFT, BestRunnerIsTheWidestThatFits)
{
    const CSignalRunners::Runner best = CSignalRunners::best(CSignalRunners::kRealFFT);
    FFTFixture big(10, best);
    EXPECT_EQ(big.fft->runner(),
              CSignalRunners::processorHas(CSignalRunners::kAvx) ? CSignalRunners::kAvx : CSignalRunners::kSse2);
    // Too few bins for vectors of two complex lanes.
    FFTFixture tiny(2, best);
    EXPECT_EQ(tiny.fft->runner(), CSignalRunners::kPlain);
    EXPECT_EQ(tiny.fft->size(), 4);
}

} // namespace
