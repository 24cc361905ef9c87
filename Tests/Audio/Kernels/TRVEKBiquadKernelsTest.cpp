/*
 * Checks the biquad kernels against a per-sample model, against each other and against plain
 * expected values. Tests build a stage on a runner, feed it blocks of noise, hand it new
 * coefficients between blocks, and compare its output or state with what is expected. A form
 * function ties the pieces together: it selects the coefficients in the design helper and computes
 * the model's output, so it must match the kernel under test. Comparison is exact where model and
 * kernel are expected to do the same arithmetic, and within a tolerance where two formulas differ
 * only by rounding.
 */
#include "Audio/Kernels/CTRVEKBiquadKernels.h"

#include "Audio/Kernels/KernelRunner.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zul;
using test::KernelRunner;
using test::noise;

namespace {

using Form = double (*)(const CTRVEKBiquadCoefficients& c, double w0, double w1, double w2);

// The general case, with three independent gains. The grouping of the sums here and in the forms
// below is part of the expected result: tests compare doubles with ASSERT_EQ, and regrouping can
// change the last bit.
double commonForm(const CTRVEKBiquadCoefficients& c, double w0, double w1, double w2)
{
    return c.b0 * w0 + c.b1 * w1 + c.b2 * w2;
}
double lowPassForm(const CTRVEKBiquadCoefficients& c, double w0, double w1, double w2)
{
    return c.b0 * (w2 + (w1 + (w1 + w0)));
}
// Valid only when b1 = -2 * b0 and b2 = b0. Equal values in w0, w1 and w2 cancel to 0.
double highPassForm(const CTRVEKBiquadCoefficients& c, double w0, double w1, double w2)
{
    return c.b0 * (w2 + (w0 - w1 - w1));
}
// Valid only when b1 = 0 and b2 = -b0, so w1 does not enter and its parameter stays unnamed.
double bandPassForm(const CTRVEKBiquadCoefficients& c, double w0, double, double w2)
{
    return c.b0 * (w0 - w2);
}
// Needs b2 = b0 only; b1 stays free because it depends on the notch frequency.
double notchForm(const CTRVEKBiquadCoefficients& c, double w0, double w1, double w2)
{
    return c.b0 * (w0 + w2) + c.b1 * w1;
}

// A per-sample model of a biquad with gliding coefficient changes, written
// from the description of the filter rather than from the kernels.
class ReferenceBiquad {
public:
    // Adding 0.5 before floor rounds halves up: at 44100 Hz, 1102.5 becomes 1103 samples.
    ReferenceBiquad(Form form, const CTRVEKBiquadCoefficients& c, double sampleRate)
        : m_form(form), m_current(c), m_length(static_cast<int>(std::floor(sampleRate * 0.025 + 0.5)))
    {
    }

    // During a glide a new set only waits, and a later one overwrites it, so at most one is
    // queued. Otherwise the glide starts with the next sample.
    void update(const CTRVEKBiquadCoefficients& c)
    {
        if (m_left > 0) {
            m_queued = c;
            m_hasQueued = true;
        } else {
            start(c);
        }
    }

    // Outside a glide one filter runs. During a glide two run on the same input: one with
    // coefficients mixed between old and target, on the main history, and one with the old
    // coefficients, on a copy of the history taken at the start. The same two weights then blend
    // their outputs. The main history carries on after the glide, while the copy is dropped.
    double step(double x)
    {
        if (m_left == 0)
            return filter(m_current, x, m_w1, m_w2);
        // m_c follows 0.5 * cos(k * pi / m_length), so the weights go from 1 and 0 at k = 0
        // through 0.5 each halfway. They are taken before m_c moves on, because the return still
        // needs this sample's weights after start() may have reset m_c.
        const double toCurrent = m_c + 0.5, toTarget = 0.5 - m_c;
        auto glide = [&](double t, double c) { return toTarget * t + toCurrent * c; };
        const CTRVEKBiquadCoefficients mixed = {glide(m_target.b0, m_current.b0), glide(m_target.b1, m_current.b1),
                                                glide(m_target.b2, m_current.b2), -glide(-m_target.a1, -m_current.a1),
                                                -glide(-m_target.a2, -m_current.a2)};
        const double gliding = filter(mixed, x, m_w1, m_w2);
        const double fading = filter(m_current, x, m_f1, m_f2);
        // Cosine recurrence: the next value comes from the last two, without a cosine of the
        // running angle. Its rounding builds up along the glide, so a direct cos() per sample
        // could break the exact comparisons.
        const double next = 2 * std::cos(test::kPi / m_length) * m_c - m_cPrev;
        m_cPrev = m_c;
        m_c = next;
        // Must come after the recurrence step: start() sets m_c and m_cPrev afresh for a queued
        // glide, and advancing them afterwards would skip its first value.
        if (--m_left == 0) {
            m_current = m_target;
            if (m_hasQueued) {
                m_hasQueued = false;
                start(m_queued);
            }
        }
        return toTarget * gliding + toCurrent * fading;
    }

