/*
 * Checks how the leveler folds channels into a common level and blends each channel with it, and
 * that no buffer reference is lost on the way. Channels fills input buffers with noise and
 * computes the extreme and the mean independently in plain loops. The reduction cases swap in
 * kernels that log their input counts to g_jobs, while the mixer cases compare output samples and
 * handles. Results carry a reference that the caller must release, after which the slot count has
 * to match the one taken before the step.
 */
#include "Audio/Kernels/CTRVEKSignalKernels.h"
#include "Audio/Modules/CModLevelerMixer.h"

#include "Audio/Kernels/KernelRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace zul;
using test::KernelRunner;

namespace {

constexpr int32_t kBlock = 48;

// Kernels that run the real ones and log how many inputs each job had.
std::string g_jobs;
// The kernel to run is a template argument because a job hands the function nothing to find it by;
// each instance is thus a plain function that fits the kernel table. The log is a global for the
// same reason and has to be cleared before each reduction.
template <const CTRVEKKernel& Real> void logged(CTRVEKJob* job)
{
    // The output buffer counts as an argument too, so max4 with its 5 arguments logs a 4.
    g_jobs += std::to_string(Real.argCount - 1);
    Real.function(job);
}
const CTRVEKKernel kMax4 = {logged<CTRVEKSignalKernels::max4>, 5, 1, "max4"};
const CTRVEKKernel kMax3 = {logged<CTRVEKSignalKernels::max3>, 4, 1, "max3"};
const CTRVEKKernel kMax2 = {logged<CTRVEKSignalKernels::max2>, 3, 1, "max2"};

// Owns one reference to each input buffer and releases it at the end. The runner has to outlive
// it, so declare it after the runner.
struct Channels {
    KernelRunner& r;
    std::vector<std::vector<double>> values;
    std::vector<int32_t> handles;

    Channels(KernelRunner& runner, int32_t count) : r(runner)
    {
        for (int32_t i = 0; i < count; ++i) {
            // A seed per channel makes the channels differ, so the extreme moves from one to
            // another.
            values.push_back(test::noise(kBlock, 100 + unsigned(i), 0, 1));
            handles.push_back(r.buffer(values.back()));
        }
    }
    ~Channels()
    {
        for (int32_t h : handles)
            r.ctx.releaseSlot(h);
    }
    // Starting from channel 0 and comparing it with itself is harmless and makes one channel its
    // own extreme.
    double extreme(size_t i, bool minimum) const
    {
        double e = values[0][i];
        for (const std::vector<double>& v : values)
            e = minimum ? std::min(e, v[i]) : std::max(e, v[i]);
        return e;
    }
    double mean(size_t i) const
    {
        double s = 0;
        for (const std::vector<double>& v : values)
            s += v[i];
        return s / double(values.size());
    }
};

CModLevelerSettings settings(double mode, double mix, double linking)
{
    CModLevelerSettings s;
    s.setMode(mode);
    s.setMix(mix);
    s.setLinking(linking);
    return s;
}

int32_t runnerSlotsInUse(KernelRunner& r)
{
    int32_t used = 0;
    // Walks the whole slot table, so a slot leaked anywhere by a step raises the count.
    for (int32_t h = 0; h < CTRVEKContext::kSlotCount; ++h)
        used += r.ctx.slotRefCount(h) > 0;
    return used;
}

// Every slot that a step took is back in the free list once its results are released.
void expectOnlyInputsHeld(KernelRunner& r, const Channels& in, int32_t slotsBefore)
{
    // The one reference left is the one that Channels holds.
    for (int32_t h : in.handles)
        EXPECT_EQ(r.ctx.slotRefCount(h), 1);
    EXPECT_EQ(runnerSlotsInUse(r), slotsBefore);
}

} // namespace

TEST(LevelerReduction, FoldsFourInputsPerJob)
{
    // A job with k inputs replaces them by one result and so lowers the number of buffers by k -
    // 1. Eight channels go 8, 5, 2, 1 with jobs of 4, 4 and 2 inputs; 32 channels take ten jobs of
    // 4, which leave 2, and a last job of 2.
    const struct {
        int32_t channels;
        const char* jobs;
    } cases[] = {{1, ""},   {2, "2"},  {3, "3"},   {4, "4"},           {5, "42"},
                 {6, "43"}, {7, "44"}, {8, "442"}, {32, "44444444442"}};
    for (const auto& c : cases) {
        KernelRunner r;
        Channels in(r, c.channels);
        // Counted after the inputs exist, so they are part of the level to return to.
        const int32_t before = runnerSlotsInUse(r);
        CModLevelerReduction maximum;
        maximum.setKernels(&kMax4, &kMax3, &kMax2, false);
        maximum.setContext(&r.ctx);
        g_jobs.clear();
        const int32_t out = maximum.reduce(in.handles.data(), c.channels, kBlock, 1.0);
        EXPECT_EQ(g_jobs, c.jobs) << c.channels;
        if (c.channels == 1) {
            EXPECT_EQ(out, in.handles[0]); // the input itself, one more reference
        }
        const std::vector<double> got = r.read(out, kBlock);
        for (size_t i = 0; i < kBlock; ++i)
            ASSERT_EQ(got[i], in.extreme(i, false)) << c.channels;
        // For a single channel this drops only the extra reference and the input buffer stays
        // alive.
        r.ctx.releaseSlot(out);
        expectOnlyInputsHeld(r, in, before);
    }
}

