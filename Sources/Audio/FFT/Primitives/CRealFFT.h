#pragma once

#include "Audio/FFT/Primitives/CSignalRunners.h"
#include "Audio/FFT/Primitives/RealFFTLayout.h"

#include <cstdint>

namespace zul {

// Real FFT of n = 2^order samples (order 1 to 16), in place, not normalised.
//
// Spectrum layout (n values): value 0 = real part of bin 0, value 1 = real
// part of bin n/2, values 2k and 2k+1 = real and imaginary part of bin k for
// k = 1 .. n/2 - 1. Forward: X[k] = sum x[j] e^(-2 pi i jk/n). The inverse
// applied to a forward result gives n times the input.
//
// A set-up lives in memory the caller provides (getSizes tells how much); it
// holds every twiddle, so transforms never allocate and never call sin or cos.
// The caller also provides the work buffer of each transform, so one set-up
// serves any number of threads with a work buffer each.
class CRealFFT {
public:
    static constexpr int kMinOrder = 1;
    static constexpr int kMaxOrder = 16;

    using Runner = CSignalRunners::Runner;

    struct Sizes {
        int32_t specBytes; // set-up memory
        int32_t initBytes; // temporary memory for init (none needed)
        int32_t workBytes; // work buffer of each transform
    };

    // The sizes of a set-up on the widest runner at most `widest`; without
    // one, enough for every runner this machine has, so that a set-up made
    // after a test forced another runner still fits.
    static bool getSizes(int order, Sizes& sizes);
    static bool getSizes(int order, Sizes& sizes, Runner widest);

    // Builds the set-up inside specMemory (at least specBytes) and returns its
    // address there, which is aligned and need not equal specMemory. Null when
    // the order is out of range. The transform runs on the widest runner at
    // most `widest` whose vectors fit it (the family's runner unless given).
    static CRealFFT* init(int order, void* specMemory, void* initBuffer);
    static CRealFFT* init(int order, void* specMemory, void* initBuffer, Runner widest);

    void forward(double* data, void* work) const;
    void inverse(double* data, void* work) const;

    int order() const { return m_layout.order; }
    int size() const { return m_layout.n; }
    Runner runner() const { return m_runner; }

private:
    CRealFFT() = default;
    const double* tables() const;

    RealFFTLayout m_layout;
    const RealFFTVariant* m_ops;
    Runner m_runner;
};

} // namespace zul
