#pragma once

#include <cstdint>

namespace zul {

class CAudioProcessBase;
class CAudioProcessChunkQueue;
struct CAudioProcessQueueList;

// What arrives at an input port of a container, passed on to an input port of
// another process.
struct CAudioProcessForward {
    CAudioProcessBase* destination;
    int32_t destinationPort;
    CAudioProcessQueueList* link;
    // The queue the port's chunks are written into.
    CAudioProcessChunkQueue* currentQueue;
};

} // namespace zul
