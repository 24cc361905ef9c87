#pragma once

#include "Audio/Processes/CAudioProcessChunkHead.h"

namespace zul {

// One block of one channel waiting in a ring. A chunk with a count above 0
// holds one reference on its buffer slot; a chunk with count 0 holds none.
struct CAudioProcessChunk : CAudioProcessChunkHead {
    int32_t count;
    CAudioProcessChunk* next;
};

} // namespace zul
