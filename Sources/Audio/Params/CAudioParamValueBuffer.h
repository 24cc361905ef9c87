#pragma once

#include "Audio/Params/CAudioParamData.h"
#include "Core/CBuffer.h"

namespace zul {

// Owns the contents of a value change received in serialized form, until the
// receiver has applied it and calls release.
class CAudioParamValueBuffer {
public:
    CAudioParamValueBuffer() = default;
    CAudioParamValueBuffer(const CAudioParamValueBuffer&) = delete;
    CAudioParamValueBuffer& operator=(const CAudioParamValueBuffer&) = delete;

    // Frees the values (unless inline) and empties the item set.
    void release()
    {
        values.releaseStorage();
        items.clear();
    }

    CAudioParamData items;
    CBuffer<double, 16> values;
};

} // namespace zul
