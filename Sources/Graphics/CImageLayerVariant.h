#pragma once

#include "Core/CDataBlock.h"
#include "Graphics/CImageLayerGeometry.h"

namespace zul {

// One scale's version of a layer, as a layer built for saving keeps it.
struct CImageLayerVariant {
    CImageLayerGeometry geometry;
    CDataBlock data;
};

} // namespace zul
