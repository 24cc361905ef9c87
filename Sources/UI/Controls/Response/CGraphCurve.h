#pragma once

#include "Core/CBuffer.h"
#include "Graphics/CLinearBitmap.h"

#include <cstdint>

namespace zul {

// One curve of the response graph, in window pixels. The colour slot says
// what it shows: 0 a band, 1 the main total, 2 the alternative total, 3 a
// band with its dynamics.
struct CGraphCurve {
    int32_t colorSlot = 0;
    // The curve is the highlighted band's.
    bool isCurrent = false;
    // A band curve, whose opacity follows the highlight fade.
    bool fades = false;
    // One point per pixel column, left to right (false for the flat line).
    bool xAscending = true;
    CBuffer<CPointD, 2> points;
};

} // namespace zul
