#pragma once

#include "Audio/Kernels/CTRVEKBiquadCoefficients.h"
#include "Audio/Kernels/CTRVEKBiquadState.h"
#include "Audio/Kernels/CTRVEKKernel.h"

namespace zul {

// Second-order sections on a CTRVEKBiquadState kept in a slot. Coefficient
// changes glide over 25 ms along a raised cosine; an update that arrives during
// a glide is queued (a later one replaces it) and starts when the glide ends.
//
// A history that has become NaN or infinite (a NaN input sample, an unstable
// design) is cleared at the end of the job instead of poisoning every later
// block, and coefficient sets that are not finite are refused: set-up then
// passes the input through in every form (until an update glides to finite
// coefficients), an update keeps the coefficients the filter has.
struct CTRVEKBiquadKernels {
    // state, coefficients (CTRVEKBiquadCoefficients); p = sample rate. Clears history; N = 0.025 p.
    static const CTRVEKKernel fltbiqi;
    // state, coefficients: glide to (or queue) new coefficients; takes effect at the next run job.
    static const CTRVEKKernel fltbiqu;
    // out, state, in. y = b0 w0 + b1 w1 + b2 w2.
    static const CTRVEKKernel fltbiqcommon;
    // For b1 = 2 b0, b2 = b0: y = b0 (w2 + (w1 + (w1 + w0))).
    static const CTRVEKKernel fltbiqlp;
    // For b1 = -2 b0, b2 = b0: y = b0 (w2 + (w0 - w1 - w1)).
    static const CTRVEKKernel fltbiqhp;
    // For b1 = 0, b2 = -b0: y = b0 (w0 - w2).
    static const CTRVEKKernel fltbiqbp;
    // For b2 = b0: y = b0 (w0 + w2) + b1 w1.
    static const CTRVEKKernel fltbiqnotch;
};

} // namespace zul
