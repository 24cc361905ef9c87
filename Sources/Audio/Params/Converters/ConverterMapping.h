#pragma once

#include <cmath>

// The mappings between a stored value v and its normalized position x (0..1 for
// values inside the range) that the converter kinds share. None of them clamps:
// hosts and controls may pass positions outside 0..1 and get values outside the
// range back, and the reverse.
namespace zul {

// Limits a typed value to the element's range; a range written with the maximum
// below the minimum is used reversed.
inline double clampToRange(double v, double min, double max)
{
    double low = max >= min ? min : max;
    double high = max >= min ? max : min;
    if (v < low)
        return low;
    if (v > high)
        return high;
    return v;
}

inline double linearToValue(double x, double min, double max)
{
    return min + (max - min) * x;
}
inline double linearToNorm(double v, double min, double max)
{
    return (v - min) / (max - min);
}

// Square law: fine resolution near the minimum (bandwidths, times).
inline double squareToValue(double x, double min, double max)
{
    return min + x * x * (max - min);
}
inline double squareToNorm(double v, double min, double max)
{
    return std::sqrt(std::fabs((v - min) / (max - min)));
}

// Logarithmic: equal steps of x are equal ratios of v (frequencies, gain factors).
inline double logToValue(double x, double min, double max)
{
    return std::exp(std::log(min) + std::log(max / min) * x);
}
inline double logToNorm(double v, double min, double max)
{
    return std::log(v / min) / std::log(max / min);
}

// Arctangent: spreads ratios around 1:1 evenly over the control.
inline double atanToValue(double x, double min, double max)
{
    double low = std::atan(min);
    return std::tan(low + (std::atan(max) - low) * x);
}
inline double atanToNorm(double v, double min, double max)
{
    double low = std::atan(min);
    return (std::atan(v) - low) / (std::atan(max) - low);
}

} // namespace zul
