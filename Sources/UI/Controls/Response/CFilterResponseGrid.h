#pragma once

#include "Core/CBuffer.h"

#include <cstdint>

namespace zul {

// The fine grid of the response curves, w_j = start * ratio^j radians per
// sample, with cos w, sin w, cos 2w and sin 2w of every point kept between
// computations: a band is then evaluated without a trigonometric call.
struct CFilterResponseGrid {
    using Table = CBuffer<double, 8>;

    // Refills the tables unless count, start and ratio are the stored ones
    // exactly. w grows by repeated multiplication, as the curves' points do.
    void update(double newStart, double newRatio, int32_t newCount);

    Table cosTable;
    Table sinTable;
    Table cos2Table;
    Table sin2Table;
    int32_t count = 0;
    double start = 0.0;
    double ratio = 0.0;
};

} // namespace zul