    int length() const { return m_length; }

private:
    Form m_form;
    CTRVEKBiquadCoefficients m_current, m_target{}, m_queued{};
    bool m_hasQueued = false;
    int m_length;
    int m_left = 0;
    double m_c = 0, m_cPrev = 0;
    // Two histories, newer value first: m_w1 and m_w2 always run, m_f1 and m_f2 matter only during
    // a glide.
    double m_w1 = 0, m_w2 = 0, m_f1 = 0, m_f2 = 0;

    void start(const CTRVEKBiquadCoefficients& c)
    {
        m_target = c;
        m_left = m_length;
        // The values for k = 0 and k = -1, which the recurrence needs to begin. m_c = 0.5 gives
        // the old filter full weight, so the first gliding sample does not jump.
        m_c = 0.5 * std::sin(test::kPi / 2);
        m_cPrev = 0.5 * std::sin(test::kPi / 2 - test::kPi / m_length);
        m_f1 = m_w1;
        m_f2 = m_w2;
    }

    // Direct form II: the feedback part yields w0, then the form weighs w0 and the two older
    // values. The history comes in by reference so that both filters of a glide can share this
    // code, and w2 must take w1 before w1 is overwritten.
    double filter(const CTRVEKBiquadCoefficients& c, double x, double& w1, double& w2) const
    {
        const double w0 = x - c.a1 * w1 - c.a2 * w2;
        const double y = m_form(c, w0, w1, w2);
        w2 = w1;
        w1 = w0;
        return y;
    }
};

class BiquadStage : public test::FilterStage<CTRVEKBiquadState, CTRVEKBiquadCoefficients> {
public:
    // Only the form kernel varies; the set-up and update kernels are the same for all forms. The
    // state is ready once the constructor returns, as tests read its length straight away.
    BiquadStage(KernelRunner& r, const CTRVEKKernel& kernel, const CTRVEKBiquadCoefficients& c, double sampleRate)
        : FilterStage(r, CTRVEKBiquadKernels::fltbiqi, CTRVEKBiquadKernels::fltbiqu, kernel, c, sampleRate)
    {
    }
};

// The range from + count must lie within v; nothing checks it.
std::vector<double> slice(const std::vector<double>& v, size_t from, size_t count)
{
    return std::vector<double>(v.begin() + from, v.begin() + from + count);
}

// Low-pass, high-pass, band-pass and notch designs at 1 kHz / 44.1 kHz, in the shape each form asks for.
CTRVEKBiquadCoefficients design(Form form, double f0, double q)
{
    // Dividing by a0 makes the leading feedback coefficient 1, which filter() takes for granted.
    // The branches yield the ratios the short forms rely on: b0 : b1 : b2 is 1 : 2 : 1 for
    // low-pass, 1 : -2 : 1 for high-pass and 1 : 0 : -1 for band-pass.
    const double w = 2 * test::kPi * f0 / 44100, alpha = std::sin(w) / (2 * q), cw = std::cos(w), a0 = 1 + alpha;
    const double a1 = -2 * cw / a0, a2 = (1 - alpha) / a0;
    if (form == lowPassForm)
        return {(1 - cw) / 2 / a0, (1 - cw) / a0, (1 - cw) / 2 / a0, a1, a2};
    if (form == highPassForm)
        return {(1 + cw) / 2 / a0, -(1 + cw) / a0, (1 + cw) / 2 / a0, a1, a2};
    if (form == bandPassForm)
        return {alpha / a0, 0, -alpha / a0, a1, a2};
    if (form == notchForm)
        return {1 / a0, -2 * cw / a0, 1 / a0, a1, a2};
    return {1.2 / a0, -1.7 * cw / a0, (1 - 0.8 * alpha) / a0, a1, a2}; // a peaking-like general section
}

struct FormKernel {
    const char* name;
    const CTRVEKKernel& kernel;
    Form form;
};

// Each row must pair a kernel with its own form. A new short form also needs a branch in design(),
// or it would get the general section, which does not have its ratios.
const FormKernel kFormKernels[] = {
    {"common", CTRVEKBiquadKernels::fltbiqcommon, commonForm}, {"lp", CTRVEKBiquadKernels::fltbiqlp, lowPassForm},
    {"hp", CTRVEKBiquadKernels::fltbiqhp, highPassForm},       {"bp", CTRVEKBiquadKernels::fltbiqbp, bandPassForm},
    {"notch", CTRVEKBiquadKernels::fltbiqnotch, notchForm},
};

} // namespace

