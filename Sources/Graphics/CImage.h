#pragma once

#include "Core/Allocator.h"
#include "Core/CPtrArray.h"
#include "Graphics/CImageLayer.h"

namespace zul {

class CError;
class CInputStream;
class COutputStream;

// A picture of one or more layers drawn over one another (the body, pointer
// and cap of a knob); layer 0 gives the image's size and colour.
class CImage : public CBlockAllocated {
public:
    virtual ~CImage() = default;

    // Replaces the layers with the stored ones. A layer whose reading failed
    // stays in place with what it read.
    CError* read(CInputStream& input, double uiScale);
    CError* write(COutputStream& output) const;
    void clear() { layers.clear(); }

    CPtrArray<CImageLayer> layers;
};

} // namespace zul
