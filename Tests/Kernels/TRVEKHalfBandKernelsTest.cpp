#include "Audio/Kernels/CTRVEKHalfBandKernels.h"

#include "Kernels/KernelRunner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace zul;
using test::KernelRunner;
using test::noise;

namespace {

// v[n] = a (u[n] - v[n-2]) + u[n-2], one section with its own plain history.
class ReferenceAllpass {
public:
    explicit ReferenceAllpass(double a) : m_a(a) {}
    double step(double u)
    {
        const double v = m_a * (u - m_v2) + m_u2;
        m_u2 = m_u1;
        m_u1 = u;
        m_v2 = m_v1;
        m_v1 = v;
        return v;
    }

private:
    double m_a, m_u1 = 0, m_u2 = 0, m_v1 = 0, m_v2 = 0;
};

// 0.5 (A(z^2) + z^-1 B(z^2)): the direct chain plus the delayed chain's previous output.
class ReferenceHalfBand {
public:
    explicit ReferenceHalfBand(const std::vector<double>& coefficients)
    {
        const size_t s = coefficients.size() / 2;
        for (size_t k = 0; k < s; ++k) {
            m_direct.emplace_back(coefficients[k]);
            m_delayed.emplace_back(coefficients[s + k]);
        }
    }
    double step(double x)
    {
        double a = x, b = x;
        for (ReferenceAllpass& p : m_direct)
            a = p.step(a);
        for (ReferenceAllpass& p : m_delayed)
            b = p.step(b);
        const double y = (m_previous + a) * 0.5;
        m_previous = b;
        return y;
    }

private:
    std::vector<ReferenceAllpass> m_direct, m_delayed;
    double m_previous = 0;
};

class HalfBandStage {
public:
    HalfBandStage(KernelRunner& r, int order, const std::vector<double>& coefficients)
        : m_r(r), m_order(order), m_state(r.buffer(CTRVEKHalfBandState::doubleCount(order)))
    {
        const int32_t c = r.buffer(coefficients);
        r.run(*CTRVEKHalfBandKernels::setupFor(order), 0, 0, {m_state, c});
        r.ctx.releaseSlot(c);
    }

    std::vector<double> process(const std::vector<double>& in)
    {
        const int32_t buffer = m_r.buffer(in), out = m_r.buffer(in.size());
        m_r.run(*CTRVEKHalfBandKernels::runFor(m_order), static_cast<int32_t>(in.size()), 0, {out, m_state, buffer});
        std::vector<double> y = m_r.read(out, in.size());
        m_r.ctx.releaseSlot(buffer);
        m_r.ctx.releaseSlot(out);
        return y;
    }

    int32_t position() const
    {
        int32_t p;
        std::memcpy(&p, m_r.ctx.slotSamples(m_state) + CTRVEKHalfBandState::positionIndex(m_order), sizeof p);
        return p;
    }

private:
    KernelRunner& m_r;
    int m_order;
    int32_t m_state;
};

} // namespace

TEST(TRVEKHalfBandKernels, DescriptorsExistForEveryEvenOrderFrom2To16)
{
    for (int order = 0; order <= 18; ++order) {
        const bool valid = order >= 2 && order <= 16 && order % 2 == 0;
        EXPECT_EQ(CTRVEKHalfBandKernels::setupFor(order) != nullptr, valid) << order;
        EXPECT_EQ(CTRVEKHalfBandKernels::runFor(order) != nullptr, valid) << order;
    }
    EXPECT_EQ(CTRVEKHalfBandState::doubleCount(2), 20);
}

TEST(TRVEKHalfBandKernels, OrderTwoWithZeroCoefficientsAveragesTwoDelayedSamples)
{
    KernelRunner r;
    HalfBandStage stage(r, 2, {0, 0});
    const std::vector<double> in = {1, 2, 4, 8, 16, 32, 64};
    const std::vector<double> got = stage.process(in);
    auto x = [&](int n) { return n >= 0 ? in[n] : 0.0; };
    for (int n = 0; n < 7; ++n)
        EXPECT_EQ(got[n], 0.5 * (x(n - 2) + x(n - 3))) << n;
    EXPECT_EQ(stage.position(), (3 + 3 * 7) % 4);
}

TEST(TRVEKHalfBandKernels, EveryOrderMatchesAReferenceAllpassPairAcrossBlocks)
{
    const std::vector<double> in = noise(2000, 11);
    for (int order = 2; order <= 16; order += 2) {
        const std::vector<double> coefficients = noise(order, 100 + order, 0.02, 0.95);
        KernelRunner r;
        HalfBandStage stage(r, order, coefficients);
        ReferenceHalfBand ref(coefficients);
        size_t at = 0;
        for (size_t block : {1, 1, 3, 2, 512, 5, 64, 255, 1157}) {
            const std::vector<double> got =
                stage.process(std::vector<double>(in.begin() + at, in.begin() + at + block));
            for (size_t i = 0; i < block; ++i, ++at)
                ASSERT_EQ(got[i], ref.step(in[at])) << "order " << order << " sample " << at;
        }
    }
}

TEST(TRVEKHalfBandKernels, ANonFiniteInputDoesNotStickInTheFilter)
{
    for (double bad : {NAN, INFINITY}) {
        KernelRunner r;
        HalfBandStage stage(r, 8, noise(8, 12, 0.1, 0.9));
        std::vector<double> block = noise(33, 13);
        block[4] = bad;
        stage.process(block);
        for (double y : stage.process(noise(64, 14)))
            ASSERT_TRUE(std::isfinite(y)) << bad;
    }
}
