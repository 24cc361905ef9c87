#pragma once

#include "Core/CString.h"

#include <cstdint>

namespace zul {

// A parameter double that stands for a whole number (an item identifier, an
// enumeration index) as an int32: rounded half away from zero, saturated at the
// int32 limits so that a stray value can never overflow the conversion; NaN
// gives 0.
inline int32_t roundToInt32(double value)
{
    double rounded = roundHalfAwayFromZero(value);
    if (!(rounded == rounded))
        return 0;
    if (rounded >= 2147483647.0)
        return INT32_MAX;
    if (rounded <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(rounded);
}

// a + b, stopping at the ends of the 32-bit range instead of overflowing.
inline int32_t addSaturated(int32_t a, int32_t b)
{
    const int64_t sum = int64_t(a) + int64_t(b);
    return sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : int32_t(sum);
}

} // namespace zul
