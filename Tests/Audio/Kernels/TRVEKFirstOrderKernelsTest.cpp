/*
 * Checks the first-order low-pass and high-pass kernels against a scalar model, sample by sample
 * and with exact equality. The stage is driven by the coefficient a1 while the model takes the
 * factor a1 + 1, and an accepted update must reach both at the same sample position. Both carry
 * their history and any running glide from one block to the next.
 */
#include "Audio/Kernels/CTRVEKFirstOrderKernels.h"

#include "Audio/Kernels/KernelRunner.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zul;
using test::KernelRunner;
using test::noise;

namespace {

// A per-sample model of the smoothing section, written from its description.
class ReferenceFirstOrder {
public:
    ReferenceFirstOrder(bool highPass, double k, double sampleRate)
        : m_highPass(highPass), m_k(k), m_length(static_cast<int>(std::floor(sampleRate * 0.015 + 0.5)))
    {
    }
    void update(double k)
    {
        // A running glide is not redirected: the new factor waits, and a later one overwrites it.
        if (m_left > 0) {
            m_queued = k;
            m_hasQueued = true;
        } else {
            start(k);
        }
    }
    double step(double x)
    {
        if (m_left == 0) {
            m_y = m_y + m_k * (x - m_y);
        } else {
            // m_c falls from 0.5 towards -0.5 and the two weights add up to 1: at 0.5 the old
            // factor has all of it, at 0 each has half. A regrouped formula may round differently
            // and fail the exact comparison.
            m_y = m_y + (x - m_y) * (m_target * (0.5 - m_c) + m_k * (m_c + 0.5));
            // Uses cos(t + d) = 2 cos(d) cos(t) - cos(t - d) with d = pi / m_length, so m_c
            // follows half a cosine wave.
            const double next = m_c * (2 * std::cos(test::kPi / m_length)) - m_cPrev;
            m_cPrev = m_c;
            m_c = next;
            if (--m_left == 0) {
                // Must come before start(), which overwrites m_target with the queued factor.
                m_k = m_target;
                if (m_hasQueued) {
                    m_hasQueued = false;
                    start(m_queued);
                }
            }
        }
        return m_highPass ? x - m_y : m_y;
    }
    // A section that passed its input through holds what it passes on: the
    // last input for the low-pass, nothing for the high-pass.
    void setHistory(double y) { m_y = y; }

private:
    bool m_highPass;
    double m_k, m_target = 0, m_queued = 0;
    bool m_hasQueued = false;
    int m_length, m_left = 0;
    double m_c = 0, m_cPrev = 0, m_y = 0;

    void start(double k)
    {
        m_target = k;
        m_left = m_length;
        m_c = 0.5 * std::sin(test::kPi / 2);
        m_cPrev = 0.5 * std::sin(test::kPi / 2 - test::kPi / m_length);
    }
};

// Narrows the shared filter stage to one varying coefficient, a1. The two 0.3 values do not enter
// the expected factor: a1 = -0.75 must give 0.25.
class FirstOrderStage : public test::FilterStage<CTRVEKFirstOrderState, CTRVEKFirstOrderCoefficients> {
public:
    FirstOrderStage(KernelRunner& r, const CTRVEKKernel& kernel, double a1, double sampleRate)
        : FilterStage(r, CTRVEKFirstOrderKernels::fltlphp1i, CTRVEKFirstOrderKernels::fltlphp1u, kernel, {0.3, 0.3, a1},
                      sampleRate)
    {
    }
    void update(double a1) { FilterStage::update({0.3, 0.3, a1}); }
};

} // namespace

TEST(TRVEKFirstOrderKernels, SetUpTakesTheFactorAndA15MillisecondTransition)
{
    struct Case {
        double rate;
        // 44100 x 0.015 = 661.5, which rounds up to 662.
        int32_t length;
    } cases[] = {{44100, 662}, {48000, 720}, {96000, 1440}};
    for (const Case& c : cases) {
        KernelRunner r;
        FirstOrderStage stage(r, CTRVEKFirstOrderKernels::fltlp1, -0.75, c.rate);
        EXPECT_EQ(stage.state().length, c.length) << c.rate;
        EXPECT_EQ(stage.state().factor, 0.25);
        EXPECT_EQ(stage.state().y, 0.0);
    }
}

