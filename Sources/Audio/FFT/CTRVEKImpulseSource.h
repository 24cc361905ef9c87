#pragma once

#include <cstdint>

namespace zul {

class CTRVEKContext;

// One piece of an impulse response held in a kernel context's slot.
struct CTRVEKImpulseChunk {
    CTRVEKContext* context;
    int32_t handle;
    int32_t count;
    CTRVEKImpulseChunk* next;
};

// An impulse response as a list of chunks with a read position; a convolution
// plan reads it from the start, segment after segment.
struct CTRVEKImpulseSource {
    CTRVEKImpulseChunk* chunk = nullptr; // the chunk being read, null at the end
    int32_t position = 0;                // samples of it already read

    int64_t remaining() const
    {
        int64_t n = 0;
        for (const CTRVEKImpulseChunk* c = chunk; c; c = c->next)
            n += c->count;
        return n - (chunk ? position : 0);
    }
};

} // namespace zul
