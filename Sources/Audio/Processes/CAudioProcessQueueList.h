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
    CAudioProcessChunkQueue* newest = nullptr;
    int32_t startWord1 = 1;
    int32_t startWord2 = -1;

    CAudioProcessChunkQueue* first() const { return queues.isEmpty() ? nullptr : queues[0]; }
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
