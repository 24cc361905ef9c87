/*
 * Converts a linear meter value to decibels unless raw data is asked for; 0.5 reads about -6.02
 * dB.
 */
#include "UI/Controls/Meters/CMeterLevel.h"

#include <cmath>

namespace zul {

double CMeterLevel::toDecibels(double linear)
{
    return 20.0 * std::log(std::fabs(linear) + 1e-20) / std::log(10.0);
}

CMeterLevel CMeterLevel::of(double linear, bool rawData)
{
    if (rawData)
        return CMeterLevel{true, linear};
    return CMeterLevel{linear > -1e-9, toDecibels(linear)};
}

} // namespace zul
