/*
 * Checks how a latency table is read from text, how a sample rate picks an entry, and how a plan
 * turns a path's own latency into an added delay and an announced total. Each case works on a
 * CLatencyDef filled by parseLatencies, without a process or a tree.
 */
#include "Audio/Modules/CLatencyDef.h"
#include "Core/CString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace zul::test {
namespace {

// Writes the parsed table back in decimal, so that one string comparison covers count, order and
// values; an empty table gives an empty string.
std::string entries(const char* text)
{
    CLatencyDef def;
    def.parseLatencies(CString(text));
    std::string out;
    for (int32_t i = 0; i < def.entryCount(); ++i)
        out += (i ? ";" : "") + std::to_string(def.entry(i).sampleRate) + "=" + std::to_string(def.entry(i).latency);
    return out;
}

TEST(LatencyTable, PiecesAreKeptInTextOrderAndMalformedOnesDropped)
{
    EXPECT_EQ(entries("44100=502;48000=502;88200=502;96000=502;176400=502;192000=502;352800=502;384000=502"),
              "44100=502;48000=502;88200=502;96000=502;176400=502;192000=502;352800=502;384000=502");
    EXPECT_EQ(entries("96000=600;44100=502"), "96000=600;44100=502");
    // Only the last piece has a positive rate and a valid latency that isn't negative; 0x7D00 is
    // 32000.
    EXPECT_EQ(entries("44100=abc;=502;48000;-5=10;0=3;8000=-1;0x7D00=502"), "32000=502");
    // The prefixes #, $ and 0X mark hex as well. A second value is ignored (48000=32, without the
    // 9), a doubled equals sign counts as one, and a repeated rate stays as its own entry.
    EXPECT_EQ(entries(";;#AC44=$10;;$BB80=0X20=9;48000==7"), "44100=16;48000=32;48000=7");
    // A space beside the equals sign or a letter among the digits drops the piece.
    EXPECT_EQ(entries("44100 =502;44100= 502;4410O=1"), "");
    EXPECT_EQ(entries(""), "");
}

TEST(LatencyTable, ARateFindsTheFirstEntryAtLeastItsRoundedValue)
{
    CLatencyDef def;
    // Out of order on purpose: 88200 meets 96000=600 before its own entry and gets 600, not 700.
    def.parseLatencies(CString("44100=502;48000=400;96000=600;88200=700;384000=900"));
    struct Case {
        double rate;
        bool found;
        int32_t target;
    };
    // 44100.4 rounds to 44100 and takes 502, while 44100.5 rounds to 44101 and moves on to
    // 48000=400. 384000.5 rounds past the highest entry and finds none.
    const Case cases[] = {
        {32000.0, true, 502},  {44100.0, true, 502}, {44100.4, true, 502}, {44100.5, true, 400}, {88200.0, true, 600},
        {384000.0, true, 900}, {384000.5, false, 0}, {400000.0, false, 0}, {0.0, true, 502},     {NAN, false, 0},
    };
    for (const Case& c : cases) {
        int32_t target = -1;
        EXPECT_EQ(def.findTarget(c.rate, &target), c.found) << c.rate;
        if (c.found) {
            EXPECT_EQ(target, c.target) << c.rate;
        }
    }
}

TEST(LatencyTable, AnEmptyTableSupportsNoRate)
{
    CLatencyDef def;
    def.parseLatencies(CString(""));
    int32_t target = -1;
    EXPECT_FALSE(def.findTarget(44100.0, &target));
}

// The output latency is the real latency of the path in every case: a path
// above the target keeps its own instead of announcing the target.
TEST(LatencyTable, APlanDelaysUpToTheTargetAndAnnouncesTheRealLatency)
{
    CLatencyDef def;
    def.parseLatencies(CString("44100=502;48000=502"));
    struct Case {
        double rate;
        int32_t inputLatency;
        CLatencyPlan::Status status;
        int32_t delay;
        int32_t outputLatency;
    };
    // In the first case 502 - 150 leaves a delay of 352. A path of 600 gets no delay and announces
    // 600, and 400000 lies above both entries, so the path keeps its 150.
    const Case cases[] = {
        {44100.0, 150, CLatencyPlan::Status::Uniform, 352, 502},
        {44100.0, 0, CLatencyPlan::Status::Uniform, 502, 502},
        {48000.0, 502, CLatencyPlan::Status::Uniform, 0, 502},
        {44100.0, 600, CLatencyPlan::Status::TooHigh, 0, 600},
        {400000.0, 150, CLatencyPlan::Status::UnsupportedRate, 0, 150},
    };
    for (const Case& c : cases) {
        const CLatencyPlan plan = def.plan(c.rate, c.inputLatency);
        EXPECT_EQ(plan.status, c.status) << c.rate << " " << c.inputLatency;
        EXPECT_EQ(plan.delay, c.delay) << c.rate << " " << c.inputLatency;
        EXPECT_EQ(plan.outputLatency, c.outputLatency) << c.rate << " " << c.inputLatency;
    }
}

} // namespace
} // namespace zul::test
