/*
 * Checks the half-band filter kernels against a reference built from plain allpass sections, and
 * jobs run together against the same jobs run alone. A stage object holds one channel's state
 * slot, which its constructor sets up and each later block reads and advances, so blocks must go
 * in in signal order. A block either runs at once or is held back in the runner's context, where
 * two channels' jobs can wait side by side. Comparisons with the reference are exact, so
 * arithmetic that rounds in another order fails even if it is mathematically equal.
 */
#include "Audio/Kernels/CTRVEKHalfBandKernels.h"
#include "Audio/Kernels/CTRVEKJob.h"

#include "Audio/Kernels/KernelRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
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
        // The difference comes first, then the product, then the sum; rearranging them changes the
        // rounding the tests compare. History starts at zero, and with a = 0 the section is a pure
        // delay of two samples.
        const double v = m_a * (u - m_v2) + m_u2;
        // The older value moves on before the newer one is overwritten; setting m_u1 first would
        // shorten the delay to one sample.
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
        // The first half of the coefficients goes to the direct chain and the second to the
        // delayed one: for order 8, indices 0 to 3 and 4 to 7.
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
        // b is stored only after y is formed, which supplies the z^-1: the sum takes the delayed
        // chain's output for the previous sample, 0 at the start.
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
        // Later runs receive the state but not the coefficients, so whatever the filter needs of
        // them must be in the state before their slot is released.
        r.run(*CTRVEKHalfBandKernels::setupFor(order), 0, 0, {m_state, c});
        r.ctx.releaseSlot(c);
    }

    std::vector<double> process(const std::vector<double>& in)
    {
        const int32_t buffer = m_r.buffer(in), out = m_r.buffer(in.size());
        // The arguments are output, state, input, in that order. History and ring position stay in
        // the state, so cutting a signal into blocks must not change the result.
        m_r.run(*CTRVEKHalfBandKernels::runFor(m_order), static_cast<int32_t>(in.size()), 0, {out, m_state, buffer});
        std::vector<double> y = m_r.read(out, in.size());
        m_r.ctx.releaseSlot(buffer);
        m_r.ctx.releaseSlot(out);
        return y;
    }

    // The job of one block already in a buffer, held back in the context as
    // a filter module holds it (the buffer is released); its output, to be
    // read once the context has run it.
    int32_t defer(int32_t buffer, int32_t count)
    {
        // The slot comes from output and not from buffer, since filling a buffer runs the jobs
        // held back before a second one could join them.
        const int32_t out = m_r.output(size_t(count));
        CTRVEKJob* job = m_r.ctx.newJob();
        job->kernel = CTRVEKHalfBandKernels::runFor(m_order);
        job->count = count;
        job->parameter = 0;
        m_r.ctx.setArg(job, 0, out);
        m_r.ctx.setArg(job, 1, m_state);
        m_r.ctx.setArg(job, 2, buffer);
        m_r.ctx.releaseSlot(buffer);
        m_r.ctx.deferJob(job);
        return out;
    }
    std::vector<double> take(int32_t out, size_t count)
    {
        std::vector<double> y = m_r.read(out, count);
        m_r.ctx.releaseSlot(out);
        return y;
    }

    int32_t position() const
    {
        int32_t p;
        // The position is a 32-bit integer kept in the place of a double, so its bytes are copied
        // out instead of converting the double's value.
        std::memcpy(&p, m_r.ctx.slotSamples(m_state) + CTRVEKHalfBandState::positionIndex(m_order), sizeof p);
        return p;
    }

    int32_t stateHandle() const { return m_state; }

private:
    KernelRunner& m_r;
    int m_order;
    int32_t m_state;
};

} // namespace

