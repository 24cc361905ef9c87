#pragma once

#include <cstdint>

namespace zul {

// Plain description of one real-FFT set-up, shared by every vector variant.
// Deliberately free of inline functions: the AVX variant includes it from a
// translation unit compiled with -mavx, and any inline code emitted there could
// be picked by the linker for the other variants.
struct RealFFTLayout {
    int32_t order;       // n = 2^order real samples
    int32_t n;           // real transform size
    int32_t half;        // N = n / 2: size of the complex transform inside
    int32_t lanes;       // V: doubles per vector of the variant
    int32_t laneLength;  // M = N / V: length of the transform each lane runs
    int32_t stageTables; // offsets, in doubles, from the table base
    int32_t laneTables;
    int32_t splitTables;
};

// The arithmetic of one vector variant. The work buffer holds 2 n doubles and is
// aligned to 64 bytes; data needs only double alignment.
using RealFFTRun = void (*)(const RealFFTLayout& layout, const double* tables, double* data, double* work);

struct RealFFTVariant {
    RealFFTRun forward;
    RealFFTRun inverse;
    int32_t lanes;
};

extern const RealFFTVariant kRealFFTScalar;
extern const RealFFTVariant kRealFFTSse2;
extern const RealFFTVariant kRealFFTAvx;

} // namespace zul
