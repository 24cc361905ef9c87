#include "Audio/Processes/CAudioProcessLink.h"

#include "Audio/Kernels/CTRVEKBufferHandle.h"
#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Processes/CAudioProcessChunkQueue.h"
#include "Audio/Processes/CAudioProcessChunkRing.h"
#include "Audio/Processes/CAudioProcessDelayItem.h"

namespace zul {

CAudioProcessLink::CAudioProcessLink(CTRVEKContext* context, int32_t sourcePort_, double timeOffset_,
                                     int32_t* changeCounter_)
    : sourcePort(sourcePort_), changeCounter(changeCounter_), timeOffset(timeOffset_)
{
    queueList.context = context;
    auto* queue = new CAudioProcessChunkQueue(context, 44100.0);
    if (!queue || !queueList.queues.add(queue))
        delete queue;
    queueList.noteQueues();
    queueList.restartReader();
}

CAudioProcessLink::~CAudioProcessLink()
{
    for (CAudioProcessDelayItem*& item : delayItems) {
        delete item;
        item = nullptr;
    }
    for (int32_t i = queueList.queues.count() - 1; i >= 0; --i)
        deleteQueue(queueList.queues[i]);
    queueList.queues.clear();
    queueList.noteQueues();
    if (gapRecord)
        freeBlock(gapRecord);
}

void CAudioProcessLink::deleteQueue(CAudioProcessChunkQueue* queue)
{
    delete queue;
}

CAudioProcessChunkQueue* CAudioProcessLink::openQueue(CAudioProcessQueueList& list, double sampleRate)
{
    while (!list.queues.isEmpty()) {
        CAudioProcessChunkQueue* last = list.queues[list.queues.count() - 1];
        if (last->everyRingPending())
            break;
        list.queues.removeAt(list.queues.count() - 1);
        list.noteQueues();
        deleteQueue(last);
    }
    const bool restart = list.queues.isEmpty();
    auto* queue = new CAudioProcessChunkQueue(list.context, sampleRate);
    if (!queue || !queue->firstRing || !list.queues.add(queue)) {
        delete queue;
        list.noteQueues();
        return nullptr;
    }
    list.noteQueues();
    if (restart)
        list.restartReader();
    return queue;
}

CAudioProcessChunkQueue* CAudioProcessLink::openQueue(CAudioProcessQueueList& list, double sampleRate,
                                                      const CAudioProcessChunkHead* const* channels,
                                                      int32_t channelCount)
{
    CAudioProcessChunkQueue* queue = openQueue(list, sampleRate);
    if (!queue)
        return nullptr;
    for (int32_t i = 0; i < channelCount; ++i)
        if (!queue->addRing(*channels[i]))
            return queue;
    return queue;
}

bool CAudioProcessLink::consumeRest(int32_t n)
{
    CAudioProcessChunkQueue* queue = queueList.first();
    CAudioProcessChunkRing* first = queue ? queue->firstRing : nullptr;
    if (!queue || first->isEmpty() || n <= 0)
        return queue == nullptr || first->isEmpty();
    // The current chunks outlast the step: each loses n samples.
    const int32_t rings = queue->ringCount > 0 ? queue->ringCount : 1;
    CAudioProcessChunkRing* ring = first;
    for (int32_t i = 0; i < rings; ++i, ring = ring->next) {
        CAudioProcessChunk* chunk = ring->read;
        if (ring->isEmpty())
            continue;
        chunk->count -= n;
        chunk->handle = CTRVEKBufferHandle::advance(chunk->handle, n);
    }
    queueList.markBegun();
    return false;
}

void CAudioProcessLink::deleteFirstQueue()
{
    CAudioProcessChunkQueue* queue = queueList.first();
    if (!queue)
        return;
    queueList.queues.removeAt(0);
    queueList.noteQueues();
    deleteQueue(queue);
}

void CAudioProcessLink::dropPending()
{
    while (queueList.hasLaterQueue())
        deleteFirstQueue();
    queueList.restartReader();
    if (CAudioProcessChunkQueue* queue = queueList.first())
        queue->releaseAll();
}

int32_t CAudioProcessLink::pendingSamplesOf(int32_t channelId) const
{
    int32_t samples = 0;
    for (const CAudioProcessChunkQueue* queue : queueList.queues)
        if (const CAudioProcessChunkRing* ring = queue->ringOf(channelId))
            samples += ring->pendingSamples();
    return samples;
}

} // namespace zul
