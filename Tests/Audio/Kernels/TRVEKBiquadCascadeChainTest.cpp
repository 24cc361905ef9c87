// Deferred pair cascade jobs: a chain of them, each reading the one before
// (the bands of an equalizer), runs in one pass with the same bits as the
// jobs run one at a time, and the context runs what it holds back before
// anything could see it.

#include "Audio/Kernels/CTRVEKBiquadCascadeKernels.h"
#include "Audio/Kernels/CTRVEKBiquadCoefficients.h"
#include "Audio/Kernels/CTRVEKBiquadKernels.h"
#include "Audio/Kernels/CTRVEKBiquadState.h"
#include "Audio/Kernels/CTRVEKBufferHandle.h"
#include "Audio/Kernels/CTRVEKSignalKernels.h"

#include "Audio/Kernels/KernelRunner.h"
#include "Audio/Kernels/SignalRunnerCases.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace zul;
using test::KernelRunner;
using test::noise;

namespace {

using Cascade = CTRVEKBiquadCascadeKernels;

// A chain of stereo bands with the stage counts given, in one context:
// every band's two blocks of states, set up from one seed.
class Chain {
public:
    Chain(const std::vector<int>& stages, unsigned seed) : m_stages(stages)
    {
        std::mt19937 gen(seed);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        for (int count : stages)
            for (int c = 0; c < 2; ++c) {
                m_blocks.push_back(r.buffer(static_cast<size_t>(count) * Cascade::kStateSamples));
                for (int s = 0; s < count; ++s) {
                    const double radius = 0.3 + 0.6995 * unit(gen), theta = test::kPi * unit(gen);
                    const CTRVEKBiquadCoefficients k = {2 * unit(gen) - 1, 4 * unit(gen) - 2, 2 * unit(gen) - 1,
                                                        -2 * radius * std::cos(theta), radius * radius};
                    const int32_t coefficients = r.record(k);
                    r.run(CTRVEKBiquadKernels::fltbiqi, 5, 44100, {state(m_blocks.back(), s), coefficients});
                    r.ctx.releaseSlot(coefficients);
                }
            }
    }

    static int32_t state(int32_t block, int s)
    {
        return CTRVEKBufferHandle::advance(block, s * Cascade::kStateSamples);
    }

    // A new glide towards other coefficients on one stage of one band.
    void glide(int band, int stage)
    {
        const CTRVEKBiquadCoefficients k = {0.9, -0.4, 0.2, -1.1, 0.5};
        const int32_t coefficients = r.record(k);
        r.run(CTRVEKBiquadKernels::fltbiqu, 5, 0, {state(m_blocks[2 * band], stage), coefficients});
        r.ctx.releaseSlot(coefficients);
    }

    // Other coefficients on one stage of one band at once, without a glide (a set-up).
    void redesign(int band, int stage)
    {
        const CTRVEKBiquadCoefficients k = {0.7, 0.3, -0.2, -0.6, 0.25};
        const int32_t coefficients = r.record(k);
        r.run(CTRVEKBiquadKernels::fltbiqi, 5, 44100, {state(m_blocks[2 * band + 1], stage), coefficients});
        r.ctx.releaseSlot(coefficients);
    }

    // Band's pair job on (inA, inB), deferred or run at once; its output.
    int32_t submit(size_t band, int32_t inA, int32_t inB, int32_t n, bool deferred)
    {
        const int32_t out = r.output(size_t(2 * n));
        CTRVEKJob* job = r.ctx.newJob();
        job->kernel = &Cascade::fltbiqcascade2;
        job->count = n;
        job->parameter = m_stages[band];
        r.ctx.setArg(job, 0, out);
        r.ctx.setArg(job, 1, m_blocks[2 * band]);
        r.ctx.setArg(job, 2, m_blocks[2 * band + 1]);
        r.ctx.setArg(job, 3, inA);
        r.ctx.setArg(job, 4, inB);
        if (deferred)
            r.ctx.deferJob(job);
        else
            r.ctx.runJob(job);
        return out;
    }