// The 44100 row tells the rounding rules apart: 1102.5 must give 1103, where truncation or
// rounding to even would give 1102. At 22050, 551.25 goes down to 551.
TEST(TRVEKBiquadKernels, TransitionLengthIs25MillisecondsRoundedHalfUp)
{
    struct Case {
        double rate;
        int32_t length;
    } cases[] = {{44100, 1103}, {48000, 1200}, {88200, 2205}, {96000, 2400}, {22050, 551}};
    for (const Case& c : cases) {
        KernelRunner r;
        BiquadStage stage(r, CTRVEKBiquadKernels::fltbiqcommon, {1, 0, 0, 0, 0}, c.rate);
        EXPECT_EQ(stage.state().length, c.length) << c.rate;
        EXPECT_EQ(stage.state().remaining, 0);
        EXPECT_EQ(stage.state().pending, 0);
    }
}

TEST(TRVEKBiquadKernels, EachFormWithSteadyCoefficientsEqualsItsDirectFormReference)
{
    const std::vector<double> in = noise(3000, 1);
    for (const FormKernel& f : kFormKernels) {
        const CTRVEKBiquadCoefficients c = design(f.form, 1000, 0.7);
        KernelRunner r;
        BiquadStage stage(r, f.kernel, c, 44100);
        ReferenceBiquad ref(f.form, c, 44100);
        size_t at = 0;
        // The sizes add up to the 3000 input samples. The reference is stepped straight through,
        // so any history lost between blocks shows up as a mismatch.
        for (size_t block : {1, 2, 511, 512, 64, 910, 1000}) {
            const std::vector<double> got = stage.process(slice(in, at, block));
            for (size_t i = 0; i < block; ++i, ++at)
                ASSERT_EQ(got[i], ref.step(in[at])) << f.name << " sample " << at;
        }
    }
}

TEST(TRVEKBiquadKernels, EachSpecialisedFormEqualsTheCommonFormForItsCoefficients)
{
    const std::vector<double> in = noise(4000, 2);
    for (const FormKernel& f : kFormKernels) {
        // Mixing two sets that share a form's ratios keeps those ratios, so the short form stays
        // valid throughout the glide as well.
        const CTRVEKBiquadCoefficients c = design(f.form, 2500, 2.0), d = design(f.form, 300, 0.5);
        KernelRunner r;
        BiquadStage special(r, f.kernel, c, 44100), common(r, CTRVEKBiquadKernels::fltbiqcommon, c, 44100);
        std::vector<double> a = special.process(slice(in, 0, 500)), b = common.process(slice(in, 0, 500));
        special.update(d);
        common.update(d);
        for (double x : special.process(slice(in, 500, 3500)))
            a.push_back(x);
        for (double x : common.process(slice(in, 500, 3500)))
            b.push_back(x);
        for (size_t i = 0; i < a.size(); ++i)
            ASSERT_NEAR(a[i], b[i], 1e-12) << f.name << " sample " << i;
    }
}

