#pragma once

#include "Audio/Kernels/CTRVEKKernel.h"

namespace zul {

// Accumulation of power spectra. Arguments: acc (count doubles, one power per
// bin), spectrum (the 2 (count - 1) values of a real FFT in the permuted layout:
// DC, half rate, then re/im of bins 1 .. count - 2). The count is the number of
// bins, at least 2; smaller counts do nothing.
struct CTRVEKSpectrumKernels {
    // acc += p (power - acc)
    static const CTRVEKKernel specavg;
    // acc = power + acc
    static const CTRVEKKernel specadd;
    // acc = power when greater (equal or NaN keeps acc)
    static const CTRVEKKernel specmax;
    // acc = power when greater, else acc += p (power - acc)
    static const CTRVEKKernel specrtmax;
};

} // namespace zul
