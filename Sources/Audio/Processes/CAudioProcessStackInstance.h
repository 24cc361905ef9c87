#pragma once

#include "Core/Allocator.h"
#include "Core/CArray.h"

#include <cstdint>

namespace zul {

class CAudioProcessBase;
class CAudioProcessChunkQueue;
struct CAudioProcessQueueList;

// One process of a stack's chain. A level-0 instance has one input link per
// port entry of its group record, fed by the stack itself.
class CAudioProcessStackInstance : public CBlockAllocated {
public:
    explicit CAudioProcessStackInstance(CAudioProcessBase* process) : process(process) {}
    // Deletes the process (the stack unwires it first).
    ~CAudioProcessStackInstance();
    CAudioProcessStackInstance(const CAudioProcessStackInstance&) = delete;
    CAudioProcessStackInstance& operator=(const CAudioProcessStackInstance&) = delete;

    // By port entry: the queues of this instance's link for that port, null when none.
    CArray<CAudioProcessQueueList*, 4> inputHandles;
    // By port entry: the queue that the feeds of the current rebuild write
    // into; null until the first feed of that entry opens it.
    CArray<CAudioProcessChunkQueue*, 4> feedQueues;
    CAudioProcessBase* process;
};

} // namespace zul