TEST(TRVEKBiquadKernels, GlidingToNewCoefficientsFollowsTheReferenceAndSplitsAcrossBlocksExactly)
{
    const std::vector<double> in = noise(6000, 3);
    for (const FormKernel& f : kFormKernels) {
        const CTRVEKBiquadCoefficients first = design(f.form, 200, 0.7), second = design(f.form, 5000, 3.0);
        KernelRunner r;
        BiquadStage split(r, f.kernel, first, 44100), whole(r, f.kernel, first, 44100);
        ReferenceBiquad ref(f.form, first, 44100);
        std::vector<double> want;
        for (size_t i = 0; i < 300; ++i)
            want.push_back(ref.step(in[i]));
        // After 300 samples the history is no longer zero, so the test also covers copying it at
        // the start of the glide.
        ref.update(second);
        for (size_t i = 300; i < in.size(); ++i)
            want.push_back(ref.step(in[i]));

        std::vector<double> a = split.process(slice(in, 0, 300)), b = whole.process(slice(in, 0, 300));
        split.update(second);
        whole.update(second);
        size_t at = 300;
        // The first four blocks cover 776 gliding samples, so the glide ends 327 samples into the
        // block of 333.
        for (size_t block : {1, 7, 256, 512, 333, 1, 2000}) { // ends inside and after the 1103-sample glide
            for (double x : split.process(slice(in, at, block)))
                a.push_back(x);
            at += block;
        }
        for (double x : split.process(slice(in, at, in.size() - at)))
            a.push_back(x);
        for (double x : whole.process(slice(in, 300, in.size() - 300)))
            b.push_back(x);

        for (size_t i = 0; i < in.size(); ++i) {
            ASSERT_EQ(a[i], want[i]) << f.name << " sample " << i;
            ASSERT_EQ(b[i], want[i]) << f.name << " sample " << i;
        }
        EXPECT_EQ(split.state().remaining, 0);
        EXPECT_EQ(split.state().current.b0, second.b0);
    }
}

TEST(TRVEKBiquadKernels, UpdatesDuringAGlideQueueTheLastAndStartItWithoutAGap)
{
    const CTRVEKBiquadCoefficients a = design(commonForm, 100, 0.7), b = design(commonForm, 1000, 0.7),
                                   c = design(commonForm, 3000, 0.7), d = design(commonForm, 8000, 0.7);
    const std::vector<double> in = noise(4000, 4);
    KernelRunner r;
    BiquadStage stage(r, CTRVEKBiquadKernels::fltbiqcommon, a, 44100);
    ReferenceBiquad ref(commonForm, a, 44100);
    stage.update(b);
    ref.update(b);
    std::vector<double> got = stage.process(slice(in, 0, 100));
    const CTRVEKBiquadState before = stage.state();
    stage.update(c); // only queued...
    stage.update(d); // ...and replaced
    // The reference has not been stepped yet, but its glide to b is already running, so d is
    // queued here too. When it is queued within the glide makes no difference to the output.
    ref.update(d);
    EXPECT_EQ(stage.state().remaining, before.remaining);
    EXPECT_EQ(stage.state().curve.c, before.curve.c);
    EXPECT_EQ(stage.state().target.b0, before.target.b0);
    EXPECT_EQ(stage.state().pending, 1);
    EXPECT_EQ(stage.state().queued.b0, d.b0);

    // The first glide has 1003 samples left; the queued one starts on the very next sample.
    for (double x : stage.process(slice(in, 100, 1003)))
        got.push_back(x);
    // Already the full length again, because the queued glide is set up as soon as the last sample
    // of the first one is done.
    EXPECT_EQ(stage.state().remaining, 1103);
    EXPECT_EQ(stage.state().pending, 0);
    EXPECT_EQ(stage.state().current.b0, b.b0);
    EXPECT_EQ(stage.state().target.b0, d.b0);
    for (double x : stage.process(slice(in, 1103, in.size() - 1103)))
        got.push_back(x);
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_EQ(got[i], ref.step(in[i])) << i;
}

TEST(TRVEKBiquadKernels, AnIdentitySectionPassesTheInputThroughAGlideToItself)
{
    const std::vector<double> in = noise(3000, 5);
    KernelRunner r;
    BiquadStage stage(r, CTRVEKBiquadKernels::fltbiqcommon, {1, 0, 0, 0, 0}, 44100);
    std::vector<double> got = stage.process(slice(in, 0, 100));
    stage.update({1, 0, 0, 0, 0});
    for (double x : stage.process(slice(in, 100, 2900)))
        got.push_back(x);
    // The two weights are rounded separately, so during the glide the sum of
    // the mixed gains can be one unit in the last place away from 1.
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_NEAR(got[i], in[i], 2.3e-16) << i;
}

