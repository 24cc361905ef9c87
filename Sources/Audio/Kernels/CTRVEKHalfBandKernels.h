#pragma once

#include "Audio/Kernels/CTRVEKHalfBandState.h"
#include "Audio/Kernels/CTRVEKKernel.h"

namespace zul {

// Half-band filters H(z) = 0.5 (A(z^2) + z^-1 B(z^2)) made of two chains of
// second-order allpass sections (a + z^-2) / (1 + a z^-2), on a state record
// laid out as CTRVEKHalfBandState describes. The set-up kernels take (state,
// coefficients), the coefficients being the direct chain's N / 2 values then the
// delayed chain's; the running kernels take (out, state, in).
//
// A history that has become NaN or infinite is cleared at the end of the job,
// so one bad input sample does not silence the filter for good.
struct CTRVEKHalfBandKernels {
    static const CTRVEKKernel flthbf2i;
    static const CTRVEKKernel flthbf4i;
    static const CTRVEKKernel flthbf6i;
    static const CTRVEKKernel flthbf8i;
    static const CTRVEKKernel flthbf10i;
    static const CTRVEKKernel flthbf12i;
    static const CTRVEKKernel flthbf14i;
    static const CTRVEKKernel flthbf16i;
    static const CTRVEKKernel flthbf2;
    static const CTRVEKKernel flthbf4;
    static const CTRVEKKernel flthbf6;
    static const CTRVEKKernel flthbf8;
    static const CTRVEKKernel flthbf10;
    static const CTRVEKKernel flthbf12;
    static const CTRVEKKernel flthbf14;
    static const CTRVEKKernel flthbf16;

    // The descriptors of an order 2..16 (even), or null for any other order.
    static const CTRVEKKernel* setupFor(int order);
    static const CTRVEKKernel* runFor(int order);
};

} // namespace zul
