// Compiled with -mavx512f; called only when the processor and the operating
// system support AVX-512. Nothing here may have external linkage but the
// runner: see DynamicBandLaneEngine.h.
#include "Audio/Kernels/DynamicBandLaneEngine.h"

#include <immintrin.h>

namespace {
typedef double Avx512Doubles __attribute__((vector_size(64)));
typedef long long Avx512Mask __attribute__((vector_size(64)));

// The masked form with every lane set: the plain one starts from an undefined
// vector, which the compiler takes for an uninitialised read.
struct Avx512Ops {
    static Avx512Doubles root(Avx512Doubles v)
    {
        return (Avx512Doubles)_mm512_mask_sqrt_pd((__m512d)v, static_cast<__mmask8>(0xFF), (__m512d)v);
    }
    static Avx512Doubles select(Avx512Mask m, Avx512Doubles a, Avx512Doubles b) { return selectByBits(m, a, b); }
};
} // namespace

void zul::runDynamicBandLanesAvx512(CTRVEKDynamicBandLanes& lanes)
{
    runBandLanesOfWidth<Avx512Doubles, Avx512Mask, 8, Avx512Ops>(lanes);
}
