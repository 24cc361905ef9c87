#pragma once

#include "Core/CBuffer.h"

#include <cstdint>

namespace zul {

// Serialized bytes (application-data items, queued interface messages,
// data-set images, raw parameter data items) with 32 bytes inline.
class CDataBlock : public CBuffer<uint8_t, 32>, public CBlockAllocated {
public:
    using CBuffer::CBuffer;

    // Number of bytes.
    int size() const { return count(); }
};

} // namespace zul
