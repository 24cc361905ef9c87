#pragma once

#include "Core/CArray.h"

#include <cstdint>

namespace zul {

class CAudioProcessChunkQueue;
class CTRVEKContext;

// The queues of one link as its producer sees them: the producer writes into
// the newest, the consumer reads the oldest. The start words tell the reader
// whether it has begun the first queue: available = (count of ring 0's
// current chunk - startWord1) XOR startWord2, so 1 and -1 give -count (a new
// queue begins) and 0 and 0 give the count itself.
struct CAudioProcessQueueList {
    CTRVEKContext* context = nullptr;
    // Owned, oldest first.
    // Mostly one queue; a change of format adds one until the reader reaches it.
    CArray<CAudioProcessChunkQueue*, 2> queues;
    // What a reader's step reads comes last, next to its link's own members
    // (see CAudioProcessLink): the newest and the first queue (kept equal to
    // the ends of queues by noteQueues) and the start words.
    CAudioProcessChunkQueue* newest = nullptr;
    CAudioProcessChunkQueue* firstQueue = nullptr;
    int32_t startWord1 = 1;
    int32_t startWord2 = -1;

    CAudioProcessChunkQueue* first() const { return firstQueue; }
    // Whether a queue follows the first one (a new format waits for the reader).
    bool hasLaterQueue() const { return firstQueue != newest; }
    // After every change of queues.
    void noteQueues()
    {
        firstQueue = queues.isEmpty() ? nullptr : queues[0];
        newest = queues.isEmpty() ? nullptr : queues[queues.count() - 1];
    }
    void restartReader()
    {
        startWord1 = 1;
        startWord2 = -1;
    }
    void markBegun()
    {
        startWord1 = 0;
        startWord2 = 0;
    }
};

} // namespace zul
