/*
 * Checks the partitioned FFT convolver from its kernels up to whole runs. The first tests compare
 * the spectrum products, the collector kernel and the pooled transforms with values computed
 * directly; the next compare the segment plans with an exhaustive search; the rest mostly feed
 * signals through a built plan and compare with a plain convolution sum. A typical test puts an
 * impulse response into context slots, wraps it in a source, lets buildPartitions consume that
 * source, and then streams input with start once and process repeatedly. Slots and pooled set-ups
 * belong to the test's context, which has to outlive the convolvers.
 */
#include "Audio/FFT/CTRVEKConvolver.h"
#include "Audio/FFT/CTRVEKConvolverSegment.h"
#include "Audio/FFT/CTRVEKFFTKernels.h"
#include "Audio/FFT/CTRVEKImpulseSource.h"
#include "Audio/FFT/CTRVEKRealDFT.h"
#include "Audio/FFT/CTRVEKRealDFTWorkspace.h"
#include "Audio/FFT/Primitives/CRealFFT.h"
#include "Audio/Kernels/CTRVEKBufferHandle.h"
#include "Audio/Kernels/CTRVEKContext.h"
#include "Core/CError.h"

#include "Audio/FFT/RandomValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace zul;

using zul::test::randomValues;

namespace {

class ConvolverTest : public testing::Test {
protected:
    // As a member it is destroyed after the convolvers local to a test body, which give their
    // slots and set-ups back to it.
    std::unique_ptr<CTRVEKContext> ctx = std::make_unique<CTRVEKContext>();

    int32_t slotWith(const std::vector<double>& values)
    {
        // Sizes are in bytes: 8 for a double, plus 8, so an empty vector still asks for a slot of
        // 8 bytes.
        const int32_t h = ctx->allocSlot(int32_t(values.size() * 8) + 8);
        std::copy(values.begin(), values.end(), ctx->slotSamples(h));
        return h;
    }
    std::vector<double> read(int32_t h, size_t n) const
    {
        const double* p = ctx->slotSamples(h);
        return std::vector<double>(p, p + n);
    }

    // The impulse response in chunks of at most chunkSize samples.
    struct Impulse {
        // The next links point into this vector's storage. Moving an Impulse keeps them valid; a
        // copy's links would still point at the original's chunks.
        std::vector<CTRVEKImpulseChunk> chunks;
        // Points into chunks, so the Impulse has to outlive the source.
        CTRVEKImpulseSource source() { return {chunks.empty() ? nullptr : &chunks[0], 0}; }
    };
    Impulse impulseOf(const std::vector<double>& h, size_t chunkSize)
    {
        Impulse imp;
        for (size_t i = 0; i < h.size(); i += chunkSize) {
            std::vector<double> part(h.begin() + i, h.begin() + std::min(h.size(), i + chunkSize));
            imp.chunks.push_back({ctx.get(), slotWith(part), int32_t(part.size()), nullptr});
        }
        // Linked only once all chunks are in place, because push_back may move them. The test on i
        // + 1 also holds for an empty list, where size() - 1 would wrap around.
        for (size_t i = 0; i + 1 < imp.chunks.size(); ++i)
            imp.chunks[i].next = &imp.chunks[i + 1];
        return imp;
    }

