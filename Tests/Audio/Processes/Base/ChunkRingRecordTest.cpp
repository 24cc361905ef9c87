#include "Audio/Processes/CAudioProcessChunkRing.h"

#include "Audio/Processes/Base/ProcessTestGraph.h"

#include <gtest/gtest.h>

#include <set>

using namespace zul;
using namespace zul::test;

// A step reads a ring's one line, its positions and first record; the other
// records lie outside it, and still make one circle of kChunkCount.
TEST(ChunkRingRecord, ARingIsOneLineAndItsRecordsOneCircle)
{
    EXPECT_LE(sizeof(CAudioProcessChunkRing), CAudioProcessLineBlock::kLine);
    CAudioProcessChunkRing* ring = CAudioProcessChunkRing::make(4, 2, 9);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->read, &ring->first);
    EXPECT_EQ(ring->write, &ring->first);
    const auto* record = reinterpret_cast<const char*>(ring);
    std::set<const CAudioProcessChunk*> seen;
    const CAudioProcessChunk* chunk = &ring->first;
    for (int32_t i = 0; i < CAudioProcessChunkRing::kChunkCount; ++i, chunk = chunk->next) {
        EXPECT_TRUE(seen.insert(chunk).second);
        const auto* at = reinterpret_cast<const char*>(chunk);
        EXPECT_EQ(i == 0, at >= record && at < record + sizeof(CAudioProcessChunkRing)) << i;
        EXPECT_EQ(chunk->channelId, 4);
        EXPECT_EQ(chunk->channelTag, 2);
        EXPECT_EQ(chunk->latency, 9);
        EXPECT_EQ(chunk->count, 0);
    }
    EXPECT_EQ(chunk, &ring->first);
    delete ring;
}

// Pushed and popped across the records outside the ring's line, the positions
// count as over one array, and an emptied ring starts over at its first record.
TEST(ChunkRingRecord, PositionsCountAcrossEveryRecord)
{
    CTRVEKContext ctx;
    CAudioProcessChunkRing* ring = CAudioProcessChunkRing::make(0, 0, 0);
    ASSERT_NE(ring, nullptr);
    for (int32_t round = 0; round < 3; ++round) {
        for (int32_t i = 1; i <= CAudioProcessChunkRing::kMaxPending; ++i) {
            ASSERT_TRUE(ring->push(ctx, ctx.allocSlot(8 * 8), 8));
            EXPECT_EQ(ring->pendingCount(), i);
        }
        EXPECT_TRUE(ring->isFull());
        EXPECT_EQ(ring->pendingSamples(), 8 * CAudioProcessChunkRing::kMaxPending);
        for (int32_t i = CAudioProcessChunkRing::kMaxPending - 1; i >= 0; --i) {
            ring->popFront(ctx);
            EXPECT_EQ(ring->pendingCount(), i);
        }
        EXPECT_EQ(ring->read, &ring->first);
        EXPECT_EQ(slotsInUse(ctx), 0);
    }
    delete ring;
}
