#pragma once

#include "Audio/Kernels/CTRVEKFirstOrderCoefficients.h"
#include "Audio/Kernels/CTRVEKFirstOrderState.h"
#include "Audio/Kernels/CTRVEKKernel.h"

namespace zul {

// First-order low-pass and high-pass sections on a CTRVEKFirstOrderState.
// Factor changes glide over 15 ms; an update during a glide is queued.
// A history that has become NaN or infinite is cleared at the end of the job,
// and a factor that is not finite is refused (after such a set-up both outputs
// pass the input through until an update glides to a finite factor; an update
// keeps the factor the section has).
struct CTRVEKFirstOrderKernels {
    // state, coefficients (CTRVEKFirstOrderCoefficients); p = sample rate. y = 0; N = 0.015 p.
    static const CTRVEKKernel fltlphp1i;
    // state, coefficients: glide to (or queue) the factor a1 + 1.
    static const CTRVEKKernel fltlphp1u;
    // out, state, in: y = y + k (x - y); out = y.
    static const CTRVEKKernel fltlp1;
    // out, state, in: the same recursion; out = x - y.
    static const CTRVEKKernel flthp1;
};

} // namespace zul
