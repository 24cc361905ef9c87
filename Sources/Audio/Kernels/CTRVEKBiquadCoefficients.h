#pragma once

namespace zul {

// A biquad's coefficients normalised to a0 = 1, as the filter generators write
// them: y[n] = b0 w0 + b1 w1 + b2 w2 with w0 = x[n] - a1 w1 - a2 w2.
struct CTRVEKBiquadCoefficients {
    double b0;
    double b1;
    double b2;
    double a1;
    double a2;
};

} // namespace zul
