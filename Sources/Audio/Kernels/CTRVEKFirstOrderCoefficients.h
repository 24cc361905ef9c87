#pragma once

namespace zul {

// A first-order section's coefficients as the filter generators write them.
// The kernels use only k = a1 + 1, the smoothing factor of the low-pass
// y[n] = y[n-1] + k (x[n] - y[n-1]).
struct CTRVEKFirstOrderCoefficients {
    double b0;
    double b1;
    double a1;
};

} // namespace zul
