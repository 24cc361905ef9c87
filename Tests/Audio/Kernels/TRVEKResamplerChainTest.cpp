#include "Audio/Kernels/CTRVEKHalfBandKernels.h"
#include "Audio/Kernels/CTRVEKHalfBandState.h"
#include "Audio/Kernels/CTRVEKJob.h"
#include "Audio/Kernels/CTRVEKResamplerChain.h"
#include "Audio/Kernels/CTRVEKSignalKernels.h"

#include "Audio/Kernels/KernelRunner.h"
#include "Audio/Kernels/SignalRunnerCases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

using namespace zul;
using test::KernelRunner;
using test::noise;

namespace {

constexpr int kLevels = 3;

// What the stages give for one block: the last stage's output per channel,
// a held inner output, and how many jobs had been held back.
struct StagesBlock {
    std::vector<std::vector<double>> out;
    std::vector<double> tapped;
    int deferred = 0;
};

// A job of the kernel on its arguments, held back in the context.
void deferJob(CTRVEKContext& ctx, const CTRVEKKernel& kernel, int32_t count, std::initializer_list<int32_t> args)
{
    CTRVEKJob* job = ctx.newJob();
    job->kernel = &kernel;
    job->count = count;
    job->parameter = 0.0;
    int i = 0;
    for (int32_t h : args)
        ctx.setArg(job, i++, h);
    ctx.deferJob(job);
}

// A half-band filter's state record of the order, set up with coefficients drawn from seed.
int32_t newHalfBandState(KernelRunner& r, int order, unsigned seed)
{
    const int32_t state = r.buffer(CTRVEKHalfBandState::doubleCount(order));
    const int32_t coefficients = r.buffer(noise(order, seed, 0.02, 0.95));
    r.run(*CTRVEKHalfBandKernels::setupFor(order), 0, 0, {state, coefficients});
    r.ctx.releaseSlot(coefficients);
    return state;
}

// An upsampler's stages on a context of their own, their jobs submitted as
// the interpolator and the filter modules submit them: per level the
// interpolators of every channel, then the filters, all held back.
class UpsamplerStages {
public:
    UpsamplerStages(int channels, const int (&orders)[kLevels]) : m_channels(channels)
    {
        for (int level = 0; level < kLevels; ++level) {
            m_orders[level] = orders[level];
            for (int c = 0; c < channels; ++c)
                m_states[level][c] = newHalfBandState(r, orders[level], 600 + 10 * level + c);
        }
    }

    // Runs a plain (not zero-stuffed) block through level's filter, leaving its odd samples' rings in use.
    void feedPlain(int level, const std::vector<double>& x)
    {
        for (int c = 0; c < m_channels; ++c)
            r.filter(*CTRVEKHalfBandKernels::runFor(m_orders[level]), m_states[level][c], x);
    }

    // One block of the channels' inputs through levels stages; the last
    // stage's output per channel, and the first stage's filter output of
    // channel 0 when tap asks for it (held, as a meter would hold it).
    using Block = StagesBlock;
    Block run(const std::vector<std::vector<double>>& in, int levels, bool tap)
    {
        const int32_t n = static_cast<int32_t>(in[0].size());
        int32_t current[2];
        for (int c = 0; c < m_channels; ++c)
            current[c] = r.buffer(in[size_t(c)]);
        int32_t tapped = CTRVEKBufferHandle::kNone;
        int32_t count = n;
        for (int level = 0; level < levels; ++level, count *= 2) {
            int32_t stuffed[2];
            for (int c = 0; c < m_channels; ++c) {
                stuffed[c] = r.output(size_t(2 * count));
                deferJob(r.ctx, CTRVEKSignalKernels::interp2, count, {stuffed[c], current[c]});
                r.ctx.releaseSlot(current[c]);
            }
            for (int c = 0; c < m_channels; ++c) {
                current[c] = r.output(size_t(2 * count));
                deferJob(r.ctx, *CTRVEKHalfBandKernels::runFor(m_orders[level]), 2 * count,
                         {current[c], m_states[level][c], stuffed[c]});
                r.ctx.releaseSlot(stuffed[c]);
            }
            if (tap && level == 0 && levels > 1) {
                tapped = current[0];
                r.ctx.addRef(tapped);
            }
        }
        Block block;
        block.deferred = r.ctx.deferredJobCount();
        for (int c = 0; c < m_channels; ++c) {
            block.out.push_back(r.read(current[c], size_t(count)));
            r.ctx.releaseSlot(current[c]);
        }
        if (tapped >= 0) {
            block.tapped = r.read(tapped, size_t(2 * n));
            r.ctx.releaseSlot(tapped);
        }
        return block;
    }

