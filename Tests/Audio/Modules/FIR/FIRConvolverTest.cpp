/*
 * Compares a block-based FIR convolver with a convolution summed directly. The fixture's make
 * builds a convolver from taps, run sends a signal through it in pieces of random length, and
 * directOutput gives the value to expect. The output lags by the block size B, and input from
 * before the start counts as equal to the first sample, so a signal begins without a step up from
 * zero.
 */
#include "Audio/FFT/CFIRConvolver.h"
#include "Audio/Kernels/CTRVEKContext.h"
#include "Core/CError.h"

#include "Audio/FFT/RandomValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace zul {
namespace {

using test::randomValues;

// Output t of the taps convolved with x and delayed, the input before sample
// `origin` taken as equal to x[origin].
double directOutput(const std::vector<double>& h, const std::vector<double>& x, int64_t t, int64_t delay,
                    int64_t origin = 0)
{
    long double sum = 0;
    for (size_t s = 0; s < h.size(); ++s) {
        // With t = 10 and a delay of 4, tap 2 reads x[4], while tap 7 would need x[-1] and gets
        // x[origin] instead.
        const int64_t i = t - delay - int64_t(s);
        sum += h[s] * (long double)(i >= origin ? x[size_t(i)] : x[size_t(origin)]);
    }
    return double(sum);
}

class FIRConvolverTest : public testing::Test {
protected:
    std::unique_ptr<CTRVEKContext> ctx = std::make_unique<CTRVEKContext>();

    std::unique_ptr<CFIRConvolver> make(int32_t B, const std::vector<double>& h)
    {
        // The slot's size is in bytes, 8 for a double.
        const int32_t taps = ctx->allocSlot(int32_t(h.size()) * 8 + 8);
        std::copy(h.begin(), h.end(), ctx->slotSamples(taps));
        auto conv = std::make_unique<CFIRConvolver>(*ctx, B);
        // build hands back null or an error object that the caller has to delete. The taps are
        // needed only during the call, as the slot is released before the convolver runs.
        CError* error = conv->build(taps, int32_t(h.size()));
        EXPECT_EQ(error, nullptr);
        delete error;
        ctx->releaseSlot(taps);
        return conv;
    }

    // Runs x through in pieces of varying length; the start flags are set
    // again before the block that begins at restartAt.
    std::vector<double> run(CFIRConvolver& conv, const std::vector<double>& x, unsigned seed,
                            size_t restartAt = SIZE_MAX)
    {
        std::mt19937 rng(seed);
        const int32_t in = ctx->allocSlot(700 * 8);
        const int32_t out = ctx->allocSlot(700 * 8);
        std::vector<double> y;
        for (size_t done = 0; done < x.size();) {
            // A piece has 1 to 700 samples, never more than the 700 doubles the slots hold.
            int32_t n = std::min<int32_t>(int32_t(x.size() - done), 1 + int32_t(rng() % 700));
            // Cuts the piece short so that a block begins exactly at restartAt: with a restart at
            // 9001, done at 8800 and n at 500, n becomes 201. Without this the comparison below
            // could step over the restart.
            if (done < restartAt && done + n > restartAt)
                n = int32_t(restartAt - done);
            if (done == restartAt)
                conv.setStartFlags();
            std::copy(x.begin() + done, x.begin() + done + n, ctx->slotSamples(in));
            // A huge value in the output slot makes a sample that process leaves unwritten fail
            // the comparison.
            std::fill(ctx->slotSamples(out), ctx->slotSamples(out) + n, 1e300);
            // start sees the block's input before process does, in every block.
            conv.start(in);
            conv.process(in, out, n);
            y.insert(y.end(), ctx->slotSamples(out), ctx->slotSamples(out) + n);
            done += size_t(n);
        }
        ctx->releaseSlot(in);
        ctx->releaseSlot(out);
        return y;
    }
};

TEST_F(FIRConvolverTest, OutputIsTheDirectConvolutionDelayedByTheBlockSize)
{
    const std::vector<double> x = randomValues(40000, 7);
    for (size_t tapCount : {size_t(518), size_t(54), size_t(5)}) {
        const std::vector<double> h = randomValues(tapCount, unsigned(tapCount));
        // Undelayed once; a delay of B shifts it, the first B outputs seeing x[0] only.
        std::vector<double> undelayed(x.size());
        for (size_t t = 0; t < x.size(); ++t)
            undelayed[t] = directOutput(h, x, int64_t(t), 0);
        // At t = -1 all indices lie before the signal, so this is x[0] times the sum of the taps.
        const double before = directOutput(h, x, -1, 0);
        for (int order = 0; order <= 14; ++order) {
            const int32_t B = 1 << order;
            auto conv = make(B, h);
            EXPECT_EQ(conv->latency(), B);
            const std::vector<double> y = run(*conv, x, unsigned(order));
            for (size_t t = 0; t < x.size(); ++t)
                ASSERT_NEAR(y[t], t >= size_t(B) ? undelayed[t - B] : before, 1e-11)
                    << "B " << B << " taps " << tapCount << " t " << t;
        }
    }
}

TEST_F(FIRConvolverTest, BlockSizesBelowThePartitionComputeTheirFirstTapsDirectly)
{
    const std::vector<double> h = randomValues(100, 3);
    struct Case {
        // Up to a B of 16 the direct taps are 32 - B, for example 32 - 8 = 24; from 32 on there
        // are none. A filter shorter than that is computed directly as a whole and has no
        // segments, as the three taps below show.
        int32_t B, direct;
    } cases[] = {{1, 31}, {8, 24}, {16, 16}, {32, 0}, {1024, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(make(c.B, h)->directTapCount(), c.direct) << c.B;
    EXPECT_EQ(make(1, randomValues(3, 1))->directTapCount(), 3);
    EXPECT_EQ(make(1, randomValues(3, 1))->partitions().segmentCount(), 0);
}

TEST_F(FIRConvolverTest, RestartContinuesFromTheBlockFirstSampleWithoutAJump)
{
    const std::vector<double> h = randomValues(300, 11);
    const std::vector<double> x = randomValues(20000, 12);
    const size_t restartAt = 9001;
    for (int32_t B : {1, 4, 128, 1024}) {
        auto conv = make(B, h);
        const std::vector<double> y = run(*conv, x, 5, restartAt);
        // Earlier outputs are not compared. From here on the input before sample 9001 must count
        // as x[9001], whatever was really played.
        for (size_t t = restartAt; t < x.size(); ++t)
            ASSERT_NEAR(y[t], directOutput(h, x, int64_t(t), B, int64_t(restartAt)), 1e-11) << B << " " << t;
    }
    // A steady level stays where it is across the restart.
    auto conv = make(4, h);
    // For a constant input the assumed past equals the real one, so the output is the level times
    // the taps' sum from the very first sample.
    const std::vector<double> level(5000, 0.75);
    const std::vector<double> y = run(*conv, level, 9, 2500);
    double sum = 0;
    for (double v : h)
        sum += v;
    for (size_t t = 0; t < y.size(); ++t)
        ASSERT_NEAR(y[t], 0.75 * sum, 1e-12) << t;
}

} // namespace
} // namespace zul
