/*
 * Checks how a base passes a notification to the bridges attached to it under a channel number,
 * and what happens when either side goes away first. A bridge attaches with a base and a key, and
 * notify() calls the bridges whose channel matches the record's. RecordingBridge counts its calls
 * and, given a journal, logs itself and the record there, which lets tests compare call order. The
 * last two tests run attaching, detaching and destruction on a second thread against the same
 * base.
 */
#include "Core/CBridge.h"
#include "Core/CBridgeBase.h"
#include "Core/CBridgeRecord.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <new>
#include <thread>
#include <vector>

namespace zul {

namespace {

// Records every notification in one shared journal.
struct Journal {
    std::vector<const void*> calls; // the bridges, in call order
    std::vector<const CBridgeRecord*> records;
};

class RecordingBridge : public CBridge {
public:
    explicit RecordingBridge(Journal* journal = nullptr) : journal(journal) {}
    // Detaching here, while the derived part still exists, keeps a notification on another thread
    // from reaching onBridgeNotify after journal and count are gone.
    ~RecordingBridge() override { attach(nullptr, nullptr); }
    void onBridgeNotify(const CBridgeRecord* record) override
    {
        ++count;
        if (journal) {
            journal->calls.push_back(this);
            journal->records.push_back(record);
        }
    }
    Journal* journal;
    // Atomic because in the racing test the notifying thread may increment it on a bridge that
    // another thread created.
    std::atomic<int> count{0};
};

// Puts a channel number into the pointer form attach() takes; key(0) is the null key.
const void* key(intptr_t channel)
{
    return reinterpret_cast<const void*>(channel);
}

} // namespace

TEST(CBridgeBase, bucketHashOf32BitAddresses)
{
    struct Case {
        uint32_t address;
        int bucket;
    } cases[] = {{0, 0},          {0x10, 1},        {0x1000, 1},     {0x80000000u, 56},
                 {0x12345678, 0}, {0xFFFFFFF0u, 0}, {0x00ABCDE0, 40}};
    // The inputs are plain 32-bit values, so the expected buckets do not depend on the pointer
    // size of the build.
    for (const Case& c : cases)
        EXPECT_EQ(CBridgeBase::bucketOf32(c.address), c.bucket) << std::hex << c.address;
}

TEST(CBridgeBase, nullKeyIsChannelZeroAndNullRecordReachesIt)
{
    Journal journal;
    CBridgeBase base;
    RecordingBridge bridge(&journal);
    bridge.attach(&base, nullptr);
    EXPECT_EQ(bridge.channel(), 0);
    base.notify(nullptr);
    ASSERT_EQ(journal.calls.size(), 1u);
    EXPECT_EQ(journal.records[0], nullptr);

    CBridgeRecord record(&journal, 0);
    base.notify(&record);
    ASSERT_EQ(journal.records.size(), 2u);
    EXPECT_EQ(journal.records[1], &record);
    EXPECT_EQ(journal.records[1]->sender, &journal);
}

TEST(CBridgeBase, channelReachesItsBridgesInAddressOrderOnly)
{
    Journal journal;
    CBridgeBase base;
    // Array elements have ascending addresses, which makes the expected call order known in
    // advance.
    auto bridges = std::make_unique<RecordingBridge[]>(3);
    for (int i = 0; i < 3; ++i)
        bridges[i].journal = &journal;
    // Attach in descending address order: the calls still ascend.
    bridges[2].attach(&base, key(7));
    bridges[0].attach(&base, key(7));
    bridges[1].attach(&base, key(8));

    CBridgeRecord record(nullptr, 7);
    base.notify(&record);
    ASSERT_EQ(journal.calls.size(), 2u);
    EXPECT_EQ(journal.calls[0], &bridges[0]);
    EXPECT_EQ(journal.calls[1], &bridges[2]);
    EXPECT_EQ(bridges[1].count, 0);

    CBridgeRecord nobody(nullptr, 9);
    base.notify(&nobody);
    EXPECT_EQ(journal.calls.size(), 2u);
}

TEST(CBridgeBase, attachingMovesTheBridgeAndChannelsGoWithTheirLastBridge)
{
    CBridgeBase base;
    RecordingBridge bridge;
    bridge.attach(&base, key(3));
    // Attaching again to the same base and channel must not add a second entry.
    bridge.attach(&base, key(3));
    EXPECT_EQ(base.bridgeCount(3), 1);

    // Moving to channel 4 takes the last bridge from channel 3, so that channel disappears.
    bridge.attach(&base, key(4));
    EXPECT_FALSE(base.hasChannel(3));
    EXPECT_EQ(base.bridgeCount(4), 1);
    CBridgeRecord old(nullptr, 3);
    base.notify(&old);
    EXPECT_EQ(bridge.count, 0);

    {
        // The destructor at the end of this block detaches, taking the count from 2 back to 1.
        RecordingBridge second;
        second.attach(&base, key(4));
        EXPECT_EQ(base.bridgeCount(4), 2);
    }
    EXPECT_EQ(base.bridgeCount(4), 1);
    bridge.attach(nullptr, nullptr);
    EXPECT_FALSE(base.hasChannel(4));
    EXPECT_EQ(bridge.base(), nullptr);
}

TEST(CBridgeBase, baseDyingFirstDetachesItsBridges)
{
    RecordingBridge a, b;
    {
        // The base dies before the bridges and has to clear their pointers to it; otherwise their
        // destructors would detach through a dangling one.
        CBridgeBase base;
        a.attach(&base, key(1));
        b.attach(&base, key(2));
    }
    EXPECT_EQ(a.base(), nullptr);
    EXPECT_EQ(b.base(), nullptr);
    // Attaching elsewhere afterwards works as usual.
    CBridgeBase other;
    a.attach(&other, key(1));
    CBridgeRecord record(nullptr, 1);
    other.notify(&record);
    EXPECT_EQ(a.count, 1);
}

TEST(CBridgeBase, bridgeOnAnAddressThatIsNoLiveBaseIsNeverCalled)
{
    // Zeroed storage that never held a base: attaching must not call into it.
    alignas(CBridgeBase) unsigned char storage[sizeof(CBridgeBase)] = {};
    auto* notABase = reinterpret_cast<CBridgeBase*>(storage);
    RecordingBridge bridge;
    bridge.attach(notABase, key(5));
    EXPECT_EQ(bridge.base(), notABase);
    EXPECT_EQ(bridge.channel(), 0);

    // A base later built at that address is alive, but the bridge has no entry
    // there: leaving it must not disturb the base's own bridges.
    auto* base = new (storage) CBridgeBase;
    RecordingBridge member;
    // This uses channel 0, the number the unregistered bridge also reports, so a mistaken removal
    // would show in the count below.
    member.attach(base, key(0));
    bridge.attach(nullptr, nullptr);
    EXPECT_EQ(base->bridgeCount(0), 1);
    base->notify(nullptr);
    EXPECT_EQ(member.count, 1);
    EXPECT_EQ(bridge.count, 0);
    member.attach(nullptr, nullptr);
    // Placement new needs an explicit destructor call, made once no bridge is attached.
    base->~CBridgeBase();
}

// A base and its bridges destroyed at the same moment on two threads, many
// times over: neither side may touch the other after it is gone.
TEST(CBridgeBase, baseAndBridgesDestroyedConcurrently)
{
    for (int round = 0; round < 300; ++round) {
        auto* base = new CBridgeBase;
        std::vector<RecordingBridge*> bridges;
        for (int i = 0; i < 4; ++i) {
            bridges.push_back(new RecordingBridge);
            // Two bridges on each of channels 0 and 1.
            bridges.back()->attach(base, key(i % 2));
        }
        std::atomic<bool> go{false};
        std::thread killer([&] {
            // Spinning until the flag is set brings both deletions as close together as possible.
            while (!go) {
            }
            for (RecordingBridge* bridge : bridges)
                delete bridge;
        });
        go = true;
        delete base;
        killer.join();
    }
}

TEST(CBridgeBase, notifyRacesWithAttachAndDetachOnOtherThreads)
{
    CBridgeBase base;
    RecordingBridge steady;
    steady.attach(&base, key(1));
    std::atomic<bool> stop{false};
    std::thread churn([&] {
        while (!stop) {
            // Leaves scope while still on channel 2, so each pass covers an attach, a move and a
            // detach.
            RecordingBridge passing;
            passing.attach(&base, key(1));
            passing.attach(&base, key(2));
        }
    });
    CBridgeRecord record(nullptr, 1);
    for (int i = 0; i < 2000; ++i)
        base.notify(&record);
    stop = true;
    churn.join();
    // The steady bridge was attached throughout, so no notification may miss it, whatever the
    // other thread does.
    EXPECT_EQ(steady.count, 2000);
    EXPECT_EQ(base.bridgeCount(1), 1);
    EXPECT_FALSE(base.hasChannel(2));
}

} // namespace zul
