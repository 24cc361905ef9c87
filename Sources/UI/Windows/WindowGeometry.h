#pragma once

#include "Core/CString.h"

#include <cstdint>

namespace zul {

// Every position and size handed to the system is a whole pixel, halves
// rounded away from zero, within the range of the system's coordinates.
inline int32_t roundHalfAway(double value)
{
    const double rounded = roundHalfAwayFromZero(value);
    if (!(rounded > -2147483648.0))
        return INT32_MIN;
    return rounded < 2147483647.0 ? static_cast<int32_t>(rounded) : INT32_MAX;
}

} // namespace zul
