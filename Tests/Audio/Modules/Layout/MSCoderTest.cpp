/*
 * Covers the mid/side coder in two layers. The MSPairing tests hand channel lists and a table
 * straight to compute and compare a printed form of the result, without audio. The MSCoder tests
 * set parameters, run blocks through a LayoutHarness and compare what the sink received. Received
 * samples pile up over the runs of one harness, so back() reads the end of the latest block, and a
 * parameter has to be set before the run that should show it.
 */
#include "Audio/Modules/CModMSCoder.h"
#include "Audio/Modules/CModMSPairing.h"
#include "ModulesLayoutTest.h"

#include <cmath>
#include <string>
#include <vector>

namespace zul::test {
namespace {

// "first/second" per pair, then "| " and the pass-through positions.
std::string describe(const CModMSPairing& pairing)
{
    // Positions are places in the channel list, not channel numbers. Channels 2,3,0,1 with table
    // 1,1,2,2 print "MS2:0/1 MS1:2/3 |", because position 0 holds channel 2, whose entry is 2.
    std::string text;
    for (int32_t i = 0; i < pairing.pairCount(); ++i) {
        // The record counts pairs from 0 while the table counts from 1, with 0 for no pair; the
        // added 1 makes the text match the table.
        const CModMSPairRecord& pair = pairing.pair(i);
        text += "MS" + std::to_string(pair.pairNumber + 1) + ":" + std::to_string(pair.firstPosition) + "/" +
                std::to_string(pair.secondPosition) + " ";
    }
    text += "|";
    for (int32_t i = 0; i < pairing.unpairedCount(); ++i)
        text += " " + std::to_string(pairing.unpaired(i));
    return text;
}

struct PairCase {
    const char* name;
    // Channel number at each position; it is the index into table, so a number past the table's
    // end has no assignment.
    std::vector<int32_t> channels;
    Doubles table;
    bool bypassed;
    const char* expected;
};

TEST(MSPairing, TablesPairTheFirstTwoChannelsOfEachAssignmentInPortOrder)
{
    // Pairs come out by the position of their first channel, not by pair number: 4,3,2,1,1,2,3,4
    // starts with MS4:0/7. In 2,0,2,2 channels 0 and 2 fill pair 2, so channel 3 is left over. The
    // values 0.5, 1.49, 2.5, 2.6 round to 1, 1, 3, 3.
    const PairCase cases[] = {
        {"all off", {0, 1, 2, 3}, {0, 0, 0, 0, 0, 0, 0, 0}, false, "| 0 1 2 3"},
        {"stereo", {0, 1}, {1, 1, 0, 0, 0, 0, 0, 0}, false, "MS1:0/1 |"},
        {"2,0,2,2", {0, 1, 2, 3}, {2, 0, 2, 2, 0, 0, 0, 0}, false, "MS2:0/2 | 1 3"},
        {"lone channel", {0, 1}, {3, 0, 0, 0, 0, 0, 0, 0}, false, "| 0 1"},
        {"arriving 2,3,0,1", {2, 3, 0, 1}, {1, 1, 2, 2, 0, 0, 0, 0}, false, "MS2:0/1 MS1:2/3 |"},
        {"bypassed", {0, 1, 2, 3}, {1, 1, 2, 2}, true, "| 0 1 2 3"},
        {"index beyond the table", {0, 9}, {1, 1}, false, "| 0 1"},
        {"rounded half away from zero", {0, 1, 2, 3}, {0.5, 1.49, 2.5, 2.6}, false, "MS1:0/1 MS3:2/3 |"},
        {"four pairs", {0, 1, 2, 3, 4, 5, 6, 7}, {4, 3, 2, 1, 1, 2, 3, 4}, false, "MS4:0/7 MS3:1/6 MS2:2/5 MS1:3/4 |"},
        {"out of range and NaN", {0, 1, 2, 3}, {5, 5, NAN, NAN}, false, "| 0 1 2 3"},
    };
    for (const PairCase& c : cases) {
        CModMSPairing pairing;
        pairing.compute(c.channels.data(), int32_t(c.channels.size()), c.table.data(), int32_t(c.table.size()),
                        c.bypassed);
        EXPECT_EQ(describe(pairing), c.expected) << c.name;
    }
}

TEST(MSPairing, AThirdChannelOfAPairAndTheFirstOfADroppedOneStayInPortOrder)
{
    const std::vector<int32_t> channels{0, 1, 2, 3, 4};
    // Pair 1 takes channels 0 and 2, which leaves 3 as its third. Pairs 2 and 3 have one channel
    // each and are dropped, so 1 and 4 join 3 in the pass-through list, sorted by position and not
    // by the reason they were left.
    const Doubles table{1, 2, 1, 1, 3};
    CModMSPairing pairing;
    pairing.compute(channels.data(), 5, table.data(), 5, false);
    EXPECT_EQ(describe(pairing), "MS1:0/2 | 1 3 4");
}

class MSCoder : public ModulesLayoutTest {
protected:
    CModMSCoder* encoder() { return make<CModMSCoder>("encoder", "plugin.enc"); }
};

TEST_F(MSCoder, EncodesAStereoPairIntoMidAndSideAndPassesOtherChannels)
{
    CModMSCoder* coder = encoder();
    ASSERT_NE(coder, nullptr);
    setValues("plugin.enc.pairs", {1, 1, 0, 0, 0, 0, 0, 0}, 0.0);
    LayoutHarness graph(*coder, m_ctx, 3);
    // For i = 2 the inputs are 6, -1 and 0.5; the pair becomes mid 2.5 and side 3.5, and the third
    // channel stays 0.5. These values are exact in binary, so the comparisons need no tolerance.
    graph.run(8, [](int32_t c, int32_t i) { return c == 0 ? 3.0 * i : c == 1 ? 1.0 - i : 0.25 * i; });
    for (int32_t i = 0; i < 8; ++i) {
        const double l = 3.0 * i;
        const double r = 1.0 - i;
        EXPECT_EQ(graph.received(0)[i], (l + r) / 2) << i;
        EXPECT_EQ(graph.received(1)[i], (l - r) / 2) << i;
        EXPECT_EQ(graph.received(2)[i], 0.25 * i) << i;
    }
    EXPECT_EQ(coder->pairing().pairCount(), 1);
}

TEST_F(MSCoder, EqualChannelsGiveANegativeZeroSideAndTheRightChannelAsMid)
{
    CModMSCoder* coder = encoder();
    ASSERT_NE(coder, nullptr);
    setValues("plugin.enc.pairs", {1, 1, 0, 0, 0, 0, 0, 0}, 0.0);
    LayoutHarness graph(*coder, m_ctx, 2);
    // Multiples of 0.1 are not exact in binary, so a mid with any rounding error would show
    // against the input.
    graph.run(4, [](int32_t, int32_t i) { return 0.1 * (i + 1); });
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(graph.received(0)[i], 0.1 * (i + 1));
        EXPECT_EQ(graph.received(1)[i], 0.0);
        // The comparison with 0.0 also accepts a negative zero, so the sign needs its own check. A
        // plain (l - r) / 2 of equal values would give a positive zero.
        EXPECT_TRUE(std::signbit(graph.received(1)[i])) << i;
    }
}

// Without a change of the pairs, a new mode decodes the same pairs from
// the next step on; bypass passes everything, and 0.49 is not bypass.
TEST_F(MSCoder, ModeAndBypassChangesTakeEffectAtTheNextStep)
{
    CModMSCoder* coder = encoder();
    ASSERT_NE(coder, nullptr);
    // Channels 1 and 3 form pair 2. Encoding their 5 and 1 gives (5 + 1) / 2 = 3 and (5 - 1) / 2 =
    // 2; decoding the same input gives 5 + 1 = 6 and 5 - 1 = 4.
    setValues("plugin.enc.pairs", {0, 2, 0, 2, 0, 0, 0, 0}, 0.0);
    LayoutHarness graph(*coder, m_ctx, 4);
    const auto value = [](int32_t c, int32_t) { return c == 1 ? 5.0 : c == 3 ? 1.0 : 7.0; };
    graph.run(4, value);
    EXPECT_EQ(graph.received(1).back(), 3.0);
    EXPECT_EQ(graph.received(3).back(), 2.0);

    // The change is stamped with the time the coder has reached, so it falls on the start of the
    // next run.
    setValues("plugin.enc.mode", {1}, coder->processTime());
    graph.run(4, value);
    EXPECT_TRUE(coder->isDecoder());
    EXPECT_EQ(graph.received(1).back(), 6.0);
    EXPECT_EQ(graph.received(3).back(), 4.0);

    setValues("plugin.enc.bypass", {0.49}, coder->processTime());
    graph.run(4, value);
    EXPECT_EQ(graph.received(1).back(), 6.0);

    setValues("plugin.enc.bypass", {1}, coder->processTime());
    graph.run(4, value);
    // Bypass works through the pairing: with no pairs left, every channel is a pass-through one.
    EXPECT_EQ(coder->pairing().pairCount(), 0);
    EXPECT_EQ(graph.received(1).back(), 5.0);
    EXPECT_EQ(graph.received(3).back(), 1.0);
    EXPECT_EQ(graph.received(0).back(), 7.0);
    // Four runs of 4 samples: no change of mode or bypass drops or repeats a sample.
    for (int32_t c = 0; c < 4; ++c)
        EXPECT_EQ(graph.received(c).size(), 16u) << c;
}

// The shipped pair of coders reads one table: decoding what was encoded
// gives the input back, bit for bit where the arithmetic is exact.
TEST_F(MSCoder, EncoderThenDecoderGiveTheInputBack)
{
    CAudioProcess* coders = make<CAudioProcess>("coders", "plugin.main");
    ASSERT_NE(coders, nullptr);
    setValues("plugin.main.ms-pairs", {1, 2, 1, 2, 0, 0, 0, 0}, 0.0);
    LayoutHarness graph(*coders, m_ctx, 4);
    // Multiples of 0.375 are exact in binary, and so are their sums and halves here. The sine
    // divided by 3 is not, so the second block is compared with a tolerance.
    const auto exact = [](int32_t c, int32_t i) { return (c + 1) * 0.375 * i - 2.0 * c; };
    graph.run(32, exact);
    const auto any = [](int32_t c, int32_t i) { return std::sin(0.1 * i + c) / 3.0; };
    graph.run(32, any);
    for (int32_t c = 0; c < 4; ++c) {
        ASSERT_EQ(graph.received(c).size(), 64u) << c;
        for (int32_t i = 0; i < 32; ++i)
            EXPECT_EQ(graph.received(c)[i], exact(c, i)) << c << " " << i;
        // The harness counts i on from one run to the next, so the second block starts at 32.
        for (int32_t i = 32; i < 64; ++i)
            EXPECT_NEAR(graph.received(c)[i], any(c, i), 1e-15) << c << " " << i;
    }
}

} // namespace
} // namespace zul::test
