#pragma once

#include "Core/CString.h"

namespace zul {

// A rectangle in window pixels (UI scale applied), top left corner and size;
// y grows downwards.
struct CRectD {
    // Below this width or height a rectangle is empty.
    static constexpr double kEmptyBelow = 0.00001;
    // Delivered rectangles closer than this are the same.
    static constexpr double kSameWithin = 2.220446049250313e-16;

    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool isEmpty() const { return !(width >= kEmptyBelow && height >= kEmptyBelow); }
    // Every number within kSameWithin of other's; a NaN is never the same.
    bool isSame(const CRectD& other) const;
    // Cut to c; a rectangle outside c collapses onto c's nearest edge.
    CRectD clampedInto(const CRectD& c) const;
    // "(x y; width x height)" with two decimals each.
    CString toString() const;
};

} // namespace zul
