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
    // The mask's lanes are all ones or all zeros: their test is the mask register the blend takes.
    static Avx512Doubles select(Avx512Mask m, Avx512Doubles a, Avx512Doubles b)
    {
        const __mmask8 k = _mm512_test_epi64_mask((__m512i)m, (__m512i)m);
        return (Avx512Doubles)_mm512_mask_blend_pd(k, (__m512d)b, (__m512d)a);
    }
};
} // namespace

void zul::runDynamicBandLanesAvx512(CTRVEKDynamicBandLanes& lanes)
{
    runBandLanesOfWidth<Avx512Doubles, Avx512Mask, 8, Avx512Ops>(lanes);
}
