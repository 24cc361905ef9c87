#pragma once

#include "Graphics/CLinearBitmap.h"

#include <cstdint>

namespace zul {

// A window pixel position of the image helpers.
struct CPointI {
    int32_t x = 0;
    int32_t y = 0;
};

// The points of a curve, in window pixels; borrowed.
struct CPointList {
    const CPointD* points = nullptr;
    int32_t count = 0;
};

} // namespace zul