TEST(TRVEKHalfBandKernels, DescriptorsExistForEveryEvenOrderFrom2To16)
{
    // The loop runs past both ends of the range and through the odd orders, for which both lookups
    // must return null.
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
    // With a = 0 the direct chain gives x[n-2] and the delayed one x[n-3]. For n = 3 that is 0.5
    // (2 + 1) = 1.5, for n = 6 it is 0.5 (16 + 8) = 12.
    for (int n = 0; n < 7; ++n)
        EXPECT_EQ(got[n], 0.5 * (x(n - 2) + x(n - 3))) << n;
    // The expected position starts at 3 and moves by 3 modulo 4 per sample, one step back round a
    // ring of 4: after 7 samples (3 + 21) % 4 = 0.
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
        // The lengths add up to the 2000 input samples; a larger sum would read past the end.
        // Single samples and odd lengths make later blocks begin at different ring positions.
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
    // An infinity becomes NaN inside a section: two samples later a (u - inf) + inf has no value,
    // and v[n-2] then feeds the NaN back. Without a reset it would stay in the history for good.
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

// Two channels' jobs run side by side as one when they are held back
// together: each channel's result stays that of its own reference, with
// different coefficients, ring positions and block lengths (odd ones too).
TEST(TRVEKHalfBandKernels, ChannelsRunTogetherMatchTheirReferences)
{
    const std::vector<double> left = noise(3000, 21), right = noise(3000, 22);
    for (int order = 2; order <= 16; order += 2) {
        const std::vector<double> ca = noise(order, 200 + order, 0.02, 0.95),
                                  cb = noise(order, 300 + order, 0.02, 0.95);
        KernelRunner r;
        HalfBandStage a(r, order, ca), b(r, order, cb);
        ReferenceHalfBand refA(ca), refB(cb);
        // One sample more in the right channel first: the two rings stand at different positions.
        ASSERT_EQ(b.process({right[0]})[0], refB.step(right[0]));
        size_t at = 0;
        for (size_t block : {1, 2, 3, 512, 7, 64, 1023, 1024}) {
            const int32_t inA = r.buffer(std::vector<double>(left.begin() + at, left.begin() + at + block));
            const int32_t inB = r.buffer(std::vector<double>(right.begin() + at + 1, right.begin() + at + 1 + block));
            const int32_t outA = a.defer(inA, int32_t(block)), outB = b.defer(inB, int32_t(block));
            // Two held jobs are the precondition here: if the first had already run, the results
            // could match without the pair being exercised.
            ASSERT_EQ(r.ctx.deferredJobCount(), 2) << "order " << order << " block " << block;
            const std::vector<double> gotA = a.take(outA, block), gotB = b.take(outB, block);
            for (size_t i = 0; i < block; ++i, ++at) {
                ASSERT_EQ(gotA[i], refA.step(left[at])) << "order " << order << " sample " << at;
                // The right channel is one sample ahead because right[0] went in before the loop.
                // The last index read is 2636, inside the 3000 samples.
                ASSERT_EQ(gotB[i], refB.step(right[at + 1])) << "order " << order << " sample " << at;
            }
        }
    }
}

// A stage that reads what the one before it writes runs after it, not beside it.
TEST(TRVEKHalfBandKernels, AStageReadingTheOneBeforeIsNotRunBesideIt)
{
    const std::vector<double> in = noise(600, 23), ca = noise(8, 24, 0.02, 0.95), cb = noise(8, 25, 0.02, 0.95);
    KernelRunner r;
    HalfBandStage a(r, 8, ca), b(r, 8, cb);
    ReferenceHalfBand refA(ca), refB(cb);
    const int32_t first = a.defer(r.buffer(in), int32_t(in.size()));
    const int32_t out = r.buffer(in.size());
    CTRVEKJob* job = r.ctx.newJob();
    job->kernel = CTRVEKHalfBandKernels::runFor(8);
    job->count = static_cast<int32_t>(in.size());
    job->parameter = 0;
    r.ctx.setArg(job, 0, out);
    r.ctx.setArg(job, 1, b.stateHandle());
    r.ctx.setArg(job, 2, first);
    r.ctx.deferJob(job);
    // A count of 2 would mean both jobs wait as a pair, although b's input is the slot that a's
    // job writes.
    EXPECT_EQ(r.ctx.deferredJobCount(), 1);
    r.ctx.releaseSlot(first);
    const std::vector<double> got = b.take(out, in.size());
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_EQ(got[i], refB.step(refA.step(in[i]))) << i;
}

// A non-finite sample in one channel clears that channel's history only.
TEST(TRVEKHalfBandKernels, ANonFiniteInputInOneChannelLeavesTheOtherAlone)
{
    const std::vector<double> ca = noise(8, 26, 0.02, 0.95), cb = noise(8, 27, 0.02, 0.95);
    KernelRunner r;
    HalfBandStage a(r, 8, ca), b(r, 8, cb);
    ReferenceHalfBand refB(cb);
    std::vector<double> bad = noise(64, 28);
    bad[5] = NAN;
    const std::vector<double> good = noise(64, 29);
    const int32_t inA = r.buffer(bad), inB = r.buffer(good);
    const int32_t outA = a.defer(inA, int32_t(bad.size())), outB = b.defer(inB, int32_t(good.size()));
    a.take(outA, bad.size());
    const std::vector<double> gotB = b.take(outB, good.size());
    for (size_t i = 0; i < good.size(); ++i)
        ASSERT_EQ(gotB[i], refB.step(good[i])) << i;
    // The same state runs on after the bad block, so finite output here shows that the NaN did not
    // stay in its history.
    for (double y : a.process(noise(64, 30)))
        ASSERT_TRUE(std::isfinite(y));
}

namespace {

// Equality on doubles takes -0.0 and +0.0 as the same and a NaN as unequal to itself. Comparing
// bits tells the zeros apart and accepts two identical NaNs.
uint64_t bitsOf(double x)
{
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

// What an interpolator writes: each sample doubled, then +0.
std::vector<double> zeroStuffed(const std::vector<double>& x)
{
    std::vector<double> y;
    for (double v : x) {
        // {1, 3} becomes {2, 0, 6, 0}. Doubling keeps the sign of a zero, so -0.0 stays -0.0 while
        // the stuffed samples are +0.
        y.push_back(v + v);
        y.push_back(0.0);
    }
    return y;
}

std::vector<double> joined(std::vector<double> a, const std::vector<double>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One channel's input for the pair test: a name, then the samples.
struct PairSignal {
    const char* name;
    std::vector<double> left, right;
};

// The two signals of a case may differ in length, and the test stops at the shorter. In the
// silence case both channels are silent from sample 600 to 2999, the NaN lands at stuffed index
// 1400, and the plain signal turns into a stuffed one at sample 1000.
std::vector<PairSignal> pairSignals()
{
    std::vector<double> impulse(1500, 0.0);
    impulse[0] = 1.0;
    std::vector<double> signedZeros = noise(1500, 43);
    for (size_t i = 0; i < signedZeros.size(); i += 3)
        signedZeros[i] = -0.0;
    std::vector<double> withNaN = noise(1500, 44);
    withNaN[700] = NAN;
    const std::vector<double> silence(1500, 0.0);
    return {
        {"noise", zeroStuffed(noise(1500, 41)), zeroStuffed(noise(1500, 42))},
        {"impulse", zeroStuffed(impulse), zeroStuffed(silence)},
        {"silence then noise", zeroStuffed(joined(silence, noise(1500, 45))),
         zeroStuffed(joined(noise(300, 46), silence))},
        {"negative zeros", zeroStuffed(signedZeros), zeroStuffed(noise(1500, 47))},
        {"a NaN", zeroStuffed(withNaN), zeroStuffed(noise(1500, 48))},
        {"plain then stuffed", joined(noise(1000, 49), zeroStuffed(noise(1000, 50))), zeroStuffed(noise(1500, 51))}};
}

} // namespace

// Two channels held back together run side by side; the same two channels run
// one job at a time must give the same outputs and states to the bit. Where
// the odd samples are zero-stuffed the pair runs the chains on the even
// samples alone; a block of odd length, a plain signal or a non-finite sample
// takes it back to every sample, and the two forms must hand over exactly.
TEST(TRVEKHalfBandKernels, PairsGiveTheBitsOfJobsRunAlone)
{
    // One round is 1755 samples, an odd number, so the next round starts on the other parity and
    // the stuffed zeros fall on the even positions of its first blocks. Within a round the block
    // of 1 causes the same shift and the 7 undoes it.
    const size_t blocks[] = {2, 14, 128, 1026, 1, 7, 64, 513};
    for (const PairSignal& signal : pairSignals())
        for (int order : {2, 4, 8, 16}) {
            const std::vector<double> ca = noise(order, 400 + order, 0.02, 0.95),
                                      cb = noise(order, 500 + order, 0.02, 0.95);
            KernelRunner r;
            HalfBandStage aloneA(r, order, ca), aloneB(r, order, cb), pairA(r, order, ca), pairB(r, order, cb);
            const size_t length = std::min(signal.left.size(), signal.right.size());
            size_t at = 0;
            for (size_t b = 0; at < length; ++b) {
                const size_t block = std::min(blocks[b % 8], length - at);
                const std::vector<double> left(signal.left.begin() + at, signal.left.begin() + at + block),
                    right(signal.right.begin() + at, signal.right.begin() + at + block);
                // process runs at once, so no job of the alone stages is still held when the pair
                // is queued and the count below can be exactly 2.
                const std::vector<double> wantA = aloneA.process(left), wantB = aloneB.process(right);
                // Both buffers first: filling one runs the jobs held back.
                const int32_t inA = r.buffer(left), inB = r.buffer(right);
                const int32_t outA = pairA.defer(inA, int32_t(block)), outB = pairB.defer(inB, int32_t(block));
                ASSERT_EQ(r.ctx.deferredJobCount(), 2) << signal.name << ", order " << order << ", block at " << at;
                const std::vector<double> gotA = pairA.take(outA, block), gotB = pairB.take(outB, block);
                for (size_t i = 0; i < block; ++i) {
                    ASSERT_EQ(bitsOf(gotA[i]), bitsOf(wantA[i]))
                        << signal.name << ", order " << order << ", left sample " << at + i;
                    ASSERT_EQ(bitsOf(gotB[i]), bitsOf(wantB[i]))
                        << signal.name << ", order " << order << ", right sample " << at + i;
                }
                // Equal outputs are not enough, since a difference in ring position or history
                // might surface only some blocks later. The whole records are compared after each
                // block, once both held jobs have run.
                const double* states[4] = {
                    r.ctx.slotSamples(aloneA.stateHandle()), r.ctx.slotSamples(pairA.stateHandle()),
                    r.ctx.slotSamples(aloneB.stateHandle()), r.ctx.slotSamples(pairB.stateHandle())};
                ASSERT_EQ(std::memcmp(states[0], states[1], CTRVEKHalfBandState::byteSize(order)), 0)
                    << signal.name << ", order " << order << ", left state after sample " << at + block;
                ASSERT_EQ(std::memcmp(states[2], states[3], CTRVEKHalfBandState::byteSize(order)), 0)
                    << signal.name << ", order " << order << ", right state after sample " << at + block;
                at += block;
            }
        }
}