    // Runs the convolver over x in pieces of varying length, each in fresh
    // buffers whose stale contents must not show through, as a host feeds it.
    std::vector<double> run(CTRVEKConvolver& conv, const std::vector<double>& x, unsigned seed)
    {
        std::mt19937 rng(seed);
        const int32_t in = ctx->allocSlot(700 * 8);
        const int32_t out = ctx->allocSlot(700 * 8);
        std::vector<double> y;
        for (size_t done = 0; done < x.size();) {
            const int32_t n = std::min<int32_t>(int32_t(x.size() - done), 1 + int32_t(rng() % 700));
            std::copy(x.begin() + done, x.begin() + done + n, ctx->slotSamples(in));
            // A sample that process leaves alone or adds to instead of overwriting shows up as
            // about 1e300.
            std::fill(ctx->slotSamples(out), ctx->slotSamples(out) + n, 1e300);
            // start needs the first piece already in the buffer: its first sample stands in for
            // the input before time zero. It comes once, before the first process call.
            if (done == 0)
                conv.start(in);
            conv.process(in, out, n);
            const std::vector<double> piece = read(out, size_t(n));
            y.insert(y.end(), piece.begin(), piece.end());
            done += size_t(n);
        }
        ctx->releaseSlot(in);
        ctx->releaseSlot(out);
        return y;
    }
};

// Output t of the convolution delayed by `delay`, the input before its start
// taken as equal to its first sample.
double directOutput(const std::vector<double>& h, const std::vector<double>& x, int64_t t, int64_t delay)
{
    long double sum = 0;
    for (size_t s = 0; s < h.size(); ++s) {
        // With delay 256, output 10 and s = 0 give i = -246, so x[0] is used; all outputs before
        // the delay therefore equal x[0] times the sum of h.
        const int64_t i = t - delay - int64_t(s);
        sum += h[s] * (long double)(i >= 0 ? x[size_t(i)] : x[0]);
    }
    return double(sum);
}

TEST_F(ConvolverTest, SpectrumProductsTreatBinsZeroAndHalfAsReal)
{
    // Bins 0 and 8 have no imaginary part and share the first pair: value 0 holds bin 0, value 1
    // bin 8. Bin k between them lies at values 2k and 2k + 1.
    const int q = 3; // P = 8: 9 bins, 16 values
    const std::vector<double> a = randomValues(16, 1), b = randomValues(16, 2), base = randomValues(16, 3);
    struct Range {
        int first, count;
    };
    // The ranges take both real bins, one of them or neither: {0, 1} must leave value 1 alone
    // though it shares a pair with bin 0, and {5, 4} ends on bin 8.
    for (const Range r : {Range{0, 9}, Range{0, 1}, Range{1, 8}, Range{2, 3}, Range{5, 4}}) {
        for (bool add : {false, true}) {
            const int32_t out = slotWith(base), ha = slotWith(a), hb = slotWith(b);
            ctx->runKernel3(add ? CTRVEKFFTKernels::convmultadd : CTRVEKFFTKernels::convmult,
                            CTRVEKFFTKernels::packCount(r.count, q), r.first, out, ha, hb);
            // Starting from base also checks that bins outside the range stay as they were.
            std::vector<double> want = base;
            for (int k = r.first; k < r.first + r.count; ++k) {
                if (k == 0 || k == 8) {
                    const int v = k == 0 ? 0 : 1;
                    want[v] = (add ? base[v] : 0.0) + a[v] * b[v];
                } else {
                    const double re = a[2 * k] * b[2 * k] - a[2 * k + 1] * b[2 * k + 1];
                    const double im = a[2 * k] * b[2 * k + 1] + a[2 * k + 1] * b[2 * k];
                    want[2 * k] = (add ? base[2 * k] : 0.0) + re;
                    want[2 * k + 1] = (add ? base[2 * k + 1] : 0.0) + im;
                }
            }
            const std::vector<double> got = read(out, 16);
            for (int i = 0; i < 16; ++i)
                EXPECT_NEAR(got[i], want[i], 1e-15) << "first " << r.first << " count " << r.count << " value " << i;
            for (int32_t h : {out, ha, hb})
                ctx->releaseSlot(h);
        }
    }
}

// The segments multiply a block's input spectrum into all accumulators at
// once; each must end as TRVEK_convmult (fresh) or TRVEK_convmultadd leaves it.
TEST_F(ConvolverTest, MultiplyEachDoesWhatTheProductKernelsDo)
{
    for (const int q : {1, 3, 6}) {
        const int values = 2 << q;
        const std::vector<double> x = randomValues(size_t(values), 50u + q);
        std::vector<int32_t> spectra, viaKernels, viaEach;
        std::vector<const double*> spectrumData;
        std::vector<double*> eachData;
        bool accumulate[4];
        for (int i = 0; i < 4; ++i) {
            const std::vector<double> start = randomValues(size_t(values), 60u + i);
            spectra.push_back(slotWith(randomValues(size_t(values), 70u + i)));
            viaKernels.push_back(slotWith(start));
            viaEach.push_back(slotWith(start));
            spectrumData.push_back(ctx->slotSamples(spectra[i]));
            // These pointers are kept while more slots are allocated, so allocating must not move
            // the existing ones.
            eachData.push_back(ctx->slotSamples(viaEach[i]));
            accumulate[i] = i != 2;
        }
        const int32_t input = slotWith(x);
        for (int i = 0; i < 4; ++i)
            ctx->runKernel3(accumulate[i] ? CTRVEKFFTKernels::convmultadd : CTRVEKFFTKernels::convmult,
                            CTRVEKFFTKernels::packCount((1 << q) + 1, q), 0.0, viaKernels[i], input, spectra[i]);
        CTRVEKFFTKernels::multiplyEach(ctx->slotSamples(input), spectrumData.data(), eachData.data(), accumulate, 4, q);
        for (int i = 0; i < 4; ++i) {
            const std::vector<double> got = read(viaEach[i], size_t(values));
            const std::vector<double> want = read(viaKernels[i], size_t(values));
            EXPECT_EQ(got, want) << "q " << q << " spectrum " << i;
        }
    }
}

TEST_F(ConvolverTest, AcquireMovesTheCollectorToTheSecondHalf)
{
    const int32_t fft = slotWith(std::vector<double>(8, 0.0));
    const int32_t collector = slotWith({1, 2, 3, 4});
    const int32_t in = slotWith({10, 20, 30});
    // Three samples, q = 2, scaled by 0.5. The collector's old 1, 2, 3 go to the second half of
    // fft, at 4 to 6, and the scaled input to the first half and into the collector. Index 3 of
    // each half, and the collector's 4, lie past the count and stay.
    ctx->runKernel3(CTRVEKFFTKernels::convacquire, CTRVEKFFTKernels::packCount(3, 2), 0.5, fft, collector, in);
    EXPECT_EQ(read(fft, 8), (std::vector<double>{5, 10, 15, 0, 1, 2, 3, 0}));
    EXPECT_EQ(read(collector, 4), (std::vector<double>{5, 10, 15, 4}));
}

TEST_F(ConvolverTest, TransformKernelsRunThePooledSetUp)
{
    CTRVEKRealDFTWorkspace& pool = CTRVEKRealDFTWorkspace::of(*ctx);
    CTRVEKRealDFT* dft = pool.acquire(6);
    ASSERT_TRUE(dft->isValid());
    const std::vector<double> x = randomValues(64, 5);
    const int32_t data = slotWith(x);
    dft->forward(data);
    EXPECT_NEAR(ctx->slotSamples(data)[0], std::accumulate(x.begin(), x.end(), 0.0), 1e-12);
    dft->inverse(data);
    const std::vector<double> back = read(data, 64);
    // The inverse does not scale, so inverseSize() has to be applied to get x back.
    for (int i = 0; i < 64; ++i)
        EXPECT_NEAR(back[i] * dft->inverseSize(), x[i], 1e-14);
    pool.giveBack(dft);
    EXPECT_EQ(pool.acquire(6), dft); // the idle set-up, not a new one
    pool.giveBack(dft);
    EXPECT_EQ(&CTRVEKRealDFTWorkspace::of(*ctx), &pool);
}

// The cheapest plan of the cost rule, found by trying every set of later
// block orders rather than by the convolver's search: a plan starts at the
// hint's block size (a power of two, blocks of 2^(code + 5)); each segment
// before one of a larger code j has 2^(j - code) - 1 partitions, unless fewer
// already cover the rest of the response, which ends the plan; a plan that
// reaches the last code below the bound covers the rest there.
struct ReferencePlan {
    std::vector<std::pair<int, int64_t>> segments; // {order code, partitions}
    double cost = 1e10;
};

ReferencePlan cheapestPlan(int32_t hint, int64_t length)
{
    static const double kSegmentCost[10] = {0.002119005,        0.00217909125,      0.00232524140625, 0.00255607734375,
                                            0.00267597421875,   0.002956078125,     0.00316796484375, 0.004176580078125,
                                            0.0059840771484375, 0.00685213439941406};
    const double partitionCost = 0.000994214904606;
    // Rounds the hint up to a block size: 100 gives 128, code 2. Hints here go up to 16384, code
    // 9, where later is 0 and one plan remains.
    int first = 0;
    while ((int64_t(32) << first) < hint)
        ++first;
    // Code 9, blocks of 16384, is open only to hints from 8192 up; smaller hints end at blocks of
    // 8192.
    const int bound = hint >= 8192 ? 10 : 9;
    const int later = bound - 1 - first;
    ReferencePlan best;
    // Bit j of chosen admits code first + 1 + j. For hint 128 there are six such bits, and 42
    // (bits 1, 3 and 5) gives codes 2, 4, 6 and 8.
    for (uint32_t chosen = 0; chosen < (1u << later); ++chosen) {
        std::vector<int> codes = {first};
        for (int j = 0; j < later; ++j)
            if (chosen >> j & 1u)
                codes.push_back(first + 1 + j);
        ReferencePlan plan;
        plan.cost = 0.0;
        int64_t rest = length;
        bool covered = false;
        for (size_t i = 0; i < codes.size() && !covered; ++i) {
            const int64_t block = int64_t(32) << codes[i];
            // The partitions that cover the rest, rounded up; this count stands only when the
            // segment ends the plan.
            int64_t n = (rest + block - 1) / block;
            // Covered here means that the partitions that fit before the next code already reach
            // the end: 77 samples from code 2 with next code 4 have room for 3 x 128 = 384, so one
            // partition ends the plan.
            if (i + 1 < codes.size())
                covered = ((int64_t(1) << (codes[i + 1] - codes[i])) - 1) * block >= rest;
            else
                covered = codes[i] == bound - 1;
            if (!covered && i + 1 < codes.size())
                n = (int64_t(1) << (codes[i + 1] - codes[i])) - 1;
            else if (!covered)
                break; // a plan ends only by covering the response or at the last code
            plan.segments.push_back({codes[i], n});
            // Added up in this order because the test compares planCost() exactly, and another
            // order could round differently.
            plan.cost = plan.cost + kSegmentCost[codes[i]] + double(n) * partitionCost;
            rest -= n * block;
        }
        // Several sets can give the same plan, as codes after the covering segment go unused; the
        // strict comparison keeps the first.
        if (covered && plan.cost < best.cost)
            best = plan;
    }
    return best;
}

TEST_F(ConvolverTest, PlansAreTheCheapestThatTheCostTableGives)
{
    for (int32_t hint : {32, 64, 100, 128, 256, 512, 1024, 2048, 4096, 8192, 16384}) {
        for (size_t length : {1, 77, 1000, 4096, 5000, 20000, 65536, 100000}) {
            // The reference takes only hint and length, so a constant response will do; chunks of
            // 4096 make the longer ones arrive in several pieces.
            Impulse imp = impulseOf(std::vector<double>(length, 0.5), 4096);
            CTRVEKImpulseSource source = imp.source();
            CTRVEKConvolver conv;
            delete conv.buildPartitions(*ctx, hint, true, source);
            const ReferencePlan want = cheapestPlan(hint, int64_t(length));
            // Has to stop on a mismatch, since the loop below indexes the reference by the
            // convolver's count.
            ASSERT_EQ(conv.segmentCount(), int(want.segments.size())) << "hint " << hint << " length " << length;
            for (int i = 0; i < conv.segmentCount(); ++i) {
                EXPECT_EQ(conv.segment(i).blockOrder(), want.segments[size_t(i)].first + 5)
                    << "hint " << hint << " length " << length << " segment " << i;
                EXPECT_EQ(conv.segment(i).partitionCount(), want.segments[size_t(i)].second)
                    << "hint " << hint << " length " << length << " segment " << i;
            }
            EXPECT_EQ(conv.planCost(), want.cost) << "hint " << hint << " length " << length;
        }
    }
    // Plans worked out by hand, so that the reference itself is checked:
    // 20000 samples from blocks of 128 take 3 x 128, 3 x 512, 3 x 2048 and
    // 2 x 8192 (cost 0.02509, against 0.02717 for 7 x 128, 7 x 1024, 2 x 8192).
    const ReferencePlan a = cheapestPlan(128, 20000);
    EXPECT_EQ(a.segments, (std::vector<std::pair<int, int64_t>>{{2, 3}, {4, 3}, {6, 3}, {8, 2}}));
    // With code 9 the only code, 7 x 16384 = 114688 covers the response, where 6 x 16384 = 98304
    // falls short.
    const ReferencePlan b = cheapestPlan(16384, 100000);
    EXPECT_EQ(b.segments, (std::vector<std::pair<int, int64_t>>{{9, 7}}));
}

TEST_F(ConvolverTest, PlansStartAtTheHintAndGrowWithAlignedCounts)
{
    struct PlanCase {
        int32_t hint;
        size_t length;
        int firstBlock, firstPartitions;
    };
    // 100 is rounded up to 128, 20 raised to the smallest block of 32, and 40000 held at the
    // largest of 16384.
    for (const PlanCase c : {PlanCase{128, 20000, 128, 3}, PlanCase{100, 20000, 128, 3}, PlanCase{128, 1, 128, 1},
                             PlanCase{128, 77, 128, 1}, PlanCase{20, 1, 32, 1}, PlanCase{40000, 1000, 16384, 1}}) {
        Impulse imp = impulseOf(randomValues(c.length, 7), 4096);
        CTRVEKImpulseSource source = imp.source();
        CTRVEKConvolver conv;
        conv.buildPartitions(*ctx, c.hint, true, source);
        ASSERT_GE(conv.segmentCount(), 1) << "hint " << c.hint;
        EXPECT_EQ(conv.segment(0).blockSize(), c.firstBlock) << "hint " << c.hint;
        EXPECT_EQ(conv.segment(0).partitionCount(), c.firstPartitions) << "hint " << c.hint;
        EXPECT_EQ(conv.latency(), c.firstBlock);
        // Every segment starts where its block size minus the first block size says.
        int64_t offset = 0;
        // With blocks of 128, 512, 2048 and 8192 and three partitions before each step, the
        // offsets are 0, 384, 1920 and 8064, each the block size less 128. A segment that waits
        // for a whole block of its own size therefore still delivers within the first block's
        // latency.
        for (int i = 0; i < conv.segmentCount(); ++i) {
            EXPECT_EQ(offset, conv.segment(i).blockSize() - c.firstBlock) << "segment " << i;
            offset += int64_t(conv.segment(i).blockSize()) * conv.segment(i).partitionCount();
        }
        EXPECT_GE(offset, int64_t(c.length));
        // The build reads the response to its end, which leaves nothing in the source for a second
        // build.
        EXPECT_EQ(source.remaining(), 0);
    }
}

TEST_F(ConvolverTest, OutputEqualsDirectConvolutionDelayedByTheFirstBlock)
{
    struct RunCase {
        size_t length;
        int32_t hint;
    };
    const RunCase cases[] = {{1, 32},        {1, 1024},   {100, 64},    {700, 128},   {3000, 32},
                             {3000, 256},    {5000, 512}, {9000, 1024}, {2500, 2048}, {4000, 8192},
                             {20000, 16384}, {65536, 32}, {65536, 512}};
    unsigned seed = 11;
    for (const RunCase c : cases) {
        const std::vector<double> h = randomValues(c.length, ++seed);
        // Chunks of 3000 do not end on block boundaries, so in the longer cases partitions have to
        // be read across chunks.
        Impulse imp = impulseOf(h, 3000);
        CTRVEKImpulseSource source = imp.source();
        CTRVEKConvolver conv;
        conv.buildPartitions(*ctx, c.hint, true, source);
        const int64_t delay = conv.latency();
        // Long enough for the last segment to deliver its part of the response.
        const std::vector<double> x = randomValues(c.length + size_t(delay) + 2000, ++seed);
        const std::vector<double> y = run(conv, x, seed);
        // Rounding error grows with the response, so the bound follows the square root of its
        // length: about 2e-9 at 65536 samples.
        const double tolerance = 1e-12 * std::sqrt(double(c.length)) * 8;
        std::vector<int64_t> checked;
        // A direct sum costs one product for each response sample, so long cases check every 97th
        // output; the odd step lands on changing positions within the blocks.
        for (int64_t t = 0; t < int64_t(y.size()); t += (c.length > 4000 ? 97 : 1))
            checked.push_back(t);
        for (int64_t t = int64_t(y.size()) - 50; t < int64_t(y.size()); ++t)
            checked.push_back(t);
        for (int64_t t : checked)
            ASSERT_NEAR(y[size_t(t)], directOutput(h, x, t, delay), tolerance)
                << "length " << c.length << " hint " << c.hint << " sample " << t;
    }
}

TEST_F(ConvolverTest, ConstantInputGivesTheSteadyOutputFromTheFirstSample)
{
    const std::vector<double> h = randomValues(5000, 21);
    const double sum = std::accumulate(h.begin(), h.end(), 0.0);
    Impulse imp = impulseOf(h, 5000);
    CTRVEKImpulseSource source = imp.source();
    CTRVEKConvolver conv;
    conv.buildPartitions(*ctx, 64, true, source);
    // Makes sure that segments of several block sizes take part, as each has to count the input
    // before the start as 0.75 for the output to be steady from sample 0.
    ASSERT_GT(conv.segmentCount(), 2);
    const std::vector<double> y = run(conv, std::vector<double>(12000, 0.75), 3);
    for (size_t t = 0; t < y.size(); ++t)
        ASSERT_NEAR(y[t], 0.75 * sum, 1e-11) << "sample " << t;
}

TEST_F(ConvolverTest, UnitImpulseDelaysByOneBlockStartingAtTheFirstSample)
{
    Impulse imp = impulseOf({1.0}, 1);
    CTRVEKImpulseSource source = imp.source();
    CTRVEKConvolver conv;
    conv.buildPartitions(*ctx, 256, true, source);
    ASSERT_EQ(conv.segmentCount(), 1);
    EXPECT_EQ(conv.segment(0).partitionCount(), 1);
    const std::vector<double> x = randomValues(1000, 4);
    const std::vector<double> y = run(conv, x, 4);
    for (size_t t = 0; t < y.size(); ++t)
        ASSERT_NEAR(y[t], t < 256 ? x[0] : x[t - 256], 1e-14) << "sample " << t;
}

// A buffer handle cannot name a sample more than 65,535 samples into its slot.
TEST_F(ConvolverTest, AnImpulseChunkLongerThanAHandleReachesIsRefusedWithAnError)
{
    for (size_t length : {65537, 80000}) {
        Impulse imp = impulseOf(randomValues(length, 51), length);
        CTRVEKImpulseSource source = imp.source();
        CTRVEKConvolver conv;
        CError* error = conv.buildPartitions(*ctx, 512, true, source);
        EXPECT_EQ(conv.segmentCount(), 0) << length;
        // After the refusal, start and process can still be called and write zeros over the 1e300
        // fill.
        const std::vector<double> y = run(conv, randomValues(3000, 52), 52);
        EXPECT_EQ(y, std::vector<double>(3000, 0.0)) << length;
        CString line;
        ASSERT_TRUE(CError::extractText(error, line, false)) << length;
        std::string text;
        for (int i = 0; i < line.length(); ++i)
            text += char(line.at(i));
        EXPECT_NE(text.find("at most 65536 samples"), std::string::npos) << text;
    }
}

TEST_F(ConvolverTest, AnImpulseChunkOfAllTheSamplesAHandleReachesIsRead)
{
    const std::vector<double> h = randomValues(65536, 53);
    Impulse imp = impulseOf(h, h.size());
    CTRVEKImpulseSource source = imp.source();
    CTRVEKConvolver conv;
    ASSERT_EQ(conv.buildPartitions(*ctx, 4096, true, source), nullptr);
    const int64_t delay = conv.latency();
    const std::vector<double> x = randomValues(h.size() + size_t(delay) + 100, 54);
    const std::vector<double> y = run(conv, x, 54);
    // These outputs lie around t - delay = 65535, where h[65535], the last sample a handle
    // reaches, starts to meet input later than x[0].
    for (int64_t t = int64_t(y.size()) - 200; t < int64_t(y.size()); ++t)
        ASSERT_NEAR(y[size_t(t)], directOutput(h, x, t, delay), 1e-9) << "sample " << t;
}

TEST_F(ConvolverTest, EmptyImpulseWritesSilence)
{
    Impulse imp = impulseOf({}, 1);
    CTRVEKImpulseSource source = imp.source();
    CTRVEKConvolver conv;
    conv.buildPartitions(*ctx, 128, true, source);
    EXPECT_EQ(conv.segmentCount(), 0);
    const std::vector<double> y = run(conv, randomValues(600, 8), 8);
    EXPECT_EQ(y, std::vector<double>(600, 0.0));
}

TEST_F(ConvolverTest, RebuiltPlansReusePooledSetUps)
{
    const std::vector<double> h = randomValues(3000, 31);
    CTRVEKRealDFTWorkspace& pool = CTRVEKRealDFTWorkspace::of(*ctx);
    std::vector<const CTRVEKRealDFT*> first;
    {
        // The scope ends the first plan before the pool is counted.
        Impulse imp = impulseOf(h, 3000);
        CTRVEKImpulseSource source = imp.source();
        CTRVEKConvolver conv;
        conv.buildPartitions(*ctx, 128, true, source);
        for (int i = 0; i < conv.segmentCount(); ++i)
            first.push_back(conv.segment(i).dft());
    }
    int idle = 0;
    // A segment holds one set-up, so the idle ones over all orders add up to the old segment
    // count.
    for (int order = 1; order <= CRealFFT::kMaxOrder; ++order)
        idle += pool.idleCount(order);
    EXPECT_EQ(idle, int(first.size())); // given back when the plan went away

    Impulse imp = impulseOf(h, 3000);
    CTRVEKImpulseSource source = imp.source();
    CTRVEKConvolver conv;
    conv.buildPartitions(*ctx, 128, true, source);
    ASSERT_EQ(conv.segmentCount(), int(first.size()));
    // Only membership is checked, so the pool may hand the set-ups out in another order.
    for (int i = 0; i < conv.segmentCount(); ++i)
        EXPECT_NE(std::find(first.begin(), first.end(), conv.segment(i).dft()), first.end()) << "segment " << i;
    for (int order = 1; order <= CRealFFT::kMaxOrder; ++order)
        EXPECT_EQ(pool.idleCount(order), 0);
}

TEST_F(ConvolverTest, ContextTeardownFreesPlansAndPool)
{
    // Under ASan a leak or a double free here fails the run.
    Impulse imp = impulseOf(randomValues(2000, 41), 700);
    CTRVEKImpulseSource source = imp.source();
    auto conv = std::make_unique<CTRVEKConvolver>();
    conv->buildPartitions(*ctx, 32, true, source);
    run(*conv, randomValues(3000, 42), 42);
    // Destroying the convolver releases its slots, which shows as a changed head of the free list.
    const int32_t before = ctx->freeSlotHead();
    conv.reset();
    EXPECT_NE(ctx->freeSlotHead(), before);
    // The context goes last, as the convolver hands slots and set-ups back to it.
    ctx.reset();
}

} // namespace
