/*
 * Maps a value to its fraction of a range, linearly or by logarithm, and then bends that fraction
 * by the scale power.
 */
#include "UI/Controls/Response/GraphAxis.h"

#include "UI/Params/CMinMax.h"

#include <cmath>

namespace zul {

double graphAxisPosition(const CMinMax& range, double value)
{
    // On a logarithmic range from 20 to 20 000 with power 1, 200 gives ln 10 / ln 1000 = 1/3.
    const double low = range.minimum();
    const double high = range.maximum();
    double t = 0.0;
    if (range.isLog())
        t = std::fabs(low) <= CMinMax::kTolerance ? 0.0 : (std::log(value) - std::log(low)) / std::log(high / low);
    else
        t = (value - low) / (high - low);
    const double p = range.scalePower();
    // A negative base with a fractional exponent has no real power, so positions below the minimum
    // become 0 here.
    if (std::fabs(p - 1.0) > CMinMax::kTolerance)
        t = t < 0.0 ? 0.0 : std::pow(t, p);
    return t;
}

} // namespace zul