TEST(TRVEKFirstOrderKernels, LowAndHighPassFollowTheReferenceThroughQueuedGlidesInAnyBlocks)
{
    const std::vector<double> in = noise(4000, 21);
    for (bool highPass : {false, true}) {
        const CTRVEKKernel& kernel = highPass ? CTRVEKFirstOrderKernels::flthp1 : CTRVEKFirstOrderKernels::fltlp1;
        KernelRunner r;
        FirstOrderStage stage(r, kernel, -0.9, 44100);
        // The sum is written out because -0.9 + 1.0 is not the same double as 0.1.
        ReferenceFirstOrder ref(highPass, -0.9 + 1.0, 44100);
        size_t at = 0;
        auto run = [&](size_t n) {
            for (double y : stage.process(std::vector<double>(in.begin() + at, in.begin() + at + n))) {
                ASSERT_EQ(y, ref.step(in[at])) << (highPass ? "hp" : "lp") << " sample " << at;
                ++at;
            }
        };
        run(100);
        stage.update(-0.5);
        ref.update(0.5);
        run(333);
        stage.update(-0.2); // queued behind the running glide
        stage.update(-0.1); // replaces it
        ref.update(0.9);
        EXPECT_EQ(stage.state().pending, 1);
        // 333 + 329 = 662. The remaining count is back at full length because the queued glide is
        // set up as the first one ends, before it has taken a sample.
        run(329); // the first glide ends exactly here; the queued one starts on the next sample
        EXPECT_EQ(stage.state().remaining, 662);
        EXPECT_EQ(stage.state().factor, 0.5);
        run(1);
        run(in.size() - at);
        EXPECT_EQ(stage.state().factor, -0.1 + 1.0);
    }
}

TEST(TRVEKFirstOrderKernels, AfterANonFiniteSetUpBothFormsPassTheInputThroughAndGlideFromThere)
{
    const std::vector<double> in = noise(1500, 24);
    for (bool highPass : {false, true}) {
        const CTRVEKKernel& kernel = highPass ? CTRVEKFirstOrderKernels::flthp1 : CTRVEKFirstOrderKernels::fltlp1;
        for (double bad : {NAN, INFINITY, -INFINITY}) {
            KernelRunner r;
            FirstOrderStage stage(r, kernel, bad, 44100);
            EXPECT_EQ(stage.process(std::vector<double>(in.begin(), in.begin() + 300)),
                      std::vector<double>(in.begin(), in.begin() + 300))
                << (highPass ? "hp " : "lp ") << bad;
            // A finite update glides from passing through (k = 1 for the low-pass,
            // k = 0 for the high-pass) to the new factor.
            ReferenceFirstOrder ref(highPass, highPass ? 0.0 : 1.0, 44100);
            // With k = 1 the model's y becomes x, and with k = 0 and y = 0 the high-pass gives x -
            // 0, so both start out as a pass-through.
            ref.setHistory(highPass ? 0.0 : in[299]);
            stage.update(-0.7);
            ref.update(-0.7 + 1.0);
            const std::vector<double> got = stage.process(std::vector<double>(in.begin() + 300, in.end()));
            for (size_t i = 0; i < got.size(); ++i)
                ASSERT_EQ(got[i], ref.step(in[300 + i])) << (highPass ? "hp " : "lp ") << bad << " sample " << i;
        }
    }
}

TEST(TRVEKFirstOrderKernels, NonFiniteUpdatesAndHistoryAreRefused)
{
    KernelRunner r;
    FirstOrderStage stage(r, CTRVEKFirstOrderKernels::fltlp1, -0.5, 44100);
    ReferenceFirstOrder ref(false, 0.5, 44100);
    // The model is not told, since this update must start no glide and leave the factor at 0.5.
    stage.update(INFINITY);
    EXPECT_EQ(stage.state().remaining, 0);
    const std::vector<double> in = noise(64, 25);
    const std::vector<double> got = stage.process(in);
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_EQ(got[i], ref.step(in[i])) << i;
    std::vector<double> block = noise(16, 22);
    // The history feeds back into itself, so a NaN kept there would spoil the outputs that follow.
    // Only the next block is checked, and only for being finite.
    block[3] = NAN;
    stage.process(block);
    for (double y : stage.process(noise(16, 23)))
        ASSERT_TRUE(std::isfinite(y));
}
