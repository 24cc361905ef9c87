#pragma once

#include "Core/Allocator.h"

#include <cstdint>

namespace zul {

class CTRVEKContext;

// One pending visualisation post of a meter or spectrum module: the buffer a
// kernel job writes the posted values into and the flag the job's completion
// mark sets. Records are recycled by CModVizPostQueue.
struct CModVizPostRecord : CBlockAllocated {
    // Set to 1 through the completion mark once a job using the buffer has run.
    uint8_t ready = 0;
    // The buffer still carries the completion mark.
    bool marked = false;
    // The spectrum's secondary snapshot.
    bool secondary = false;
    CTRVEKContext* context = nullptr;
    int32_t buffer = -1;
    // Seconds on the stream clock (the spectrum stamps each snapshot).
    double time = 0.0;
    // Link of the queue's list of idle records.
    CModVizPostRecord* next = nullptr;

    // Drops the buffer (and its completion mark, while it still carries one).
    void releaseBuffer();
};

} // namespace zul