    // One block through every band as the filter modules submit it; deferred
    // or one job at a time. keepAll: every band's output is held (and
    // returned), else only the last band's is.
    std::vector<std::vector<double>> run(const std::vector<double>& a, const std::vector<double>& b, bool deferred,
                                         bool keepAll)
    {
        const int32_t n = static_cast<int32_t>(a.size());
        const int32_t inA = r.buffer(a), inB = r.buffer(b);
        int32_t in[2] = {inA, inB};
        std::vector<int32_t> outs;
        for (size_t band = 0; band < m_stages.size(); ++band) {
            const int32_t out = submit(band, in[0], in[1], n, deferred);
            if (!keepAll && !outs.empty()) {
                r.ctx.releaseSlot(outs.back());
                outs.pop_back();
            }
            outs.push_back(out);
            in[0] = out;
            in[1] = CTRVEKBufferHandle::advance(out, n);
        }
        r.ctx.releaseSlot(inA);
        r.ctx.releaseSlot(inB);
        std::vector<std::vector<double>> results;
        for (int32_t out : outs) {
            results.push_back(r.read(out, 2 * a.size()));
            r.ctx.releaseSlot(out);
        }
        return results;
    }

    // Every band's histories, bit for bit.
    std::vector<double> histories()
    {
        std::vector<double> h;
        for (size_t band = 0; band < m_stages.size(); ++band)
            for (int c = 0; c < 2; ++c)
                for (int s = 0; s < m_stages[band]; ++s) {
                    const auto& st = r.at<CTRVEKBiquadState>(state(m_blocks[2 * band + c], s));
                    h.insert(h.end(), {st.w1, st.w2, st.f1, st.f2, double(st.remaining)});
                }
        return h;
    }

