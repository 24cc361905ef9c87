#include "Audio/Processes/CAudioProcessHotLines.h"

#include "Audio/Processes/Base/ProcessTestGraph.h"

#include "Audio/Processes/CAudioProcessLink.h"
#include "Audio/Processes/CAudioProcessPort.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace zul;
using namespace zul::test;

TEST(ProcessHotLines, ListsEachLineOnceUpToItsRoom)
{
    alignas(64) static char block[64 * (CAudioProcessHotLines::kCapacity + 8)];
    CAudioProcessHotLines lines;
    lines.clear(0);
    lines.add(block);
    lines.add(block + 8);
    lines.add(nullptr);
    lines.add(block + 64);
    EXPECT_EQ(lines.count(), 2);
    EXPECT_EQ(lines.line(1), block + 64);
    for (int32_t k = 2; k < CAudioProcessHotLines::kCapacity + 8; ++k)
        lines.add(block + 64 * k);
    EXPECT_EQ(lines.count(), CAudioProcessHotLines::kCapacity);
}

// A range lists the lines its bytes lie on: an empty one (a list of no
// entries) none, even from within a line.
TEST(ProcessHotLines, ARangeListsTheLinesOfItsBytesOnly)
{
    alignas(64) static char block[64 * 4];
    struct Case {
        int32_t offset;
        size_t bytes;
        int32_t lines;
    };
    const Case cases[] = {{8, 0, 0}, {0, 0, 0}, {8, 1, 1}, {60, 8, 2}, {0, 128, 2}, {0, 129, 3}};
    for (const Case& c : cases) {
        CAudioProcessHotLines lines;
        lines.clear(0);
        lines.addRange(block + c.offset, c.bytes);
        EXPECT_EQ(lines.count(), c.lines) << c.offset << " " << c.bytes;
    }
}

TEST(ProcessHotLines, StandOnlyForTheGraphChangesTheyWereMadeAt)
{
    CAudioProcessHotLines lines;
    EXPECT_FALSE(lines.standsFor(0));
    lines.clear(5);
    EXPECT_TRUE(lines.standsFor(5));
    EXPECT_FALSE(lines.standsFor(6));
    lines.clear(6);
    EXPECT_EQ(lines.count(), 0);
    EXPECT_TRUE(lines.standsFor(6));
}

// A process's step reads its first lines, its link's queue and its output
// queue with their rings' current records first: the list has each of them.
// A graph whose changes move every block is not walked every block: the
// list is made once they stood from one block to the next, and then stands.
TEST(ProcessHotLines, AreMadeOnceTheGraphStoodABlock)
{
    CAudioProcessHotLines lines;
    EXPECT_FALSE(lines.request(1));
    EXPECT_FALSE(lines.request(2));
    EXPECT_FALSE(lines.request(3));
    EXPECT_TRUE(lines.request(3));
    EXPECT_TRUE(lines.standsFor(3));
    EXPECT_FALSE(lines.request(3));
    EXPECT_FALSE(lines.request(4));
    EXPECT_FALSE(lines.standsFor(4));
    EXPECT_TRUE(lines.request(4));
}

TEST(ProcessHotLines, AProcessListsWhatItsStepReadsFirst)
{
    CTRVEKContext ctx;
    GainProcess gain(ctx);
    SinkProcess sink(ctx);
    expectNoError(gain.connect(&sink, 0, 0));
    Feeder feed(gain, ctx, 1);
    feed.write(64, [](int32_t, int32_t) { return 1.0; });
    gain.processBlock();
    CAudioProcessHotLines lines;
    lines.clear(0);
    gain.collectHotLines(lines);
    const char* self = reinterpret_cast<const char*>(&gain);
    EXPECT_TRUE(lines.holdsLineOf(self));
    EXPECT_TRUE(lines.holdsLineOf(self + 64));
    EXPECT_TRUE(lines.holdsLineOf(self + 128));
    const CAudioProcessChunkQueue* output = gain.outputQueue(0);
    ASSERT_NE(output, nullptr);
    EXPECT_TRUE(lines.holdsLineOf(output));
    EXPECT_TRUE(lines.holdsLineOf(output->ringAt(0)));
    EXPECT_TRUE(lines.holdsLineOf(output->ringAt(0)->read));
    const CAudioProcessChunkQueue* input = feed.list()->first();
    ASSERT_NE(input, nullptr);
    EXPECT_TRUE(lines.holdsLineOf(input->ringAt(0)->read));
    // Of its link's record the second line, which the step reads; never the first.
    const CAudioProcessLink* link = gain.port(0)->links[0];
    EXPECT_TRUE(lines.holdsLineOf(reinterpret_cast<const char*>(link) + 64));
    EXPECT_FALSE(lines.holdsLineOf(link));
    sink.processBlock();
}

namespace {

// A gain with side ports, each fed by a link of its own.
class SidePortsGain : public GainProcess {
public:
    static constexpr int32_t kPorts = 5;
    explicit SidePortsGain(CTRVEKContext& ctx) : GainProcess(ctx)
    {
        for (int32_t p = 1; p < kPorts; ++p)
            portRecord(p);
    }
};

} // namespace

// A step consumes every active link of its process, the list of them apart
// once there are more than its room holds: the list has each link's record.
TEST(ProcessHotLines, AProcessOfManyLinksListsEachOfThem)
{
    CTRVEKContext ctx;
    SidePortsGain gain(ctx);
    SinkProcess sink(ctx);
    expectNoError(gain.connect(&sink, 0, 0));
    std::vector<std::unique_ptr<Feeder>> feeds;
    for (int32_t p = 0; p < SidePortsGain::kPorts; ++p)
        feeds.push_back(std::make_unique<Feeder>(gain, ctx, 1, 44100.0, p));
    for (int32_t block = 0; block < 2; ++block) {
        for (auto& feed : feeds)
            feed->write(64, [](int32_t, int32_t) { return 1.0; });
        gain.processBlock();
        sink.processBlock();
    }
    CAudioProcessHotLines lines;
    lines.clear(0);
    gain.collectHotLines(lines);
    for (int32_t p = 0; p < SidePortsGain::kPorts; ++p)
        EXPECT_TRUE(lines.holdsLineOf(reinterpret_cast<const char*>(gain.port(p)->links[0]) + 64)) << p;
}
