#pragma once

#include "Audio/Processes/CAudioDelayLine.h"
#include "Core/Allocator.h"

namespace zul {

struct CAudioProcessChunk;

// The delay of one input channel whose latency is below the process's
// highest: owned by the link, named by the process's delay-item list.
class CAudioProcessDelayItem : public CBlockAllocated {
public:
    // Buffers of 1024 samples, crossfades of 512, hold fill.
    explicit CAudioProcessDelayItem(CTRVEKContext* context);

    // Set during the last delay update when still needed.
    bool inUse = false;
    // The link's current-chunk entry that the delay applies to.
    CAudioProcessChunk** slot = nullptr;
    CAudioDelayLine line;
};

} // namespace zul
