#include "Audio/Processes/CAudioProcessChunkQueue.h"

#include "Audio/Processes/CAudioProcessChunkRing.h"

namespace zul {

// One line on either target (a 32-bit build's pointers leave some of it free).
static_assert(sizeof(CAudioProcessChunkQueue) <= CAudioProcessLineBlock::kLine, "a step reads the queue's one line");

CAudioProcessChunkQueue::CAudioProcessChunkQueue(CTRVEKContext* context_, double sampleRate_)
    : sampleRate(sampleRate_), context(context_)
{
    firstRing = CAudioProcessChunkRing::make(-1, 0, 0);
}

CAudioProcessChunkQueue::~CAudioProcessChunkQueue()
{
    CAudioProcessChunkRing* rings[kMaxRings];
    int32_t count = 0;
    for (CAudioProcessChunkRing* ring = firstRing; ring && count < kMaxRings; ring = ring->next)
        rings[count++] = ring;
    while (count > 0) {
        CAudioProcessChunkRing* ring = rings[--count];
        ring->releaseAll(*context);
        delete ring;
    }
}

CAudioProcessChunkRing* CAudioProcessChunkQueue::ringAt(int32_t index) const
{
    CAudioProcessChunkRing* ring = firstRing;
    for (int32_t i = 0; i < index && ring; ++i)
        ring = ring->next;
    return ring;
}

CAudioProcessChunkRing** CAudioProcessChunkQueue::idPlace(int32_t channelId)
{
    return channelId < kNearIds ? &nearById[channelId] : farById.placeOf(channelId - kNearIds);
}

bool CAudioProcessChunkQueue::addRing(const CAudioProcessChunkHead& channel)
{
    const int32_t id = channel.channelId;
    if (ringCount >= kMaxRings || id < 0 || id > kMaxChannelId || ringOf(id) || !firstRing)
        return false;
    CAudioProcessChunkRing** place = idPlace(id);
    if (!place)
        return false;
    // The first ring waits made; each later one is made as its channel comes.
    CAudioProcessChunkRing* ring = firstRing;
    if (ringCount > 0) {
        CAudioProcessChunkRing* last = ringAt(ringCount - 1);
        ring = CAudioProcessChunkRing::make(-1, 0, 0);
        if (!ring)
            return false;
        last->next = ring;
    }
    ring->setChannel(id, channel.channelTag, channel.latency);
    ++ringCount;
    for (; idMapSize <= id; ++idMapSize)
        *idPlace(idMapSize) = nullptr;
    *place = ring;
    return true;
}

bool CAudioProcessChunkQueue::everyRingPending() const
{
    if (ringCount == 0)
        return false;
    const CAudioProcessChunkRing* ring = firstRing;
    for (int32_t i = 0; i < ringCount; ++i, ring = ring->next)
        if (ring->isEmpty())
            return false;
    return true;
}

bool CAudioProcessChunkQueue::everyRingEmpty() const
{
    const CAudioProcessChunkRing* ring = firstRing;
    for (int32_t i = 0; i < ringCount; ++i, ring = ring->next)
        if (!ring->isEmpty())
            return false;
    return true;
}

void CAudioProcessChunkQueue::releaseAll()
{
    for (int32_t i = ringCount - 1; i >= 0; --i)
        ringAt(i)->releaseAll(*context);
}

} // namespace zul