    KernelRunner r;

private:
    std::vector<int> m_stages;
    std::vector<int32_t> m_blocks;
};

bool sameBits(const std::vector<double>& a, const std::vector<double>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

TEST(TRVEKBiquadCascadeChain, DeferredChainsGiveTheBitsOfTheJobsRunOneByOne)
{
    struct Case {
        const char* name;
        std::vector<int> stages;
    };
    // Single-stage bands filling the lanes several times, the widest
    // runner's one pass exactly and all but some of its lanes, mixed counts
    // that break groups, a band with more stages than the lanes hold, and
    // more bands than the context defers at once.
    const Case cases[] = {
        {"16 bells", std::vector<int>(16, 1)},
        {"32 bells", std::vector<int>(32, 1)},
        {"27 bells", std::vector<int>(27, 1)},
        {"mixed", {1, 4, 2, 1, 3, 9, 1, 1, 2}},
        {"fours", {4, 4, 4}},
        {"70 bells", std::vector<int>(70, 1)},
    };
    for (CSignalRunners::Runner variant : test::runnersOf(CSignalRunners::kBiquadCascade))
        for (const Case& c : cases)
            for (bool keepAll : {false, true}) {
                const test::ForcedRunner forced(CSignalRunners::kBiquadCascade, variant);
                Chain deferred(c.stages, 5), single(c.stages, 5);
                unsigned seed = 1;
                for (int32_t n : {1, 8, 9, 512, 513, 64}) {
                    if (n == 513) {
                        // A glide on one band runs that band on its own.
                        deferred.glide(1, 0);
                        single.glide(1, 0);
                    }
                    const std::vector<double> a = noise(n, seed++), b = noise(n, seed++);
                    const auto got = deferred.run(a, b, true, keepAll), want = single.run(a, b, false, keepAll);
                    const std::string what = std::string(c.name) + ", runner " + test::runnerName(variant) + ", n " +
                                             std::to_string(n) + (keepAll ? ", every output held" : "");
                    ASSERT_EQ(got.size(), want.size()) << what;
                    for (size_t i = 0; i < got.size(); ++i)
                        ASSERT_TRUE(sameBits(got[i], want[i])) << what << ", output " << i;
                    ASSERT_TRUE(sameBits(deferred.histories(), single.histories())) << what;
                    EXPECT_EQ(deferred.r.ctx.deferredJobCount(), 0) << what;
                }
            }
}

// A chain that comes again unchanged runs from the plan it kept; a new
// design of one band (a set-up, no glide, so every stage stays steady) is
// heard from the next block on, and so is a glide: the kept plan gives way
// whenever a kernel wrote what it read.
TEST(TRVEKBiquadCascadeChain, KeptChainsFollowEveryNewDesign)
{
    Chain deferred(std::vector<int>(16, 1), 7), single(std::vector<int>(16, 1), 7);
    unsigned seed = 100;
    const uint64_t keptBefore = Cascade::keptChainsRun();
    for (int block = 0; block < 8; ++block) {
        if (block == 3) {
            deferred.redesign(5, 0);
            single.redesign(5, 0);
        }
        if (block == 5) {
            deferred.glide(9, 0);
            single.glide(9, 0);
        }
        const std::vector<double> a = noise(64, seed++), b = noise(64, seed++);
        const auto got = deferred.run(a, b, true, false), want = single.run(a, b, false, false);
        ASSERT_EQ(got.size(), want.size());
        ASSERT_TRUE(sameBits(got.back(), want.back())) << "block " << block;
        ASSERT_TRUE(sameBits(deferred.histories(), single.histories())) << "block " << block;
    }
    EXPECT_GT(Cascade::keptChainsRun(), keptBefore) << "no chain ran from its kept plan";
}

// A kept chain's lanes run on the stages' histories where they live, in the
// bands' state blocks: whatever leaves the kept chain after kept runs reads
// them there and must find what the jobs run one at a time left. Each way
// out, on every runner: the jobs run at once, a glide on one band (which runs
// that band on its own) and a new design (the chain planned again).
TEST(TRVEKBiquadCascadeChain, WhatLeavesAKeptChainFindsItsHistoriesInTheStates)
{
    struct Leave {
        const char* name;
        void (*change)(Chain& chain);
        bool deferred;
    };
    const Leave leaves[] = {
        {"jobs run at once", [](Chain&) {}, false},
        {"a glide", [](Chain& chain) { chain.glide(6, 0); }, true},
        {"a new design", [](Chain& chain) { chain.redesign(2, 0); }, true},
    };
    for (CSignalRunners::Runner variant : test::runnersOf(CSignalRunners::kBiquadCascade))
        for (const Leave& leave : leaves) {
            const test::ForcedRunner forced(CSignalRunners::kBiquadCascade, variant);
            Chain kept(std::vector<int>(16, 1), 13), single(std::vector<int>(16, 1), 13);
            unsigned seed = 300;
            const uint64_t keptBefore = Cascade::keptChainsRun();
            for (int block = 0; block < 4; ++block) {
                const std::vector<double> a = noise(64, seed++), b = noise(64, seed++);
                kept.run(a, b, true, false);
                single.run(a, b, false, false);
            }
            const std::string what = std::string(leave.name) + ", runner " + test::runnerName(variant);
            ASSERT_GT(Cascade::keptChainsRun(), keptBefore) << what << ": no chain ran from its kept plan";
            leave.change(kept);
            leave.change(single);
            const std::vector<double> a = noise(64, seed++), b = noise(64, seed++);
            const auto got = kept.run(a, b, leave.deferred, true), want = single.run(a, b, false, true);
            ASSERT_EQ(got.size(), want.size()) << what;
            for (size_t i = 0; i < got.size(); ++i)
                EXPECT_TRUE(sameBits(got[i], want[i])) << what << ", band " << i;
            EXPECT_TRUE(sameBits(kept.histories(), single.histories())) << what;
        }
}

// A kept chain's lanes end every stage's job where its history lives: a
// history that an infinite input made NaN or infinite is cleared there, as
// the band's own job clears it, and the blocks after run on from silence.
TEST(TRVEKBiquadCascadeChain, AKeptChainClearsAHistoryThatIsNotFinite)
{
    for (CSignalRunners::Runner variant : test::runnersOf(CSignalRunners::kBiquadCascade)) {
        const test::ForcedRunner forced(CSignalRunners::kBiquadCascade, variant);
        Chain kept(std::vector<int>(16, 1), 17), single(std::vector<int>(16, 1), 17);
        unsigned seed = 400;
        const uint64_t keptBefore = Cascade::keptChainsRun();
        for (int block = 0; block < 6; ++block) {
            std::vector<double> a = noise(64, seed++), b = noise(64, seed++);
            if (block == 3)
                a[40] = b[63] = std::numeric_limits<double>::infinity();
            const auto got = kept.run(a, b, true, false), want = single.run(a, b, false, false);
            const std::string what = "runner " + test::runnerName(variant) + ", block " + std::to_string(block);
            ASSERT_TRUE(sameBits(got.back(), want.back())) << what;
            ASSERT_TRUE(sameBits(kept.histories(), single.histories())) << what;
        }
        EXPECT_GT(Cascade::keptChainsRun(), keptBefore + 3) << test::runnerName(variant);
    }
}

// A band whose job comes twice in one chain (a module run for two steps
// before anything looked) must not have its states in two places of one
// pass: the chain breaks before the second, and every result is the bits of
// the jobs run one at a time. Chains of distinct bands around the repeats
// fill the lanes as before.
TEST(TRVEKBiquadCascadeChain, ABandTwiceInOneChainGivesTheBitsOfItsJobsInTurn)
{
    const std::vector<std::vector<size_t>> orders = {
        {0, 0}, {0, 1, 0}, {0, 1, 2, 3, 2, 4, 5}, {5, 4, 3, 2, 1, 0, 0, 1, 2, 3, 4, 5}, {1, 1, 1, 1}};
    for (const std::vector<size_t>& order : orders) {
        Chain deferred(std::vector<int>(6, 1), 7), single(std::vector<int>(6, 1), 7);
        const std::vector<double> a = noise(64, 11), b = noise(64, 12);
        std::vector<double> outputs[2];
        for (bool defer : {true, false}) {
            Chain& chain = defer ? deferred : single;
            KernelRunner& r = chain.r;
            int32_t in[2] = {r.buffer(a), r.buffer(b)};
            int32_t held = CTRVEKBufferHandle::kNone;
            for (size_t band : order) {
                const int32_t out = chain.submit(band, in[0], in[1], 64, defer);
                r.ctx.releaseSlot(in[0]);
                r.ctx.releaseSlot(in[1]);
                r.ctx.releaseSlot(held);
                held = out;
                in[0] = out;
                in[1] = CTRVEKBufferHandle::advance(out, 64);
                r.ctx.addRef(in[0]);
                r.ctx.addRef(in[1]);
            }
            outputs[defer ? 0 : 1] = r.read(held, 128);
            for (int32_t h : {in[0], in[1], held})
                r.ctx.releaseSlot(h);
        }
        std::string what = "order";
        for (size_t band : order)
            what += " " + std::to_string(band);
        EXPECT_TRUE(sameBits(outputs[0], outputs[1])) << what;
        EXPECT_TRUE(sameBits(deferred.histories(), single.histories())) << what;
    }
}

TEST(TRVEKBiquadCascadeChain, WhatCouldSeeADeferredJobRunsItFirst)
{
    // Each way of looking at the context after one deferred band job.
    struct Look {
        const char* name;
        void (*look)(KernelRunner& r, int32_t out);
    };
    const Look looks[] = {
        {"slotData", [](KernelRunner& r, int32_t out) { (void)r.ctx.slotData(out); }},
        {"another job",
         [](KernelRunner& r, int32_t out) {
             const int32_t scratch = r.buffer(4);
             r.run(CTRVEKSignalKernels::copy, 4, 0, {scratch, out});
             r.ctx.releaseSlot(scratch);
         }},
        {"waitJobs", [](KernelRunner& r, int32_t) { r.ctx.waitJobs(); }},
        {"slotRefCount", [](KernelRunner& r, int32_t out) { (void)r.ctx.slotRefCount(out); }},
        {"freeSlotHead", [](KernelRunner& r, int32_t) { (void)r.ctx.freeSlotHead(); }},
    };
    for (const Look& look : looks) {
        const std::vector<double> a = noise(64, 1), b = noise(64, 2);
        Chain reference({2, 1}, 3);
        const std::vector<double> want = reference.run(a, b, false, true)[0];
        Chain chain({2, 1}, 3);
        KernelRunner& r = chain.r;
        const int32_t inA = r.buffer(a), inB = r.buffer(b);
        // A band on other inputs first: the first band's job does not follow it, so it runs at once.
        const int32_t other = r.buffer(64);
        r.ctx.releaseSlot(chain.submit(1, other, other, 64, true));
        r.ctx.releaseSlot(other);
        const int32_t out = chain.submit(0, inA, inB, 64, true);
        ASSERT_EQ(r.ctx.deferredJobCount(), 1) << look.name;
        // The job holds its inputs: released by their owner, they are not reused before it ran.
        r.ctx.releaseSlot(inA);
        r.ctx.releaseSlot(inB);
        const int32_t reused = r.ctx.allocSlot(64 * 8);
        EXPECT_NE(CTRVEKBufferHandle::slot(reused), CTRVEKBufferHandle::slot(inA));
        EXPECT_NE(CTRVEKBufferHandle::slot(reused), CTRVEKBufferHandle::slot(inB));
        r.ctx.releaseSlot(reused);
        look.look(r, out);
        EXPECT_EQ(r.ctx.deferredJobCount(), 0) << look.name;
        // What the look saw is the band's result.
        EXPECT_TRUE(sameBits(r.read(out, 128), want)) << look.name;
        r.ctx.releaseSlot(out);
    }
}

// A band that reads other inputs than the band before writes ends the chain
// that waits: what waited runs first, and the bands after it form a new chain
// with it. Every output has the bits of the jobs run one at a time.
TEST(TRVEKBiquadCascadeChain, ABandOnOtherInputsStartsANewChain)
{
    const std::vector<int> stages = {1, 2, 1, 1, 3, 1};
    constexpr size_t kRestart = 3;
    constexpr int32_t n = 64;
    std::vector<std::vector<double>> outputs[2];
    std::vector<double> histories[2];
    for (bool defer : {true, false}) {
        Chain chain(stages, 9);
        KernelRunner& r = chain.r;
        int32_t in[2] = {r.buffer(noise(n, 21)), r.buffer(noise(n, 22))};
        std::vector<int32_t> outs;
        for (size_t band = 0; band < stages.size(); ++band) {
            if (band == kRestart) {
                in[0] = r.buffer(noise(n, 23));
                in[1] = r.buffer(noise(n, 24));
            }
            outs.push_back(chain.submit(band, in[0], in[1], n, defer));
            if (band == 0 || band == kRestart) {
                r.ctx.releaseSlot(in[0]);
                r.ctx.releaseSlot(in[1]);
            }
            if (defer) {
                EXPECT_EQ(r.ctx.deferredJobCount(), int(band < kRestart ? band + 1 : band - kRestart + 1))
                    << "band " << band;
            }
            in[0] = outs.back();
            in[1] = CTRVEKBufferHandle::advance(outs.back(), n);
        }
        for (int32_t out : outs) {
            outputs[defer ? 0 : 1].push_back(r.read(out, 2 * n));
            r.ctx.releaseSlot(out);
        }
        histories[defer ? 0 : 1] = chain.histories();
    }
    for (size_t band = 0; band < stages.size(); ++band)
        EXPECT_TRUE(sameBits(outputs[0][band], outputs[1][band])) << "band " << band;
    EXPECT_TRUE(sameBits(histories[0], histories[1]));
}

TEST(TRVEKBiquadCascadeChain, JobsThatCannotWaitRunAtOnce)
{
    Chain chain({1}, 4);
    KernelRunner& r = chain.r;
    const int32_t in = r.buffer(noise(32, 3));
    // An argument armed for a release notification must see the job finish now.
    uint8_t a = 0, b = 0;
    r.ctx.armReleaseNotification(in, &a, &b);
    const int32_t out = chain.submit(0, in, in, 32, true);
    EXPECT_EQ(r.ctx.deferredJobCount(), 0);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    r.ctx.releaseSlot(out);
    // A kernel without a batch function runs at once.
    const int32_t copy = r.buffer(32);
    CTRVEKJob* job = r.ctx.newJob();
    job->kernel = &CTRVEKSignalKernels::copy;
    job->count = 32;
    r.ctx.setArg(job, 0, copy);
    r.ctx.setArg(job, 1, in);
    r.ctx.deferJob(job);
    EXPECT_EQ(r.ctx.deferredJobCount(), 0);
    EXPECT_EQ(r.read(copy, 32), r.read(in, 32));
    for (int32_t h : {copy, in})
        r.ctx.releaseSlot(h);
}

} // namespace