TEST(LevelerMixer, LinkingOffPassesEveryInputBufferOnWithoutAJob)
{
    KernelRunner r;
    Channels in(r, 3);
    CModLevelerMixer mixer;
    mixer.setContext(&r.ctx);
    for (double mode : {0.0, 1.0}) {
        for (double mix : {0.0, 0.5, 1.0}) {
            int32_t out[3] = {};
            ASSERT_EQ(mixer.process(settings(mode, mix, 0.0), in.handles.data(), 3, kBlock, out), 3);
            for (int32_t i = 0; i < 3; ++i) {
                EXPECT_EQ(out[i], in.handles[size_t(i)]);
                // One reference belongs to Channels and one to the output array; without the
                // release below, the count would grow with each combination of mode and mix.
                EXPECT_EQ(r.ctx.slotRefCount(out[i]), 2);
                r.ctx.releaseSlot(out[i]);
            }
        }
    }
}

TEST(LevelerMixer, FormsTheCommonLevelAndBlendsEachChannelWithIt)
{
    enum Want { kMax, kMin, kMean, kBlend };
    const struct {
        int32_t channels;
        double mode, mix, linking;
        int32_t outputs;
        Want want;
    } cases[] = {
        {2, 0, 0, 1, 1, kMax},
        {2, 1, 0, 1, 1, kMin},
        {5, 0, 0, 1, 1, kMax},
        {7, 1, 0, 1, 1, kMin},
        {2, 0, 1, 1, 1, kMean},
        {1, 0, 1, 1, 1, kMean},
        {3, 0, 0.5, 0.5, 3, kBlend},
        {6, 1, 0.25, 0.8, 6, kBlend},
        // Values within 2^-52 of 0 or 1 count as 0 or 1.
        {2, 0, 0x1p-53, 1 - 0x1p-53, 1, kMax},
    };
    for (const auto& c : cases) {
        KernelRunner r;
        Channels in(r, c.channels);
        const int32_t before = runnerSlotsInUse(r);
        CModLevelerMixer mixer;
        mixer.setContext(&r.ctx);
        int32_t out[32] = {};
        const CModLevelerSettings s = settings(c.mode, c.mix, c.linking);
        ASSERT_EQ(mixer.process(s, in.handles.data(), c.channels, kBlock, out), c.outputs) << c.channels;
        for (int32_t k = 0; k < c.outputs; ++k) {
            const std::vector<double> got = r.read(out[k], kBlock);
            for (size_t i = 0; i < kBlock; ++i) {
                const double e = in.extreme(i, c.mode != 0), a = in.mean(i);
                // The common level moves from the extreme to the mean as mix rises, and each
                // channel keeps the share 1 - linking of its distance from it. With mix and
                // linking at 0.5, an extreme of 0.8 and a mean of 0.6 give the level 0.7, and a
                // channel at 0.4 comes out at 0.7 + 0.5 * (0.4 - 0.7) = 0.55.
                const double level = e + c.mix * (a - e);
                // The fully linked cases name the extreme or the mean directly instead of the
                // general formula, so the near-0 and near-1 case is held to the plain maximum.
                const double want = c.want == kMax || c.want == kMin ? e
                                    : c.want == kMean                ? a
                                                      : level + (1 - c.linking) * (in.values[size_t(k)][i] - level);
                ASSERT_NEAR(got[i], want, 1e-15) << c.channels << " channels, output " << k << " sample " << i;
            }
            r.ctx.releaseSlot(out[k]);
        }
        expectOnlyInputsHeld(r, in, before);
    }
}

TEST(LevelerMixer, OneChannelFullyLinkedIsTheInputBufferItself)
{
    KernelRunner r;
    Channels in(r, 1);
    CModLevelerMixer mixer;
    mixer.setContext(&r.ctx);
    int32_t out[1] = {};
    ASSERT_EQ(mixer.process(settings(0, 0, 1), in.handles.data(), 1, kBlock, out), 1);
    // The extreme and the mean of one channel are the channel itself, so its handle comes back
    // with one more reference, released below.
    EXPECT_EQ(out[0], in.handles[0]);
    r.ctx.releaseSlot(out[0]);
}

TEST(LevelerSettings, ModeRoundsHalfAwayFromZeroAndLinkingSetsTheOutputCount)
{
    CModLevelerSettings s;
    s.setMode(0.49);
    EXPECT_FALSE(s.useMinimum);
    s.setMode(0.5);
    EXPECT_TRUE(s.useMinimum);
    // -0.5 rounds to -1, and a rounded mode other than 0 selects the minimum.
    s.setMode(-0.5);
    EXPECT_TRUE(s.useMinimum);
    const struct {
        double linking;
        int32_t outputs;
    } cases[] = {{0, 4}, {0x1p-53, 4}, {0.6, 4}, {0.8, 4}, {1 - 0x1p-53, 1}, {1, 1}};
    // Only full linking merges the group into one output. 1 - 2^-53 already counts as full, while
    // 0.8 still needs an output for each of the 4 channels.
    for (const auto& c : cases) {
        s.setLinking(c.linking);
        EXPECT_EQ(s.outputCountFor(4), c.outputs) << c.linking;
    }
}
