/*
 * Checks the biquad cascade kernels, which run many stages in one job, against the single-stage
 * kernels run one after another. TwinCascade keeps two copies of each stage's state, sends set-ups
 * and updates to both, and passes each block through both paths before comparing outputs and
 * states. The states carry over between blocks, so the order of calls on one twin is part of a
 * test. Most tests repeat this for the runners the machine has, each forced while a guard lives.
 * The last two cover in-place runs, zero stages, the descriptors and missing arguments.
 */
#include "Audio/Kernels/CTRVEKBiquadCascadeKernels.h"
#include "Audio/Kernels/CTRVEKBiquadKernels.h"
#include "Audio/Kernels/CTRVEKBiquadState.h"
#include "Audio/Kernels/CTRVEKBufferHandle.h"

#include "Audio/Kernels/KernelRunner.h"
#include "Audio/Kernels/SignalRunnerCases.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

using namespace zul;
using test::KernelRunner;
using test::noise;

namespace {

using Cascade = CTRVEKBiquadCascadeKernels;

// Ties one filter form to its three kernels: stage runs once per stage as the reference, one runs
// a whole cascade on one channel, and pair runs it on two channels in one job.
struct CascadeForm {
    const char* name;
    const CTRVEKKernel& stage;
    const CTRVEKKernel& one;
    const CTRVEKKernel& pair;
};

// Tests pick entries by position, 0 for the common form and 4 for the notch, so reordering the
// table changes what they cover.
const CascadeForm kCascadeForms[] = {
    {"common", CTRVEKBiquadKernels::fltbiqcommon, Cascade::fltbiqcascade, Cascade::fltbiqcascade2},
    {"lp", CTRVEKBiquadKernels::fltbiqlp, Cascade::fltbiqcascadelp, Cascade::fltbiqcascade2lp},
    {"hp", CTRVEKBiquadKernels::fltbiqhp, Cascade::fltbiqcascadehp, Cascade::fltbiqcascade2hp},
    {"bp", CTRVEKBiquadKernels::fltbiqbp, Cascade::fltbiqcascadebp, Cascade::fltbiqcascade2bp},
    {"notch", CTRVEKBiquadKernels::fltbiqnotch, Cascade::fltbiqcascadenotch, Cascade::fltbiqcascade2notch},
};

// Every lane runner this machine has, in turn.
std::vector<CSignalRunners::Runner> variants()
{
    return test::runnersOf(CSignalRunners::kBiquadCascade);
}

// Must be alive while the kernels run: its base releases the forced runner at the end of each loop
// pass, before the next one is forced.
struct VariantGuard : test::ForcedRunner {
    explicit VariantGuard(CSignalRunners::Runner r) : ForcedRunner(CSignalRunners::kBiquadCascade, r) {}
};

// A stable section with random poles (radius up to 0.9995) and zeros.
CTRVEKBiquadCoefficients randomSection(std::mt19937& gen)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // The poles sit at radius r and angles plus and minus theta, inside the unit circle because r
    // stays below 1. With r = 0.5 and theta a quarter turn, the last two coefficients are about 0
    // and 0.25.
    const double r = 0.3 + 0.6995 * unit(gen), theta = test::kPi * unit(gen);
    // A braced list is evaluated left to right, so the draws come in a fixed order and a seed
    // always gives the same section.
    return {2 * unit(gen) - 1, 4 * unit(gen) - 2, 2 * unit(gen) - 1, -2 * r * std::cos(theta), r * r};
}