    std::string stateBytes(int level, int c) const
    {
        const auto* p = static_cast<const char*>(r.ctx.slotData(m_states[level][c]));
        return std::string(p, p + CTRVEKHalfBandState::byteSize(m_orders[level]));
    }

    KernelRunner r;

private:
    int m_channels;
    int m_orders[kLevels];
    int32_t m_states[kLevels][2];
};

// A downsampler's stages on a context of their own, their jobs submitted as
// the filter and the decimator modules submit them: from the highest rate
// down, per stage the filters of every channel, then the decimators (each
// keeping the samples of its phase, which carries across blocks), all held
// back. Stage r is r levels above the base rate: its filter and its phase
// stay while the level changes.
class DownsamplerStages {
public:
    DownsamplerStages(int channels, const int (&orders)[kLevels]) : m_channels(channels)
    {
        for (int r = 0; r < kLevels; ++r) {
            m_orders[r] = orders[r];
            for (int c = 0; c < channels; ++c)
                m_states[r][c] = newHalfBandState(m_r, orders[r], 700 + 10 * r + c);
        }
    }

    // One block through levels stages: the last decimator's output per
    // channel, and the first filter's output of channel 0 when tap asks for
    // it (held, as a meter would hold it).
    StagesBlock run(const std::vector<std::vector<double>>& in, int levels, bool tap)
    {
        int32_t n = static_cast<int32_t>(in[0].size());
        int32_t current[2];
        for (int c = 0; c < m_channels; ++c)
            current[c] = m_r.buffer(in[size_t(c)]);
        int32_t tapped = CTRVEKBufferHandle::kNone;
        const int32_t tappedCount = n;
        for (int r = levels - 1; r >= 0 && n > 0; --r) {
            int32_t filtered[2];
            for (int c = 0; c < m_channels; ++c) {
                filtered[c] = m_r.output(size_t(n));
                deferJob(m_r.ctx, *CTRVEKHalfBandKernels::runFor(m_orders[r]), n,
                         {filtered[c], m_states[r][c], current[c]});
                m_r.ctx.releaseSlot(current[c]);
            }
            if (tap && r == levels - 1 && levels > 1) {
                tapped = filtered[0];
                m_r.ctx.addRef(tapped);
            }
            const int32_t kept = (n - m_phases[r] + 1) / 2;
            for (int c = 0; c < m_channels; ++c) {
                current[c] = m_r.output(size_t(kept));
                if (kept > 0)
                    deferJob(m_r.ctx, m_phases[r] ? CTRVEKSignalKernels::decim2s : CTRVEKSignalKernels::decim2, kept,
                             {current[c], filtered[c]});
                m_r.ctx.releaseSlot(filtered[c]);
            }
            m_phases[r] = m_phases[r] + 2 * kept - n;
            n = kept;
        }
        StagesBlock block;
        block.deferred = m_r.ctx.deferredJobCount();
        for (int c = 0; c < m_channels; ++c) {
            block.out.push_back(m_r.read(current[c], size_t(n)));
            m_r.ctx.releaseSlot(current[c]);
        }
        if (tapped >= 0) {
            block.tapped = m_r.read(tapped, size_t(tappedCount));
            m_r.ctx.releaseSlot(tapped);
        }
        return block;
    }

