/*
 * Checks the saturation kernels against a plain model computed from the same settings. A stage
 * records the settings as kernel state and runs glowvanei on it, which derives the curves and the
 * smoothing factor; only after that can glowvane or glowvane2 process blocks. What the kernels
 * carry from block to block lives in that one state, while the reference model keeps a running
 * value of its own, so both sides must be fed the same samples in the same order. Further tests
 * look at the curves alone, at the level calibration, at clearing and at damaged input.
 */
#include "Audio/Kernels/CTRVEKSaturationKernels.h"

#include "Audio/Kernels/KernelRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace zul;
using test::KernelRunner;
using test::noise;

namespace {

constexpr double kRate = 44100;

CTRVEKSaturationState settings(double slope1, double slope2, double depth)
{
    // Value-initialised, so negateSmoothing and the other fields not set below have defined values
    // before the state is recorded.
    CTRVEKSaturationState s{};
    s.slopeSetting1 = slope1;
    s.slopeSetting2 = slope2;
    s.width1 = 0.8;
    s.width2 = 1.5;
    s.bias = 0.05;
    s.baseMix = 0.3;
    s.drive = 1.7;
    s.mixDepth = depth;
    s.referenceLevel = 0.5;
    s.smoothingFrequency = 20;
    s.outputGain = 0.9;
    return s;
}

// The curves and the two transfer functions as described, from the settings alone.
struct ReferenceSaturation {
    // Three pieces: the identity up to t, the identity bent down by an arc of a circle between t
    // and u, and the line of slope s through the origin beyond. With h = 0.5 and w = 0.8, s is
    // 0.5, t is -0.4, r about -1.694 and u about 0.358; there the arc gives 0.179, which is also s
    // * u, so the pieces meet.
    struct Curve {
        double t, u, r, s;
        Curve(double h, double w)
        {
            // Above 0.9999 the slope is pinned, because e = 0 would put a at a quarter turn, where
            // the tangent blows up. At 0.002 and below, e = -1 makes the slope exactly zero.
            const double e = h > 0.9999 ? -9.999999999998899e-05 : h > 0.002 ? h - 1 : -1.0;
            s = e + 1;
            t = -0.5 * w;
            const double a = (test::kPi - std::atan(-e)) * 0.5;
            r = std::tan(a) * t;
            u = t - std::sin(2 * a) * r;
        }
        double operator()(double b) const
        {
            if (b <= t)
                return b;
            // The root is real only because b is between t and u here: u - t is sin(2a) times the
            // size of r, so b - t stays below the radius. At b = t the root is -r and the result
            // is b again.
            if (b < u)
                return b + r + std::sqrt(r * r - (b - t) * (b - t));
            return s * b;
        }
    };

    CTRVEKSaturationState p;
    Curve c1, c2;
    double offset, scale, k, state = 0;

