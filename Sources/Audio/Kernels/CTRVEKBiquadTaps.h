#pragma once

#include "Audio/Kernels/CTRVEKBiquadCoefficients.h"

namespace zul {

// A biquad's coefficients as the running filter uses them: the feedback
// coefficients negated, so that w0 = x + na1 w1 + na2 w2.
struct CTRVEKBiquadTaps {
    double b0;
    double b1;
    double b2;
    double na1;
    double na2;

    static CTRVEKBiquadTaps from(const CTRVEKBiquadCoefficients& c) { return {c.b0, c.b1, c.b2, -c.a1, -c.a2}; }
};

} // namespace zul