    std::string stateBytes(int r, int c) const
    {
        const auto* p = static_cast<const char*>(m_r.ctx.slotData(m_states[r][c]));
        return std::string(p, p + CTRVEKHalfBandState::byteSize(m_orders[r]));
    }

private:
    KernelRunner m_r;
    int m_channels;
    int m_orders[kLevels];
    int32_t m_states[kLevels][2];
    int32_t m_phases[kLevels] = {};
};

// Turns the fused stages off while it lives.
class StagesOneByOne {
    test::ForcedRunner m_stages{CSignalRunners::kResamplerChain, CSignalRunners::kPlain};
};

bool sameBits(const std::vector<double>& a, const std::vector<double>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

struct ChainSignal {
    const char* name;
    std::vector<double> left, right;
    // Level 1's filters have run a plain signal first: only the stage below it can join the loop.
    bool plainUpper;
};

// Signals of length samples; the events sit at the same fractions of them.
std::vector<ChainSignal> chainSignals(size_t length)
{
    std::vector<double> impulses(length, 0.0);
    impulses[0] = 1.0;
    impulses[length * 13 / 24] = -1.0;
    std::vector<double> signedZeros = noise(length, 61);
    for (size_t i = 0; i < length; i += 3)
        signedZeros[i] = -0.0;
    std::vector<double> negativeSilence(length, -0.0);
    std::vector<double> withNaN = noise(length, 62);
    withNaN[length * 3 / 8] = NAN;
    std::vector<double> silenceThenNoise = noise(length, 63);
    for (size_t i = 0; i < length * 11 / 24; ++i)
        silenceThenNoise[i] = 0.0;
    return {{"noise", noise(length, 64), noise(length, 65), false},
            {"impulses", impulses, std::vector<double>(length, 0.0), false},
            {"silence then noise", silenceThenNoise, noise(length, 66), false},
            {"negative zeros", signedZeros, negativeSilence, false},
            {"a NaN", withNaN, noise(length, 67), false},
            {"upper filters used", noise(length, 68), noise(length, 69), true}};
}

} // namespace

namespace {

// The fused loops' runners this machine has from the first on (the
// upsampler's SSE2, the downsampler's AVX), each forced while a fused block
// runs; none where the processor has neither.
std::vector<CSignalRunners::Runner> fusedRunners(CSignalRunners::Runner first)
{
    std::vector<CSignalRunners::Runner> runners;
    for (CSignalRunners::Runner r : test::runnersOf(CSignalRunners::kResamplerChain))
        if (r >= first)
            runners.push_back(r);
    return runners;
}

} // namespace

// The upsampler's stages run in one loop must give what their jobs give run
// one by one, outputs and filter states to the bit, on every runner of the
// loop: for one and two channels, filters of several orders, host blocks of
// 1, 7, 64 and 513 samples, the level changing 3 -> 1 -> 2 -> 3 while
// running, the fused loop turned off and on again in between, and a stage's
// output held outside.
TEST(TRVEKResamplerChain, FusedStagesGiveTheBitsOfTheirJobsRunOneByOne)
{
    const std::vector<CSignalRunners::Runner> runners = fusedRunners(CSignalRunners::kSse2);
    const bool fusing = !runners.empty();
    const int32_t blocks[] = {1, 7, 64, 513};
    const int levelsAfter[] = {3, 1, 2, 3};
    const int orderSets[][kLevels] = {{8, 4, 4}, {2, 2, 2}, {16, 8, 8}, {6, 2, 2}};
    for (size_t runner = 0; runner < std::max<size_t>(runners.size(), 1); ++runner)
        for (const ChainSignal& signal : chainSignals(2400))
            for (int channels : {1, 2})
                for (const auto& orders : orderSets) {
                    UpsamplerStages fused(channels, orders), alone(channels, orders);
                    if (signal.plainUpper) {
                        fused.feedPlain(1, noise(300, 70));
                        alone.feedPlain(1, noise(300, 70));
                    }
                    const uint64_t before = CTRVEKResamplerChain::stagesRun();
                    size_t at = 0;
                    for (int b = 0; at < signal.left.size(); ++b) {
                        const size_t block = std::min(size_t(blocks[b % 4]), signal.left.size() - at);
                        const int levels = levelsAfter[(at * 4) / signal.left.size()];
                        std::vector<std::vector<double>> in = {
                            std::vector<double>(signal.left.begin() + at, signal.left.begin() + at + block),
                            std::vector<double>(signal.right.begin() + at, signal.right.begin() + at + block)};
                        in.resize(size_t(channels));
                        const bool tap = b % 5 == 2;
                        UpsamplerStages::Block want;
                        {
                            StagesOneByOne oneByOne;
                            want = alone.run(in, levels, tap);
                        }
                        // A stretch in the middle runs one by one in the fused chain too.
                        const bool off = b >= 6 && b < 9;
                        UpsamplerStages::Block got;
                        if (off) {
                            StagesOneByOne oneByOne;
                            got = fused.run(in, levels, tap);
                        } else if (fusing) {
                            test::ForcedRunner fusedRunner(CSignalRunners::kResamplerChain, runners[runner]);
                            // On SSE2 the loop runs where the filters' jobs run one at a time, as without AVX.
                            std::optional<test::ForcedRunner> pairs;
                            if (runners[runner] == CSignalRunners::kSse2)
                                pairs.emplace(CSignalRunners::kHalfBandPairs, CSignalRunners::kPlain);
                            got = fused.run(in, levels, tap);
                        } else
                            got = fused.run(in, levels, tap);
                        const std::string where = (fusing ? test::runnerName(runners[runner]) + ", " : std::string()) +
                                                  std::string(signal.name) + ", " + std::to_string(channels) +
                                                  " channels, orders " + std::to_string(orders[0]) + "/" +
                                                  std::to_string(orders[1]) + ", " + std::to_string(levels) +
                                                  " levels, block at " + std::to_string(at);
                        ASSERT_EQ(got.deferred, 2 * channels * levels) << where;
                        for (int c = 0; c < channels; ++c)
                            ASSERT_TRUE(sameBits(got.out[size_t(c)], want.out[size_t(c)]))
                                << where << ", channel " << c;
                        ASSERT_TRUE(sameBits(got.tapped, want.tapped)) << where << ", tapped output";
                        for (int level = 0; level < kLevels; ++level)
                            for (int c = 0; c < channels; ++c)
                                ASSERT_EQ(fused.stateBytes(level, c), alone.stateBytes(level, c))
                                    << where << ", state of level " << level << ", channel " << c;
                        at += block;
                    }
                    // The loop ran (where the processor has a runner of it), and the used upper filters kept the stages
                    // above apart.
                    const uint64_t run = CTRVEKResamplerChain::stagesRun() - before;
                    if (fusing)
                        EXPECT_GT(run, 0u) << signal.name << ", " << channels << " channels";
                    else
                        EXPECT_EQ(run, 0u);
                }
}

// The downsampler's stages run in one loop must give what their jobs give
// run one by one, outputs and filter states to the bit, as above, on every
// runner of the loop; blocks of an odd length now and then move the
// decimators' phases and keep a block out of the loop.
TEST(TRVEKResamplerChain, FusedDownsamplerStagesGiveTheBitsOfTheirJobsRunOneByOne)
{
    const std::vector<CSignalRunners::Runner> runners = fusedRunners(CSignalRunners::kAvx);
    const bool avx = !runners.empty();
    const int32_t blocks[] = {1, 7, 64, 513};
    const int levelsAfter[] = {3, 1, 2, 3};
    // By level above the base rate: the steep filter, then the soft ones.
    const int orderSets[][kLevels] = {{8, 4, 4}, {2, 2, 2}, {16, 8, 8}, {6, 2, 2}};
    for (size_t runner = 0; runner < std::max<size_t>(runners.size(), 1); ++runner)
        for (const ChainSignal& signal : chainSignals(16000))
            for (int channels : {1, 2})
                for (const auto& orders : orderSets) {
                    DownsamplerStages fused(channels, orders), alone(channels, orders);
                    const uint64_t before = CTRVEKResamplerChain::stagesRun();
                    size_t at = 0;
                    for (int b = 0; at < signal.left.size(); ++b) {
                        const int levels = levelsAfter[(at * 4) / signal.left.size()];
                        const size_t block =
                            std::min(size_t(blocks[b % 4] << levels) + (b % 6 == 5 ? 1 : 0), signal.left.size() - at);
                        std::vector<std::vector<double>> in = {
                            std::vector<double>(signal.left.begin() + at, signal.left.begin() + at + block),
                            std::vector<double>(signal.right.begin() + at, signal.right.begin() + at + block)};
                        in.resize(size_t(channels));
                        const bool tap = b % 5 == 2;
                        StagesBlock want;
                        {
                            StagesOneByOne oneByOne;
                            want = alone.run(in, levels, tap);
                        }
                        const bool off = b >= 6 && b < 9;
                        StagesBlock got;
                        if (off) {
                            StagesOneByOne oneByOne;
                            got = fused.run(in, levels, tap);
                        } else if (avx) {
                            test::ForcedRunner fusedRunner(CSignalRunners::kResamplerChain, runners[runner]);
                            got = fused.run(in, levels, tap);
                        } else
                            got = fused.run(in, levels, tap);
                        const std::string where = (avx ? test::runnerName(runners[runner]) + ", " : std::string()) +
                                                  std::string(signal.name) + ", " + std::to_string(channels) +
                                                  " channels, orders " + std::to_string(orders[0]) + "/" +
                                                  std::to_string(orders[1]) + ", " + std::to_string(levels) +
                                                  " levels, block at " + std::to_string(at);
                        ASSERT_EQ(got.deferred, want.deferred) << where;
                        for (int c = 0; c < channels; ++c)
                            ASSERT_TRUE(sameBits(got.out[size_t(c)], want.out[size_t(c)]))
                                << where << ", channel " << c;
                        ASSERT_TRUE(sameBits(got.tapped, want.tapped)) << where << ", tapped output";
                        for (int r = 0; r < kLevels; ++r)
                            for (int c = 0; c < channels; ++c)
                                ASSERT_EQ(fused.stateBytes(r, c), alone.stateBytes(r, c))
                                    << where << ", state of level " << r << ", channel " << c;
                        at += block;
                    }
                    const uint64_t run = CTRVEKResamplerChain::stagesRun() - before;
                    if (avx) {
                        EXPECT_GT(run, 0u) << signal.name << ", " << channels << " channels";
                    } else {
                        EXPECT_EQ(run, 0u);
                    }
                }
}