    explicit ReferenceSaturation(const CTRVEKSaturationState& settings)
        : p(settings), c1(p.slopeSetting1, p.width1), c2(p.slopeSetting2, p.width2)
    {
        // The blend at the bias alone. Subtracting it makes a zero input come out as zero while
        // the smoothed mix is zero.
        offset = c1(p.bias) + p.baseMix * (c2(p.bias) - c1(p.bias));
        const double b = p.referenceLevel * p.drive + p.bias;
        // Chosen so that an input at the reference level, with the smoothed mix at that level too,
        // gives a scaled output of one.
        scale = 1 / (c1(b) + (p.baseMix + p.referenceLevel * p.mixDepth) * (c2(b) - c1(b)) - offset);
        const double g = 2 - std::cos(2 * test::kPi * p.smoothingFrequency / kRate);
        // One minus the pole of a one-pole low pass. For 20 Hz at 44100 Hz, k is about 0.00285, so
        // the state moves by that fraction of its distance to the control with each sample.
        k = 1 - g + std::sqrt(g * g - 1);
        if (p.negateSmoothing == 1)
            k = -k;
    }
    double feedback(double x, double c)
    {
        const double b = x * p.drive + p.bias, d1 = c1(b), d2 = c2(b);
        const double y = d1 - offset + (d2 - d1) * ((state + (c - state) * k) * p.mixDepth + p.baseMix);
        // The state is the output before scaling, so the next sample's mix is smoothed from this
        // output towards the control. Storing the scaled value would change the loop.
        state = y;
        return scale * y;
    }
    double fastPart(double x, double c)
    {
        // The state moves first and the mix then uses c - state, what the low pass leaves of the
        // control. Unlike in feedback, no output enters the state, and outputGain takes the place
        // of scale.
        state = state + (c - state) * k;
        const double b = x * p.drive + p.bias, d1 = c1(b), d2 = c2(b);
        return (d1 - offset + (d2 - d1) * ((c - state) * p.mixDepth + p.baseMix)) * p.outputGain;
    }
};

class SaturationStage {
public:
    SaturationStage(KernelRunner& r, const CTRVEKSaturationState& s) : m_r(r), m_state(r.record(s))
    {
        // Must precede any processing. The count is 0 as no samples are involved, and the
        // parameter carries the sample rate.
        r.run(CTRVEKSaturationKernels::glowvanei, 0, kRate, {m_state});
    }
    std::vector<double> process(const CTRVEKKernel& kernel, const std::vector<double>& in,
                                const std::vector<double>& control)
    {
        const int32_t x = m_r.buffer(in), c = m_r.buffer(control), out = m_r.buffer(in.size());
        m_r.run(kernel, static_cast<int32_t>(in.size()), 0, {out, m_state, x, c});
        std::vector<double> y = m_r.read(out, in.size());
        // The samples are already copied into y, so the block's buffers can go. The state's slot
        // stays, which lets the running value reach the next call.
        for (int32_t h : {x, c, out})
            m_r.ctx.releaseSlot(h);
        return y;
    }
    CTRVEKSaturationState& state() { return m_r.at<CTRVEKSaturationState>(m_state); }
    int32_t handle() const { return m_state; }

private:
    KernelRunner& m_r;
    int32_t m_state;
};

// Both transfer kernels, each with the smoother's factor as it is and negated.
template <class F> void forEachTransfer(F&& f)
{
    for (const CTRVEKKernel* kernel : {&CTRVEKSaturationKernels::glowvane, &CTRVEKSaturationKernels::glowvane2}) {
        for (uint8_t negate : {0, 1}) {
            CTRVEKSaturationState s = settings(0.3, 0.8, 0.6);
            s.negateSmoothing = negate;
            f(kernel, s);
        }
    }
}

} // namespace

TEST(TRVEKSaturationKernels, SlopeSettingsGiveTheSlopeBeyondTheKnee)
{
    // The limits lie on either side of the cases: 0.99995 is pinned to 0.9999, 0.002 itself
    // already counts as zero, and 0.003 passes unchanged.
    struct Case {
        double setting, slope;
    } cases[] = {{1.0, 0.9999},  {0.99995, 0.9999}, {0.9999, 0.9999}, {0.5, 0.5},
                 {0.003, 0.003}, {0.002, 0.0},      {0.001, 0.0},     {-3, 0.0}};
    for (const Case& c : cases) {
        KernelRunner r;
        SaturationStage stage(r, settings(c.setting, 0.5, 0));
        EXPECT_NEAR(stage.state().curve1.slope, c.slope, 1e-15) << c.setting;
    }
}

TEST(TRVEKSaturationKernels, EachCurveIsContinuousThroughItsKnee)
{
    for (double setting : {0.001, 0.2, 0.5, 0.9, 1.0}) {
        KernelRunner r;
        SaturationStage stage(r, settings(setting, 0.5, 0));
        const CTRVEKSaturationCurve& c = stage.state().curve1;
        EXPECT_LT(c.kneeStart, c.kneeEnd) << setting;
        for (double edge : {c.kneeStart, c.kneeEnd}) {
            EXPECT_NEAR(c.at(std::nextafter(edge, -1e9)), c.at(std::nextafter(edge, 1e9)), 1e-9) << setting;
        }
        double previous = c.at(-2.0);
        // A step of 1/64 is exact in binary, so the loop reaches 2.0 itself.
        for (double b = -2.0; b <= 2.0; b += 1.0 / 64) { // never falling
            EXPECT_GE(c.at(b), previous - 1e-12) << setting << " at " << b;
            previous = c.at(b);
        }
    }
}

