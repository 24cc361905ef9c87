#pragma once

#include "Audio/Processes/CAudioProcessChunkHead.h"

namespace zul {

// A channel of a process's output or of an input port. For a port channel
// with several sources, handle is the buffer that holds their mix in the
// current step.
struct CAudioProcessChannel : CAudioProcessChunkHead {
    int32_t sourceCount;

    void clear()
    {
        channelId = -1;
        channelTag = 0;
        latency = 0;
        handle = -1;
        sourceCount = 0;
    }
};

} // namespace zul
