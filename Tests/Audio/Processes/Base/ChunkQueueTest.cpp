#include "Audio/Processes/CAudioProcessChunkQueue.h"
#include "Audio/Processes/CAudioProcessChunkRing.h"

#include "Audio/Processes/Base/ProcessTestGraph.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace zul;
using namespace zul::test;

namespace {

CAudioProcessChunkHead channelOf(int32_t id)
{
    CAudioProcessChunkHead head{};
    head.channelId = id;
    head.channelTag = 3;
    head.latency = 7;
    head.handle = -1;
    return head;
}

// Ids near (in the queue's own line) and far (in the map taken for them), out of order.
const int32_t kIds[] = {1, 0, CAudioProcessChunkQueue::kNearIds, CAudioProcessChunkQueue::kMaxChannelId, 2, 17};

} // namespace

// What a step reads of a queue is its one line: a queue grown past it puts a
// line between every link's records and its rings' in the graph arena.
TEST(ChunkQueue, AQueueIsOneLine)
{
    EXPECT_LE(sizeof(CAudioProcessChunkQueue), CAudioProcessLineBlock::kLine);
}

TEST(ChunkQueue, RingsAreFoundByIdAndByTheOrderTheyCameIn)
{
    CTRVEKContext ctx;
    CAudioProcessChunkQueue queue(&ctx, 48000.0);
    for (int32_t id : kIds)
        ASSERT_TRUE(queue.addRing(channelOf(id))) << id;
    ASSERT_EQ(queue.ringCount, int32_t(std::size(kIds)));
    const CAudioProcessChunkRing* walked = queue.firstRing;
    for (int32_t i = 0; i < queue.ringCount; ++i, walked = walked->next) {
        CAudioProcessChunkRing* ring = queue.ringOf(kIds[i]);
        ASSERT_NE(ring, nullptr) << kIds[i];
        EXPECT_EQ(queue.ringAt(i), ring);
        EXPECT_EQ(walked, ring);
        EXPECT_EQ(ring->read->channelId, kIds[i]);
        EXPECT_EQ(ring->read->channelTag, 3);
        EXPECT_EQ(ring->read->latency, 7);
    }
    EXPECT_EQ(walked, nullptr);
    for (int32_t id : {-1, 3 + CAudioProcessChunkQueue::kNearIds, 16, 31, CAudioProcessChunkQueue::kMaxChannelId + 1})
        EXPECT_EQ(queue.ringOf(id), nullptr) << id;
    // An id already there, or outside the map, adds nothing.
    for (int32_t id : {1, CAudioProcessChunkQueue::kMaxChannelId, CAudioProcessChunkQueue::kMaxChannelId + 1, -1})
        EXPECT_FALSE(queue.addRing(channelOf(id))) << id;
    EXPECT_EQ(queue.ringCount, int32_t(std::size(kIds)));
}

TEST(ChunkQueue, AFreshQueueHasItsFirstRingAndNoChannel)
{
    CTRVEKContext ctx;
    CAudioProcessChunkQueue queue(&ctx, 44100.0);
    ASSERT_NE(queue.firstRing, nullptr);
    EXPECT_EQ(queue.ringAt(0), queue.firstRing);
    EXPECT_EQ(queue.ringCount, 0);
    EXPECT_EQ(queue.ringOf(0), nullptr);
    EXPECT_FALSE(queue.everyRingPending());
    EXPECT_TRUE(queue.everyRingEmpty());
    // The first channel takes the ring made with the queue.
    CAudioProcessChunkRing* first = queue.firstRing;
    ASSERT_TRUE(queue.addRing(channelOf(5)));
    EXPECT_EQ(queue.ringOf(5), first);
    EXPECT_EQ(first->next, nullptr);
}

TEST(ChunkQueue, TheThirtyThirdRingIsRefused)
{
    CTRVEKContext ctx;
    CAudioProcessChunkQueue queue(&ctx, 44100.0);
    for (int32_t id = 0; id < CAudioProcessChunkQueue::kMaxRings; ++id)
        ASSERT_TRUE(queue.addRing(channelOf(id))) << id;
    EXPECT_FALSE(queue.addRing(channelOf(CAudioProcessChunkQueue::kMaxRings)));
    EXPECT_EQ(queue.ringCount, CAudioProcessChunkQueue::kMaxRings);
    EXPECT_EQ(queue.ringAt(CAudioProcessChunkQueue::kMaxRings - 1)->next, nullptr);
}

// Pending chunks of near and far rings alike go with the queue, and the
// queue tells when every ring or none holds one.
TEST(ChunkQueue, PendingChunksOfEveryRingAreCountedAndReleased)
{
    CTRVEKContext ctx;
    auto queue = std::make_unique<CAudioProcessChunkQueue>(&ctx, 44100.0);
    for (int32_t id : kIds)
        ASSERT_TRUE(queue->addRing(channelOf(id)));
    for (size_t i = 0; i < std::size(kIds); ++i) {
        EXPECT_FALSE(queue->everyRingPending());
        queue->ringOf(kIds[i])->push(ctx, ctx.allocSlot(64 * 8), 64);
        EXPECT_FALSE(queue->everyRingEmpty());
    }
    EXPECT_TRUE(queue->everyRingPending());
    EXPECT_EQ(slotsInUse(ctx), int32_t(std::size(kIds)));
    queue->releaseAll();
    EXPECT_TRUE(queue->everyRingEmpty());
    EXPECT_EQ(slotsInUse(ctx), 0);
    for (int32_t id : kIds)
        queue->ringOf(id)->push(ctx, ctx.allocSlot(64 * 8), 64);
    queue.reset();
    EXPECT_EQ(slotsInUse(ctx), 0);
}