TEST(TRVEKSaturationKernels, TheReferenceLevelComesOutAtOne)
{
    // With the mix at base + reference x depth (here: a control that makes the smoothed mix equal the reference).
    for (double depth : {0.0, 0.4, 1.0}) {
        KernelRunner r;
        CTRVEKSaturationState s = settings(0.4, 0.05, depth);
        SaturationStage stage(r, s);
        const double k = stage.state().smoothingFactor;
        // From a cleared state the first smoothed value is control * k, so a control of 0.5 / k
        // gives a mix of exactly the reference level, 0.5, up to rounding.
        const std::vector<double> out =
            stage.process(CTRVEKSaturationKernels::glowvane, {s.referenceLevel}, {s.referenceLevel / k});
        EXPECT_NEAR(out[0], 1.0, 1e-12) << depth;
    }
}

TEST(TRVEKSaturationKernels, BothTransferFunctionsFollowTheReferenceAcrossJobs)
{
    const std::vector<double> in = noise(600, 31, -1.5, 1.5), control = noise(600, 32);
    forEachTransfer([&](const CTRVEKKernel* kernel, const CTRVEKSaturationState& s) {
        KernelRunner r;
        SaturationStage stage(r, s);
        ReferenceSaturation ref(s);
        size_t at = 0;
        // The blocks add up to the 600 samples. Uneven sizes, one of a single sample, show that
        // the state is handed over correctly at any of these cuts.
        for (size_t block : {1, 99, 256, 244}) {
            const std::vector<double> got =
                stage.process(*kernel, std::vector<double>(in.begin() + at, in.begin() + at + block),
                              std::vector<double>(control.begin() + at, control.begin() + at + block));
            for (size_t i = 0; i < block; ++i, ++at) {
                const double want = kernel == &CTRVEKSaturationKernels::glowvane ? ref.feedback(in[at], control[at])
                                                                                 : ref.fastPart(in[at], control[at]);
                ASSERT_NEAR(got[i], want, 1e-12 * std::fabs(want) + 1e-15) << kernel->name << " sample " << at;
            }
        }
    });
}

TEST(TRVEKSaturationKernels, ClearingForgetsTheRunningState)
{
    KernelRunner r;
    const CTRVEKSaturationState s = settings(0.3, 0.8, 0.6);
    SaturationStage stage(r, s);
    const std::vector<double> first = stage.process(CTRVEKSaturationKernels::glowvane, {0.4, 0.2}, {0.3, 0.1});
    // Makes sure there is something to clear; otherwise the comparison below would prove nothing.
    EXPECT_NE(stage.state().running, 0.0);
    r.run(CTRVEKSaturationKernels::glowvanec, 0, 0, {stage.handle()});
    EXPECT_EQ(stage.state().running, 0.0);
    EXPECT_EQ(stage.process(CTRVEKSaturationKernels::glowvane, {0.4, 0.2}, {0.3, 0.1}), first);
}

// A very loud input fed back through the mix stays bounded, and a NaN or an
// infinity spoils its own block only: the next one runs as after a clearing.
TEST(TRVEKSaturationKernels, ALoudOrDamagedInputNeitherRunsAwayNorSticks)
{
    forEachTransfer([&](const CTRVEKKernel* kernel, const CTRVEKSaturationState& s) {
        const int negate = s.negateSmoothing;
        KernelRunner r;
        SaturationStage stage(r, s);
        const std::vector<double> loud(4096, 1000.0);
        double largest = 0.0;
        for (int block = 0; block < 8; ++block)
            for (double y : stage.process(*kernel, loud, loud))
                largest = std::max(largest, std::fabs(y));
        EXPECT_LT(largest, 1e6) << kernel->name << " negate " << negate;

        for (const double bad : {std::nan(""), HUGE_VAL}) {
            // A stage that has not seen the damaged block gives the wanted output, compared
            // exactly, so the smallest leftover in the used state would show.
            KernelRunner fr;
            SaturationStage fresh(fr, s);
            std::vector<double> damaged = noise(64, 33);
            damaged[5] = bad;
            stage.process(*kernel, damaged, damaged);
            const std::vector<double> in = noise(256, 34), control = noise(256, 35);
            EXPECT_EQ(stage.process(*kernel, in, control), fresh.process(*kernel, in, control))
                << kernel->name << " negate " << negate << " after " << bad;
        }
    });
}
