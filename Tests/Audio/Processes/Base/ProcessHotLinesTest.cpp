#include "Audio/Processes/CAudioProcessHotLines.h"

#include "Audio/Processes/Base/HotLinesInstance.h"
#include "Audio/Processes/Base/ProcessTestGraph.h"

#include "Audio/Processes/CAudioProcessHandedLines.h"
#include "Audio/Processes/CAudioProcessLink.h"
#include "Audio/Processes/CAudioProcessPort.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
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

namespace {

// More instances than the lines of one stay warm for.
constexpr int32_t kMixer = CAudioProcessHotLines::kColdAfterBlocks + 2;

using Mixer = std::vector<std::unique_ptr<HotLinesInstance>>;

Mixer makeMixer(int32_t count)
{
    Mixer mixer;
    for (int32_t i = 0; i < count; ++i)
        mixer.push_back(std::make_unique<HotLinesInstance>());
    return mixer;
}

void runRound(Mixer& mixer)
{
    for (auto& instance : mixer)
        instance->block();
}

} // namespace

// Instances run in turn: each one's block asks for the lines of the one that
// came after it last time (handed over at that one's start), and that one
// then asks for nothing itself; where the block before asked nothing (no
// cascade pass), the instance asks for its own lines.
TEST(ProcessHotLines, AnInstanceAsksForTheLinesOfTheOneAfterItAtItsCascade)
{
    Mixer mixer = makeMixer(kMixer);
    runRound(mixer);
    for (int32_t round = 0; round < 2; ++round)
        for (int32_t i = 0; i < kMixer; ++i) {
            const HotLinesInstance& next = *mixer[(i + 1) % kMixer];
            EXPECT_EQ(mixer[i]->block(), next.lines().count()) << i;
            EXPECT_TRUE(mixer[i]->lines().handed().holdsLineOf(next.memory() + HotLinesInstance::kBytes - 1)) << i;
            EXPECT_FALSE(mixer[i]->lines().askedOwnLines()) << round << " " << i;
        }
    for (int32_t i = 0; i < kMixer; ++i) {
        mixer[i]->block(i != 3);
        EXPECT_EQ(mixer[i]->lines().askedOwnLines(), i == 4) << i;
    }
}

// An instance run alone, or among fewer than its lines stay warm for, asks
// for nothing, neither its own lines nor another's.
TEST(ProcessHotLines, InstancesAmongFewAskForNoLines)
{
    for (const int32_t count : {1, 2, static_cast<int32_t>(CAudioProcessHotLines::kColdAfterBlocks)}) {
        Mixer mixer = makeMixer(count);
        // The first blocks come after the others were made, which took blocks of their own.
        runRound(mixer);
        for (int32_t round = 0; round < 3; ++round)
            for (auto& instance : mixer) {
                EXPECT_EQ(instance->block(), 0) << count;
                EXPECT_FALSE(instance->lines().askedOwnLines()) << count;
            }
    }
}

// Instances destroyed between blocks, among them the last one run on the
// thread (its record is the next block's predecessor), and new ones made in
// their place: no block reaches what they freed (the address sanitizer's
// build fails on it), and the lines asked for are the new successor's once it
// ran after an instance.
TEST(ProcessHotLines, InstancesDestroyedBetweenBlocksLeaveNothingReached)
{
    Mixer mixer = makeMixer(kMixer + 2);
    runRound(mixer);
    runRound(mixer);
    mixer.erase(mixer.begin() + 4);
    mixer.pop_back();
    runRound(mixer);
    mixer.push_back(std::make_unique<HotLinesInstance>());
    for (int32_t round = 0; round < 3; ++round)
        runRound(mixer);
    const int32_t count = static_cast<int32_t>(mixer.size());
    for (int32_t i = 0; i < count; ++i)
        EXPECT_TRUE(mixer[i]->lines().handed().holdsLineOf(mixer[(i + 1) % count]->memory())) << i;
}

namespace {

// Threads that wait for one another at the end of each round.
class RoundBarrier {
public:
    explicit RoundBarrier(int32_t threads) : m_threads(threads) {}
    void arrive()
    {
        std::unique_lock<std::mutex> held(m_lock);
        const int64_t round = m_round;
        if (++m_arrived == m_threads) {
            m_arrived = 0;
            ++m_round;
            m_changed.notify_all();
            return;
        }
        m_changed.wait(held, [&] { return m_round != round; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    const int32_t m_threads;
    int32_t m_arrived = 0;
    int64_t m_round = 0;
};

} // namespace

// Two audio threads run three mixers, two at a time, each round a mixer the
// other ran before, while a third thread replaces the last instance of the
// mixer resting (the one a thread's slot names): successors hand their lines
// to instances running on the other thread, and to records given back and
// taken again. The thread sanitizer's build fails on a word two threads touch
// unguarded, the address sanitizer's on a record reached after it was freed.
TEST(ProcessHotLines, InstancesRunOnTwoThreadsInTurnStaySound)
{
    constexpr int32_t kRounds = 24;
    std::vector<Mixer> mixers;
    for (int32_t m = 0; m < 3; ++m)
        mixers.push_back(makeMixer(kMixer));
    RoundBarrier barrier(3);
    auto audio = [&](int32_t thread) {
        for (int32_t round = 0; round < kRounds; ++round) {
            runRound(mixers[(round + thread) % 3]);
            barrier.arrive();
        }
    };
    std::thread first(audio, 0), second(audio, 1);
    for (int32_t round = 0; round < kRounds; ++round) {
        mixers[(round + 2) % 3].back() = std::make_unique<HotLinesInstance>();
        barrier.arrive();
    }
    first.join();
    second.join();
}
