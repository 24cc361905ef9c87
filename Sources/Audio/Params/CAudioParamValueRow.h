#pragma once

#include "Core/Allocator.h"
#include "Core/CBuffer.h"

namespace zul {

// The values of one parameter group, flat: value v, element e at index
// v x elementSize + e. Sixteen doubles stay inside the object.
class CAudioParamValueRow : public CBuffer<double, 16>, public CBlockAllocated {
public:
    using CBuffer::CBuffer;

    // Grows or cuts the row to count doubles, keeping the first ones; new
    // doubles are 0. False (row unchanged) when memory ran out.
    bool resizeKeeping(int count);
};

} // namespace zul
