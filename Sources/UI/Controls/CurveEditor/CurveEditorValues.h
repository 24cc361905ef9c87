#pragma once

#include "UI/Params/CUIParamValue.h"

namespace zul {

// Point positions and bandwidths live in 0..1.
inline double clampToUnit(double value)
{
    return value < 0 ? 0 : value > 1 ? 1 : value;
}

// A parameter element whose first component is c0, the others 0.
inline CUIParamValue firstComponentValue(double c0)
{
    CUIParamValue value;
    value[0] = c0;
    return value;
}

} // namespace zul
