#pragma once

#include <cmath>
#include <cstdint>

namespace zul {

// The raised-cosine glide from old to new coefficients of the biquad and
// first-order kernels: c = 0.5 cos(k pi / N) at transition sample k, made by
// the recursion c[k+1] = 2 cos(pi / N) c[k] - c[k-1], so that sine and cosine
// are evaluated only when a transition starts.
struct CTRVEKTransitionCurve {
    // Always 0.5: the weights are half + c (old) and half - c (new).
    double half;
    double c;
    double cPrev;
    double multiplier;

    void restart(int32_t length)
    {
        const double step = 3.141592653589793 / length;
        half = 0.5;
        c = 0.5 * std::sin(1.5707963267948966);
        cPrev = 0.5 * std::sin(1.5707963267948966 - step);
        multiplier = 2.0 * std::cos(step);
    }

    // Transition length in samples for a time at a sample rate: nearest integer, halves away from zero.
    static int32_t lengthFor(double sampleRate, double seconds)
    {
        const double x = sampleRate * seconds;
        return static_cast<int32_t>(x >= 0.0 ? std::floor(x + 0.5) : -std::floor(0.5 - x));
    }
};

} // namespace zul