TEST(TRVEKBiquadKernels, ANonFiniteInputOrHistoryDoesNotStickInTheFilter)
{
    for (double bad : {NAN, INFINITY, -INFINITY}) {
        for (bool gliding : {false, true}) {
            KernelRunner r;
            BiquadStage stage(r, CTRVEKBiquadKernels::fltbiqcommon, design(commonForm, 500, 0.7), 44100);
            if (gliding)
                stage.update(design(commonForm, 900, 1.0));
            std::vector<double> block = noise(64, 6);
            block[10] = bad;
            stage.process(block);
            // Finite output is required from the first sample of the next block; the rest of the
            // block holding the bad value is not checked. With a glide running, 128 samples stay
            // well inside its 1103, so both histories are exposed.
            for (double y : stage.process(noise(64, 7)))
                ASSERT_TRUE(std::isfinite(y)) << bad << " gliding " << gliding;
        }
    }
}

TEST(TRVEKBiquadKernels, AfterANonFiniteSetUpEveryFormPassesTheInputThroughAndGlidesFromThere)
{
    const std::vector<double> in = noise(2000, 9);
    for (const FormKernel& f : kFormKernels) {
        for (double bad : {NAN, INFINITY, -INFINITY}) {
            KernelRunner r;
            const CTRVEKBiquadCoefficients broken = {0.2, 0.4, 0.2, bad, 0.3};
            BiquadStage stage(r, f.kernel, broken, 44100);
            // Identity coefficients alone would not give this in a short form: with b0 = 1 the
            // low-pass form turns the input 1, 0, 0 into 1, 2, 1. Hence the exact comparison for
            // every kernel.
            EXPECT_EQ(stage.process(slice(in, 0, 400)), slice(in, 0, 400)) << f.name << " " << bad;
            // The glide to real coefficients starts from passing through, in every form.
            const CTRVEKBiquadCoefficients c = design(f.form, 700, 0.9);
            BiquadStage identity(r, CTRVEKBiquadKernels::fltbiqcommon, {1, 0, 0, 0, 0}, 44100);
            identity.process(slice(in, 0, 400));
            stage.update(c);
            identity.update(c);
            // The mix of identity and target lacks the form's ratios until the glide ends, so the
            // common kernel gives the expected output. The last 497 samples run after the glide.
            const std::vector<double> got = stage.process(slice(in, 400, 1600));
            const std::vector<double> want = identity.process(slice(in, 400, 1600));
            for (size_t i = 0; i < got.size(); ++i)
                ASSERT_NEAR(got[i], want[i], 1e-12) << f.name << " " << bad << " sample " << i;
        }
    }
}

TEST(TRVEKBiquadKernels, NonFiniteCoefficientsAreRefused)
{
    const CTRVEKBiquadCoefficients good = design(commonForm, 500, 0.7);
    const std::vector<double> in = noise(200, 8);
    for (double bad : {NAN, INFINITY}) {
        // Set-up passes the input through.
        KernelRunner r;
        BiquadStage fresh(r, CTRVEKBiquadKernels::fltbiqcommon, {bad, 0, 0, 0, 0}, 44100);
        EXPECT_EQ(fresh.process(in), in);

        // An update leaves the running coefficients alone.
        BiquadStage running(r, CTRVEKBiquadKernels::fltbiqcommon, good, 44100);
        ReferenceBiquad ref(commonForm, good, 44100);
        running.update({0.5, 0.1, 0.1, bad, 0.2});
        // No glide may have started. The reference is never told of the refused set, so the output
        // must match the old coefficients exactly.
        EXPECT_EQ(running.state().remaining, 0);
        const std::vector<double> got = running.process(in);
        for (size_t i = 0; i < in.size(); ++i)
            ASSERT_EQ(got[i], ref.step(in[i]));
    }
}

TEST(TRVEKBiquadKernels, AtARateTooLowForAGlideUpdatesApplyAtOnce)
{
    KernelRunner r;
    BiquadStage stage(r, CTRVEKBiquadKernels::fltbiqcommon, {1, 0, 0, 0, 0}, 10); // N = round(0.25) = 0
    ASSERT_EQ(stage.state().length, 0);
    stage.update({0.5, 0, 0, 0, 0});
    // The gain of 0.5 applies from the first sample: 2 and 4 become 1 and 2.
    EXPECT_EQ(stage.process({2, 4}), (std::vector<double>{1, 2}));
}
