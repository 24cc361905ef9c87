#include "Audio/Processes/CAudioProcessChunkQueue.h"

#include "Audio/Processes/CAudioProcessChunkRing.h"

namespace zul {

CAudioProcessChunkQueue::CAudioProcessChunkQueue(CTRVEKContext* context_, double sampleRate_)
    : sampleRate(sampleRate_), context(context_)
{
    rings[0] = new CAudioProcessChunkRing(-1, 0, 0);
    firstRing = rings[0];
}

CAudioProcessChunkQueue::~CAudioProcessChunkQueue()
{
    for (int32_t i = kMaxRings - 1; i >= 0; --i) {
        if (!rings[i])
            continue;
        rings[i]->releaseAll(*context);
        delete rings[i];
    }
}

bool CAudioProcessChunkQueue::addRing(const CAudioProcessChunkHead& channel)
{
    const int32_t id = channel.channelId;
    if (ringCount >= kMaxRings || id < 0 || id > kMaxChannelId || ringOf(id) || !rings[0])
        return false;
    CAudioProcessChunkRing* ring = rings[ringCount];
    if (!ring) {
        ring = new CAudioProcessChunkRing(-1, 0, 0);
        if (!ring)
            return false;
        rings[ringCount] = ring;
        rings[ringCount - 1]->next = ring;
    }
    ring->setChannel(id, channel.channelTag, channel.latency);
    ++ringCount;
    while (idMapSize <= id)
        byId[idMapSize++] = nullptr;
    byId[id] = ring;
    return true;
}

bool CAudioProcessChunkQueue::everyRingPending() const
{
    if (ringCount == 0)
        return false;
    for (int32_t i = 0; i < ringCount; ++i)
        if (rings[i]->isEmpty())
            return false;
    return true;
}

bool CAudioProcessChunkQueue::everyRingEmpty() const
{
    for (int32_t i = 0; i < ringCount; ++i)
        if (!rings[i]->isEmpty())
            return false;
    return true;
}

void CAudioProcessChunkQueue::releaseAll()
{
    for (int32_t i = ringCount - 1; i >= 0; --i)
        rings[i]->releaseAll(*context);
}

} // namespace zul
