/*
 * Runs the denorm module inside a process and compares its samples, its raw generator state and
 * its input buffers with expected values. Each step goes from a feeder through the terminal's
 * processBlock to a recording sink. The noise depends on one static seed counter in CAudioEnv, so
 * the tests set it after creating the process and before the first block. The last test needs no
 * process: it draws seeds from that counter on several threads.
 */
#include "Audio/Modules/CModDenorm.h"
#include "Audio/Params/CAudioEnv.h"
#include "ModuleTestSupport.h"

#include <set>
#include <thread>

using namespace zul;
using namespace zul::test;

namespace {

using Denorm = ModulesTest;

// The comparison below is exact, so the value is built by arithmetic: it comes to about
// 1.0000000000000042e-11, which is a different double from the literal 1e-11.
const double kPlus = 8388608.0 * 2.38418579101563e-18 - 1e-11;

// The cast is unchecked, so t must come from the denorm definition and slot must be an index its
// slot list has.
const CModDenormModule& denormModule(const CAudioProcessTerminalBase& t, int32_t slot)
{
    return static_cast<const CModDenormModule&>(*t.slots()[slot]->module);
}

// Runs zero input of n samples per step through a denorm process; the output of channel 0.
Samples denormOf(CAudioProcessTerminalBase& t, CTRVEKContext& ctx, const std::vector<int32_t>& steps,
                 int32_t channels = 1)
{
    SinkProcess sink(ctx);
    expectNoError(t.connect(&sink, 0, 0));
    std::vector<FeedChannel> layout;
    for (int32_t c = 0; c < channels; ++c)
        layout.push_back({c, 0});
    ChannelFeeder feeder(t, ctx, layout);
    for (int32_t n : steps) {
        feeder.write(n, [](int32_t, int32_t) { return 0.0; });
        t.processBlock();
        // The sink runs after the terminal, so it collects what this step has just produced.
        sink.processBlock();
    }
    // The sink is a local while t lives on in the caller's slot, so the link has to go before the
    // sink does.
    t.disconnect(&sink, 0, 0);
    return sink.received[0];
}

TEST_F(Denorm, SeedZeroGivesTheKnownSignsAroundAZeroInput)
{
    ProcessSlot slot;
    auto* t = create("denorm", slot, "plugin.d");
    ASSERT_NE(t, nullptr);
    CAudioEnv::setNextNoiseSeed(0);
    const Samples out = denormOf(*t, m_ctx, {8});
    EXPECT_EQ(out, (Samples{-1e-11, kPlus, kPlus, -1e-11, -1e-11, kPlus, -1e-11, kPlus}));
}

TEST_F(Denorm, ChannelsOfOnePassGetConsecutiveSeedsAndARateChangeReseeds)
{
    ProcessSlot slot;
    auto* t = create("denorm", slot, "plugin.d");
    ASSERT_NE(t, nullptr);
    CAudioEnv::setNextNoiseSeed(41);
    TerminalGraph graph(*t, m_ctx, {{0, 0}, {1, 0}});
    graph.run(1);
    auto state = [&](int32_t s) {
        return *static_cast<const uint32_t*>(m_ctx.slotData(denormModule(*t, s).noiseState().slot()));
    };
    // One sample is one generator step: seed 41 becomes 41 * 30013 + 30011 = 1260544. A seed drawn
    // twice or a second step would give another number.
    EXPECT_EQ(state(0), 41u * 30013u + 30011u);
    EXPECT_EQ(state(1), 42u * 30013u + 30011u);
    // Every output differs from its input by about 1e-11.
    for (int32_t k = 0; k < 2; ++k)
        EXPECT_NEAR(graph.sink().received[k][0] - TerminalGraph::ramp(k, 0), 0.0, 1.1e-11);
    // The same channels return at another rate. Had the generators carried on, the states would be
    // second steps from 41 and 42 instead of first steps from 43 and 44.
    graph.feeder().reopen({{0, 0}, {1, 0}}, 48000.0);
    graph.run(1);
    EXPECT_EQ(state(0), 43u * 30013u + 30011u);
    EXPECT_EQ(state(1), 44u * 30013u + 30011u);
}

TEST_F(Denorm, TheSequenceCarriesOverSteps)
{
    ProcessSlot whole, split;
    auto* a = create("denorm", whole, "plugin.a");
    auto* b = create("denorm", split, "plugin.b");
    ASSERT_TRUE(a && b);
    CAudioEnv::setNextNoiseSeed(5);
    const Samples once = denormOf(*a, m_ctx, {96});
    CAudioEnv::setNextNoiseSeed(5);
    // The pieces add up to 96 samples, so any restart of the generator at a step boundary would
    // show as a difference.
    const Samples pieces = denormOf(*b, m_ctx, {1, 31, 7, 57});
    EXPECT_EQ(once, pieces);
}

// The noise goes into an input buffer that the step alone holds; one that
// another reader holds too keeps its samples, and both give the same bits.
TEST_F(Denorm, AnInputHeldElsewhereKeepsItsSamplesAndOneHeldAloneGivesTheSameOutput)
{
    auto ramp = [](int32_t, int32_t i) { return 0.25 * i - 3.0; };
    auto run = [&](const char* name, bool shared, Samples& kept) {
        ProcessSlot slot;
        auto* t = create("denorm", slot, name);
        EXPECT_NE(t, nullptr);
        // The lambda returns a value, so a fatal ASSERT cannot be used in it; the null case
        // returns an empty result, which the size check below catches.
        if (!t)
            return Samples{};
        SinkProcess sink(m_ctx);
        expectNoError(t->connect(&sink, 0, 0));
        ChannelFeeder feeder(*t, m_ctx, {{0, 0}});
        feeder.write(24, ramp);
        const int32_t input = feeder.lastHandle(0);
        if (shared)
            m_ctx.addRef(input);
        t->processBlock();
        sink.processBlock();
        if (shared) {
            // The samples are copied while the extra reference is still held, since the buffer may
            // be reused once it is released.
            kept.assign(m_ctx.slotSamples(input), m_ctx.slotSamples(input) + 24);
            m_ctx.releaseSlot(input);
        }
        t->disconnect(&sink, 0, 0);
        return sink.received[0];
    };
    Samples unused, kept;
    CAudioEnv::setNextNoiseSeed(9);
    const Samples alone = run("plugin.a", false, unused);
    CAudioEnv::setNextNoiseSeed(9);
    const Samples withOther = run("plugin.b", true, kept);
    ASSERT_EQ(alone.size(), size_t(24));
    EXPECT_EQ(alone, withOther);
    Samples expected;
    for (int32_t i = 0; i < 24; ++i)
        expected.push_back(ramp(0, i));
    EXPECT_EQ(kept, expected);
    EXPECT_NE(alone, expected);
}

// Instances seeded at once on several threads still get seeds of their own.
TEST(NoiseSeedCounter, SeedsTakenOnSeveralThreadsAreAllDifferent)
{
    constexpr int32_t kThreads = 4;
    constexpr int32_t kSeeds = 20000;
    // The start lies 256 below the wrap, so the 80000 draws cross zero and the next seed is 79744.
    CAudioEnv::setNextNoiseSeed(0xFFFFFF00u);
    std::vector<std::vector<uint32_t>> taken(kThreads);
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < kThreads; ++t)
        threads.emplace_back([&taken, t] {
            for (int32_t i = 0; i < kSeeds; ++i)
                taken[t].push_back(CAudioEnv::takeNoiseSeed());
        });
    for (std::thread& thread : threads)
        thread.join();
    std::set<uint32_t> all;
    for (const std::vector<uint32_t>& seeds : taken)
        all.insert(seeds.begin(), seeds.end());
    EXPECT_EQ(all.size(), size_t(kThreads * kSeeds));
    // The count wraps like the 32-bit counter it is.
    EXPECT_EQ(CAudioEnv::takeNoiseSeed(), 0xFFFFFF00u + uint32_t(kThreads * kSeeds));
}

} // namespace
