#pragma once

#include "Audio/Kernels/CTRVEKKernel.h"

#include <cstdint>

namespace zul {

// The frequency-domain kernels. Spectra use the packed real layout of
// CRealFFT: value 0 = bin 0, value 1 = bin n/2, then re/im of bins 1 .. n/2-1.
// The convolution kernels take a packed count: bits 0-23 the number of bins
// (or samples), bits 24-31 q, where 2^q = n/2 is the segment's block size.
struct CTRVEKFFTKernels {
    // data, set-up, work: forward real FFT in place, not normalised.
    static const CTRVEKKernel rdftf;
    // data, set-up, work: inverse real FFT in place, not normalised.
    static const CTRVEKKernel rdfti;
    // fft, collector, in; gain p: fft[2^q + i] = collector[i]; collector[i] = fft[i] = p in[i].
    static const CTRVEKKernel convacquire;
    // out, a, b; first bin p: out = a b over the bin range.
    static const CTRVEKKernel convmult;
    // out, a, b; first bin p: out = out + a b over the bin range.
    static const CTRVEKKernel convmultadd;

    static int32_t packCount(int32_t count, int q) { return (count & 0xFFFFFF) | (q << 24); }

    // What convmult (or convmultadd where accumulate[i]) over all 2^q + 1 bins
    // does to out[i] with a = x and b = spectra[i], for each i < count, in one
    // pass over x. No out[i] may overlap x or any spectrum.
    static void multiplyEach(const double* x, const double* const* spectra, double* const* out, const bool* accumulate,
                             int count, int q);
};

} // namespace zul
