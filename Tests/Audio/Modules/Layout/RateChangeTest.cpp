/*
 * Covers the interpolator, the decimator and the two in a row. The inputs are mostly a ramp of
 * sample numbers, so an output value tells which input sample it came from. The harness counts
 * samples on over its runs, which makes visible what the decimator carries between blocks: its
 * phase and, for an odd latency, one delay line per channel. The sink reports the rate and latency
 * announced downstream.
 */
#include "Audio/Modules/CModDecimator.h"
#include "Audio/Modules/CModInterpolator.h"
#include "Audio/Processes/CAudioDelayLine.h"
#include "ModulesLayoutTest.h"

namespace zul::test {
namespace {

using RateChange = ModulesLayoutTest;

// Starts at 1, so that no input sample can be mistaken for an inserted zero.
double countRamp(int32_t, int32_t i)
{
    return double(i + 1);
}

TEST_F(RateChange, TheInterpolatorDoublesEachSampleThenInsertsAZeroAtTwiceTheRate)
{
    auto* up = make<CModInterpolator>("interpolator", "plugin.up");
    ASSERT_NE(up, nullptr);
    LayoutHarness graph(*up, m_ctx, 2, 48000.0, 6);
    graph.run(3, [](int32_t, int32_t) { return 1.0; });
    graph.run(2, [](int32_t, int32_t) { return 1.0; });
    // The doubled value makes up for the zero after it: 2, 0 still averages 1.
    EXPECT_EQ(graph.received(0), (Samples{2, 0, 2, 0, 2, 0, 2, 0, 2, 0}));
    EXPECT_EQ(graph.received(1).size(), 10u);
    EXPECT_EQ(graph.sink().inputSampleRate(), 96000.0);
    // Latency is counted in samples, so the same time of 6 samples at 48000 is 12 at 96000.
    EXPECT_EQ(graph.sink().maxInputLatency(), 12);
    EXPECT_EQ(up->outputSampleRate(), 96000.0);
}

struct DecimatorCase {
    const char* name;
    std::vector<int32_t> chunks;
    // The phase after each chunk, which is the number of samples so far modulo 2; at phase 1 the
    // next sample is dropped. Chunks 3, 4, 2, 7, 1 reach 3, 7, 9, 16, 17 and so give 1, 1, 1, 0,
    // 1.
    std::vector<int32_t> phases;
};

// However the input is cut, the output is exactly every second input sample.
TEST_F(RateChange, TheDecimatorKeepsEverySecondSampleAcrossChunksOfAnySize)
{
    const DecimatorCase cases[] = {
        {"5+5", {5, 5}, {1, 0}},
        {"one sample at phase 1", {5, 1, 4}, {1, 0, 0}},
        {"ones", {1, 1, 1, 1, 1}, {1, 0, 1, 0, 1}},
        {"odd and even", {3, 4, 2, 7, 1}, {1, 1, 1, 0, 1}},
    };
    for (const DecimatorCase& c : cases) {
        ProcessSlot& slot = m_slots[0];
        // Each case needs a new decimator, as a phase left by the case before would shift which
        // samples are kept.
        slot.clear();
        auto* down = make<CModDecimator>("decimator", "plugin.down");
        ASSERT_NE(down, nullptr);
        LayoutHarness graph(*down, m_ctx, 1, 88200.0);
        int32_t total = 0;
        std::vector<int32_t> phases;
        for (int32_t n : c.chunks) {
            graph.run(n, countRamp);
            total += n;
            phases.push_back(down->phase());
        }
        Samples expected;
        for (int32_t i = 0; i < total; i += 2)
            expected.push_back(countRamp(0, i));
        EXPECT_EQ(graph.received(0), expected) << c.name;
        EXPECT_EQ(phases, c.phases) << c.name;
        EXPECT_EQ(graph.sink().inputSampleRate(), 44100.0) << c.name;
    }
}

TEST_F(RateChange, AnEvenLatencyHalvesWithoutDelay)
{
    auto* down = make<CModDecimator>("decimator", "plugin.down");
    ASSERT_NE(down, nullptr);
    LayoutHarness graph(*down, m_ctx, 2, 88200.0, 6);
    graph.run(6, countRamp);
    // 6 samples at 88200 are exactly 3 at 44100, so there is nothing to even out and no delay line
    // is made.
    EXPECT_EQ(graph.sink().maxInputLatency(), 3);
    EXPECT_EQ(down->delayLineCount(), 0);
    EXPECT_EQ(graph.received(1), (Samples{1, 3, 5}));
}

// An odd latency gets one sample of delay, pre-filled from the first input
// sample, so the announced L/2 rounded up is the true latency.
TEST_F(RateChange, AnOddLatencyGetsOneSampleOfDelayThatStartsWithTheFirstSample)
{
    auto* down = make<CModDecimator>("decimator", "plugin.down");
    ASSERT_NE(down, nullptr);
    LayoutHarness graph(*down, m_ctx, 2, 88200.0, 7);
    graph.run(6, countRamp);
    EXPECT_EQ(graph.sink().maxInputLatency(), 4);
    EXPECT_EQ(down->delayLineCount(), 2);
    // The delayed input is 1, 1, 2, 3, ...: its even samples are kept.
    EXPECT_EQ(graph.received(0), (Samples{1, 2, 4}));
    // The line keeps sample 6 from the first run, so the delayed input goes on as 6, 7, 8, 9 and 6
    // and 8 are kept.
    graph.run(4, countRamp);
    EXPECT_EQ(graph.received(1), (Samples{1, 2, 4, 6, 8}));
}

// A pass that keeps no sample still runs the delay: the delayed signal loses
// nothing, so the output stays every second sample of the input delayed by one.
TEST_F(RateChange, AnOddLatencyDelayRunsThroughPassesThatKeepNoSample)
{
    auto* down = make<CModDecimator>("decimator", "plugin.down");
    ASSERT_NE(down, nullptr);
    LayoutHarness graph(*down, m_ctx, 1, 88200.0, 3);
    // The second and fourth passes begin at phase 1 and hold a single sample, so they output
    // nothing.
    for (int32_t n : {5, 1, 1, 1, 4})
        graph.run(n, countRamp);
    // Delayed: 1, 1, 2, ..., 11; kept: positions 0, 2, ..., 10.
    EXPECT_EQ(graph.received(0), (Samples{1, 2, 4, 6, 8, 10}));
}

TEST_F(RateChange, AResetMakesTheNextChunksFirstSampleTheFirstOutput)
{
    auto* down = make<CModDecimator>("decimator", "plugin.down");
    ASSERT_NE(down, nullptr);
    LayoutHarness graph(*down, m_ctx, 1, 88200.0, 1);
    graph.run(5, countRamp);
    EXPECT_EQ(down->phase(), 1);
    // Clears the phase and the line together. With both kept, the next run would see 5, 6, 7, 8 at
    // phase 1 and output 6, 8.
    down->reset();
    EXPECT_EQ(down->phase(), 0);
    EXPECT_TRUE(down->delayLine(0)->isFresh());
    graph.run(4, countRamp);
    // After 1, 2, 4 the line starts again from sample 6 (pre-filled): 6, 6, 7, 8.
    EXPECT_EQ(graph.received(0), (Samples{1, 2, 4, 6, 7}));
}

TEST_F(RateChange, TwiceTheRateAndBackIsTheInputWithTheSameLatency)
{
    CAudioProcess* chain = make<CAudioProcess>("up-down", "plugin.main");
    ASSERT_NE(chain, nullptr);
    LayoutHarness graph(*chain, m_ctx, 2, 44100.0, 5);
    graph.run(7, countRamp);
    graph.run(9, countRamp);
    Samples expected;
    // The decimator keeps the doubled samples and drops the inserted zeros. Latency 5 becomes 10
    // on the way, which is even, so it halves back to 5 without a delay.
    for (int32_t i = 0; i < 16; ++i)
        expected.push_back(2.0 * countRamp(0, i));
    EXPECT_EQ(graph.received(0), expected);
    EXPECT_EQ(graph.sink().maxInputLatency(), 5);
    EXPECT_EQ(graph.sink().inputSampleRate(), 44100.0);
}

} // namespace
} // namespace zul::test