// Values equal bit for bit; any NaN equals any NaN (which payload survives
// an operation on two NaNs is the processor's choice, not the arithmetic's).
bool same(double a, double b)
{
    if (std::isnan(a) && std::isnan(b))
        return true;
    // Zeros of different sign count as different.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The stages of some channels twice: back to back in one block slot per
// channel for the cascade kernels, and in a slot of their own each for the
// single-stage kernel, the reference.
class TwinCascade {
public:
    // Takes one or two channels, as the arrays below have room for two. The runner and the form
    // are held by reference and must outlive the twin. Two twins built with the same arguments get
    // the same designs, since the sections are drawn in a fixed order from the seed.
    TwinCascade(KernelRunner& r, const CascadeForm& form, int channels, int stages, unsigned seed, double rate = 44100)
        : m_r(r), m_form(form), m_channels(channels), m_stages(stages), m_gen(seed)
    {
        for (int c = 0; c < channels; ++c) {
            m_blocks[c] = r.buffer(static_cast<size_t>(stages) * Cascade::kStateSamples);
            for (int s = 0; s < stages; ++s) {
                m_single[c].push_back(r.buffer(Cascade::kStateSamples));
                setUp(c, s, randomSection(m_gen), rate);
            }
        }
    }

    int32_t blockState(int c, int s) const
    {
        // Stage s begins s * kStateSamples samples into its channel's block, the layout in which
        // the cascade kernels walk from stage to stage.
        return CTRVEKBufferHandle::advance(m_blocks[c], s * Cascade::kStateSamples);
    }

    void setUp(int c, int s, const CTRVEKBiquadCoefficients& k, double rate)
    {
        both(c, s, CTRVEKBiquadKernels::fltbiqi, k, rate);
    }
    void update(int c, int s, const CTRVEKBiquadCoefficients& k) { both(c, s, CTRVEKBiquadKernels::fltbiqu, k, 0); }
    // Continues the generator that drew the initial sections, so each call gives a new design that
    // is still repeatable from the seed.
    CTRVEKBiquadCoefficients random() { return randomSection(m_gen); }

    // One block through both; expects equal outputs and equal states.
    void compare(const std::vector<std::vector<double>>& in, const std::string& what)
    {
        // The channels must have equal lengths, because the first one sets n for all.
        const int32_t n = static_cast<int32_t>(in[0].size());
        std::vector<std::vector<double>> want(m_channels);
        for (int c = 0; c < m_channels; ++c) {
            want[c] = in[c];
            // The reference sends the whole block through one stage before the next begins, each
            // stage reading the output of the one before.
            for (int s = 0; s < m_stages; ++s)
                want[c] = m_r.filter(m_form.stage, m_single[c][s], want[c]);
        }
        std::vector<std::vector<double>> got(m_channels);
        if (m_channels == 1) {
            const int32_t buffer = m_r.buffer(in[0]);
            const int32_t out = m_r.buffer(in[0].size());
            // The job's parameter carries the stage count. One handle to the first state is
            // enough, as the others follow it in the block.
            m_r.run(m_form.one, n, m_stages, {out, m_blocks[0], buffer});
            got[0] = m_r.read(out, in[0].size());
            m_r.ctx.releaseSlot(buffer);
            m_r.ctx.releaseSlot(out);
        } else {
            const int32_t a = m_r.buffer(in[0]), b = m_r.buffer(in[1]);
            // A pair job writes both channels into one buffer, the first in samples 0 to n - 1 and
            // the second in n to 2n - 1.
            const int32_t out = m_r.buffer(2 * in[0].size());
            m_r.run(m_form.pair, n, m_stages, {out, m_blocks[0], m_blocks[1], a, b});
            const std::vector<double> both = m_r.read(out, 2 * in[0].size());
            got[0].assign(both.begin(), both.begin() + n);
            got[1].assign(both.begin() + n, both.end());
            for (int32_t h : {a, b, out})
                m_r.ctx.releaseSlot(h);
        }
        // A failed ASSERT leaves this function only; the calling test goes on to its next block.
        for (int c = 0; c < m_channels; ++c) {
            for (int32_t i = 0; i < n; ++i)
                ASSERT_TRUE(same(got[c][i], want[c][i]))
                    << what << ": channel " << c << " sample " << i << " " << got[c][i] << " != " << want[c][i];
            for (int s = 0; s < m_stages; ++s) {
                const CTRVEKBiquadState& g = m_r.at<CTRVEKBiquadState>(blockState(c, s));
                const CTRVEKBiquadState& w = m_r.at<CTRVEKBiquadState>(m_single[c][s]);
                // Equal outputs do not prove equal histories: a wrong one might be heard only in a
                // later block.
                ASSERT_TRUE(same(g.w1, w.w1) && same(g.w2, w.w2) && same(g.f1, w.f1) && same(g.f2, w.f2))
                    << what << ": history of channel " << c << " stage " << s;
                // The glide position and the coefficients in use must match exactly, with no
                // allowance for NaN.
                ASSERT_EQ(g.remaining, w.remaining) << what;
                ASSERT_EQ(std::memcmp(&g.current, &w.current, sizeof g.current), 0) << what;
            }
        }
    }

private:
    KernelRunner& m_r;
    const CascadeForm& m_form;
    int m_channels, m_stages;
    std::mt19937 m_gen;
    int32_t m_blocks[2] = {-1, -1};
    std::vector<int32_t> m_single[2];

    // Both copies read the same coefficient record, which is released only after the second run.
    void both(int c, int s, const CTRVEKKernel& kernel, const CTRVEKBiquadCoefficients& k, double rate)
    {
        const int32_t coefficients = m_r.record(k);
        m_r.run(kernel, 5, rate, {blockState(c, s), coefficients});
        m_r.run(kernel, 5, rate, {m_single[c][s], coefficients});
        m_r.ctx.releaseSlot(coefficients);
    }
};

std::vector<std::vector<double>> signals(int channels, size_t n, unsigned seed, double scale = 1)
{
    std::vector<std::vector<double>> in;
    for (int c = 0; c < channels; ++c) {
        // Each channel gets its own seed, so stereo channels that were swapped or mixed would not
        // match the reference.
        in.push_back(noise(n, seed + 101 * c));
        for (double& x : in.back())
            x *= scale;
    }
    return in;
}

TEST(TRVEKBiquadCascadeKernels, EveryFormLaneRunnerAndLayoutEqualsTheStagesRunOneByOne)
{
    // Block lengths shorter and longer than the stages' skew and on both
    // sides of the short passes' bound (kShortPassSamples), stage counts
    // that fill the runners' passes partly, wholly and several times, up to
    // more than one job's lanes hold (the cascade then runs in groups); 24,
    // 28 and 31 stereo stages fill six to eight vectors of the widest lanes.
    const int32_t lengths[] = {1, 7, 8, 9, 16, 17, 64, 65, 100, 512};
    const int stageCounts[] = {1, 2, 3, 4, 5, 8, 9, 17, 24, 28, 31, 33};
    for (CSignalRunners::Runner variant : variants()) {
        VariantGuard guard(variant);
        for (const CascadeForm& form : kCascadeForms)
            for (int channels = 1; channels <= 2; ++channels)
                for (int stages : stageCounts) {
                    KernelRunner r;
                    // The seed differs for each pair of channel and stage counts: 3 stages in
                    // stereo give 17 * 3 + 2 = 53.
                    TwinCascade twin(r, form, channels, stages, 17u * stages + channels);
                    unsigned seed = 1;
                    // One twin runs through all lengths, so every block after the first starts
                    // from the histories the previous length left.
                    for (int32_t n : lengths)
                        twin.compare(signals(channels, n, seed++),
                                     std::string(form.name) + " runner " + test::runnerName(variant) + ", " +
                                         std::to_string(channels) + " ch, " + std::to_string(stages) + " stages, n " +
                                         std::to_string(n));
                }
    }
}

TEST(TRVEKBiquadCascadeKernels, DenormalSignalsAndHistoriesGiveTheSameBits)
{
    for (CSignalRunners::Runner variant : variants()) {
        VariantGuard guard(variant);
        for (int channels = 1; channels <= 2; ++channels) {
            KernelRunner r;
            TwinCascade twin(r, kCascadeForms[0], channels, 6, 5u + channels);
            // Input in the denormal range, then an impulse whose tail decays through it.
            twin.compare(signals(channels, 512, 3, 1e-310), "denormal input");
            // 1e-300 is still a normal number. A pole of radius 0.9 shrinks it by a factor of 1e8,
            // into the denormal range, in about 175 samples; the silent blocks that follow give
            // slower poles another 20480 samples.
            std::vector<std::vector<double>> impulse(channels, std::vector<double>(512, 0.0));
            for (auto& ch : impulse)
                ch[0] = 1e-300;
            twin.compare(impulse, "impulse");
            for (int block = 0; block < 40; ++block)
                twin.compare(std::vector<std::vector<double>>(channels, std::vector<double>(512, 0.0)),
                             "decay " + std::to_string(block));
        }
    }
}

TEST(TRVEKBiquadCascadeKernels, NonFiniteInputIsClearedFromEveryStageAtTheEndOfTheJobAsByTheStages)
{
    const double bads[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()};
    for (CSignalRunners::Runner variant : variants()) {
        VariantGuard guard(variant);
        // The positions cover the first sample, one inside the block and one so late that only six
        // samples follow it before the job ends.
        for (double bad : bads)
            for (int channels = 1; channels <= 2; ++channels)
                for (int32_t at : {0, 40, 505}) {
                    KernelRunner r;
                    TwinCascade twin(r, kCascadeForms[0], channels, 4, 9u);
                    std::vector<std::vector<double>> in = signals(channels, 512, 4);
                    // In stereo only the second channel gets the bad sample, so the first shows
                    // whether it leaks across.
                    in[channels - 1][at] = bad;
                    twin.compare(in, "bad sample at " + std::to_string(at));
                    // A finite block shows that both paths go on alike from what the bad one left.
                    // A history that is NaN on one side and finite on the other fails the
                    // comparison.
                    twin.compare(signals(channels, 512, 5), "next block");
                }
    }
}

TEST(TRVEKBiquadCascadeKernels, GlidesAndPassingThroughRunAsTheStagesAndTheLanesTakeOverAfterwards)
{
    for (CSignalRunners::Runner variant : variants()) {
        VariantGuard guard(variant);
        for (int channels = 1; channels <= 2; ++channels) {
            KernelRunner r;
            TwinCascade twin(r, kCascadeForms[4], channels, 4, 21u);
            twin.compare(signals(channels, 300, 1), "before");
            // A glide of 1103 samples on one stage, with a queued second update.
            twin.update(channels - 1, 2, twin.random());
            twin.compare(signals(channels, 500, 2), "glide");
            twin.update(channels - 1, 2, twin.random());
            // Two glides of 1103 samples in a row end 2206 samples after the first update: 500
            // passed in the block above and 1706 pass here, which is inside the fourth block. The
            // last two blocks then run without a glide.
            for (int block = 0; block < 6; ++block)
                twin.compare(signals(channels, 512, 3 + block), "glide " + std::to_string(block));
            // A set-up with a non-finite coefficient passes through until its first glide has ended.
            twin.setUp(0, 1, {0.5, NAN, 0.1, 0.2, 0.3}, 44100);
            twin.compare(signals(channels, 512, 10), "passing through");
            twin.update(0, 1, twin.random());
            // A glide of 1103 samples ends 79 samples into the third of these blocks, so the
            // switch from passing through to filtering falls inside a job.
            for (int block = 0; block < 4; ++block)
                twin.compare(signals(channels, 512, 11 + block), "after passing through " + std::to_string(block));
        }
    }
}

TEST(TRVEKBiquadCascadeKernels, RunsInPlaceAndWithoutStagesCopies)
{
    KernelRunner r;
    TwinCascade twin(r, kCascadeForms[0], 1, 3, 2u);
    const std::vector<double> in = noise(200, 7);
    const int32_t buffer = r.buffer(in);
    // Output and input are the same buffer, so a sample must be read before its place is
    // overwritten.
    r.run(Cascade::fltbiqcascade, 200, 3, {buffer, twin.blockState(0, 0), buffer});
    const std::vector<double> inPlace = r.read(buffer, 200);
    // The same block again through fresh stages of the same design.
    KernelRunner r2;
    // The same seed and shape repeat the design, while the states are new; the first twin's states
    // have already moved on.
    TwinCascade fresh(r2, kCascadeForms[0], 1, 3, 2u);
    const int32_t a = r2.buffer(in), out = r2.buffer(200);
    r2.run(Cascade::fltbiqcascade, 200, 3, {out, fresh.blockState(0, 0), a});
    EXPECT_EQ(inPlace, r2.read(out, 200));
    // With a stage count of 0 the input must replace the filtered samples that the run before left
    // in out.
    r2.run(Cascade::fltbiqcascade, 200, 0, {out, fresh.blockState(0, 0), a});
    EXPECT_EQ(r2.read(out, 200), in);
}

TEST(TRVEKBiquadCascadeKernels, DescriptorsAndTheirStageKernels)
{
    for (const CascadeForm& form : kCascadeForms) {
        EXPECT_EQ(form.one.argCount, 3);
        // The masks follow the argument order, output first and then states: bits 0 and 1 for one
        // channel, bits 0 to 2 for a pair with its two state blocks. The inputs are not marked as
        // written.
        EXPECT_EQ(form.one.writeMask, 3u);
        EXPECT_EQ(form.pair.argCount, 5);
        EXPECT_EQ(form.pair.writeMask, 7u);
        // The lookup goes by the address of the stage descriptor and must return the table's own
        // object, not an equal one.
        EXPECT_EQ(Cascade::forStage(&form.stage), &form.one);
        EXPECT_EQ(Cascade::pairForStage(&form.stage), &form.pair);
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(std::string(form.one.name).rfind("TRVEK_fltbiqcascade", 0), 0u);
    }
    // A set-up kernel has no cascade counterpart and a null stage is accepted; both give null.
    EXPECT_EQ(Cascade::forStage(&CTRVEKBiquadKernels::fltbiqi), nullptr);
    EXPECT_EQ(Cascade::pairForStage(nullptr), nullptr);
    // A missing argument silences both outputs of a pair job.
    KernelRunner r;
    // Starts at 3.0 so that silence has to be written; the eight samples are two channels of four.
    const int32_t out = r.buffer(std::vector<double>(8, 3.0));
    const int32_t in = r.buffer(4);
    r.run(Cascade::fltbiqcascade2, 4, 1, {out, CTRVEKBufferHandle::kNone, CTRVEKBufferHandle::kNone, in, in});
    EXPECT_EQ(r.read(out, 8), std::vector<double>(8, 0.0));
}

} // namespace
