#pragma once

#include "Audio/Processes/CAudioProcessChunkQueue.h"
#include "Audio/Processes/CAudioProcessChunkRing.h"
#include "Audio/Processes/CAudioProcessLineBlock.h"
#include "Audio/Processes/CAudioProcessPlaceTable.h"
#include "Audio/Processes/CAudioProcessQueueList.h"

#include <cstdint>

namespace zul {

class CAudioProcessDelayItem;
class CTRVEKContext;
struct CAudioProcessChunk;
struct CAudioProcessChunkHead;

// One input link of a port: the queues a producer fills for it and what the
// reader found in them in the current step. Owned by the destination port; a
// producer that lets go only clears active, and the link is removed once
// drained.
class CAudioProcessLink : public CAudioProcessLineBlock {
public:
    static constexpr int32_t kMaxChannels = 32;

    // Active, with one empty queue of rate 44100 and the reader set on it.
    CAudioProcessLink(CTRVEKContext* context, int32_t sourcePort, double timeOffset, int32_t* changeCounter);
    // Deletes its delay items, its queues (with their pending chunks) and its gap record.
    ~CAudioProcessLink();
    CAudioProcessLink(const CAudioProcessLink&) = delete;
    CAudioProcessLink& operator=(const CAudioProcessLink&) = delete;

    // A new queue of that rate after the last queue whose every ring still
    // holds chunks; later queues (and one with an empty ring) are dropped
    // with their chunks. The caller adds the rings. Null when out of memory.
    static CAudioProcessChunkQueue* openQueue(CAudioProcessQueueList& list, double sampleRate);
    // openQueue, then one ring per channel; a channel that does not fit the
    // queue (see CAudioProcessChunkQueue::addRing) gets no ring.
    static CAudioProcessChunkQueue* openQueue(CAudioProcessQueueList& list, double sampleRate,
                                              const CAudioProcessChunkHead* const* channels, int32_t channelCount);

    // Stores the current chunks of the first queue and returns the start-word formula.
    // Inline: every step reads each of its links.
    int32_t readCurrent()
    {
        CAudioProcessChunkQueue* queue = queueList.first();
        if (!queue) {
            currentChunks[0] = nullptr;
            return 0;
        }
        const int32_t rings = queue->ringCount > 0 ? queue->ringCount : 1;
        CAudioProcessChunkRing* ring = queue->firstRing;
        for (int32_t i = 0; i < rings; ++i, ring = ring->next)
            currentChunks[i] = ring->read;
        return (currentChunks[0]->count - queueList.startWord1) ^ queueList.startWord2;
    }
    // Every ring's current chunk loses n samples; the link moves to its next
    // queue when the first one is used up. True when nothing is left.
    // Inline for the common step, whose current chunks are used up whole and
    // whose queue stays the first: every step consumes each of its links, and
    // the call cost as much as the work. The rest goes to consumeRest.
    bool consume(int32_t n)
    {
        if (!consumesWhole(n))
            return consumeRest(n);
        CAudioProcessChunkQueue* queue = queueList.first();
        CTRVEKContext& context = *queue->context;
        const int32_t rings = queue->ringCount > 0 ? queue->ringCount : 1;
        CAudioProcessChunkRing* ring = queue->firstRing;
        for (int32_t i = 0; i < rings; ++i, ring = ring->next)
            ring->popFront(context);
        if (!queue->firstRing->isEmpty() || !queueList.hasLaterQueue()) {
            queueList.markBegun();
            return queue->firstRing->isEmpty();
        }
        deleteFirstQueue();
        queueList.restartReader();
        return false;
    }
    // Whether consume(n) takes the common step: it pops every ring's current
    // chunk whole, releasing the reference of each that holds one.
    bool consumesWhole(int32_t n) const
    {
        const CAudioProcessChunkQueue* queue = queueList.first();
        return queue && n > 0 && !queue->firstRing->isEmpty() && queue->firstRing->read->count <= n;
    }
    // Keeps only the newest queue, with no chunk pending.
    void dropPending();
    // Samples pending on the ring of that id, over every queue.
    int32_t pendingSamplesOf(int32_t channelId) const;
    void deleteFirstQueue();

    // Links start at a cache line. What a step reads of a link is its second
    // line: the queue list's tail (newest and first queue, start words), then
    // available, active and the first current chunks; the queue list's
    // context and queue array, and the members before it, fill the first.
    int32_t channelCount = 0;
    int32_t sourcePort;
    int32_t* changeCounter;
    CAudioProcessQueueList queueList;
    int32_t available = 0;
    bool active = true;
    CAudioProcessChunk* currentChunks[kMaxChannels] = {};
    double sampleRate = 44100.0;
    double timeOffset;
    // 32 handles by channel id (-1 none): the gap chunk inserted per ring; null until first used.
    int32_t* gapRecord = nullptr;
    // By channel index; owned.
    CAudioProcessPlaceTable<CAudioProcessDelayItem, kMaxChannels> delayItems;

private:
    // consume where the inline step does not apply: no queue, nothing
    // pending, or the current chunks outlast the step.
    bool consumeRest(int32_t n);
    static void deleteQueue(CAudioProcessChunkQueue* queue);
};

} // namespace zul
