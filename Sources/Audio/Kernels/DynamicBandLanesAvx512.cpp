// Compiled with -mavx512f; called only when the processor and the operating
// system support AVX-512. Nothing here may have external linkage but the
// runner: see DynamicBandLaneEngine.h.
#include "Audio/Kernels/DynamicBandLaneEngine.h"

#include <immintrin.h>

namespace {
typedef double Avx512Doubles __attribute__((vector_size(64)));
typedef long long Avx512Mask __attribute__((vector_size(64)));

// Conditions stay in mask registers, from the comparison to the blend. Each
// comparison takes the predicate the vector extension's operator compiles to,
// so that not-a-number lanes decide as on the other runners.
struct Avx512Ops {
    using Cond = __mmask8;
    // See the Pipe of DynamicBandLaneEngine.h.
    static constexpr bool kMultipliesQuotientsAtOnce = true;
    // The masked forms with every lane set: the plain ones start from an
    // undefined vector, which the compiler takes for an uninitialised read.
    static Avx512Doubles root(Avx512Doubles v)
    {
        return (Avx512Doubles)_mm512_mask_sqrt_pd((__m512d)v, static_cast<__mmask8>(0xFF), (__m512d)v);
    }
    static Avx512Doubles larger(Avx512Doubles a, Avx512Doubles b)
    {
        return (Avx512Doubles)_mm512_mask_max_pd((__m512d)a, static_cast<__mmask8>(0xFF), (__m512d)a, (__m512d)b);
    }
    static Avx512Doubles select(Cond m, Avx512Doubles a, Avx512Doubles b)
    {
        return (Avx512Doubles)_mm512_mask_blend_pd(m, (__m512d)b, (__m512d)a);
    }
    // Lane k alone: its bit, which a mask register takes as it is.
    static Cond lane(int k) { return static_cast<__mmask8>(1u << k); }
    static Cond greater(Avx512Doubles a, Avx512Doubles b) { return compare<_CMP_GT_OS>(a, b); }
    static Cond greaterOrEqual(Avx512Doubles a, Avx512Doubles b) { return compare<_CMP_GE_OS>(a, b); }
    static Cond lessOrEqual(Avx512Doubles a, Avx512Doubles b) { return compare<_CMP_LE_OS>(a, b); }
    static Cond notEqual(Avx512Doubles a, Avx512Doubles b) { return compare<_CMP_NEQ_UQ>(a, b); }
    template <int Predicate> static Cond compare(Avx512Doubles a, Avx512Doubles b)
    {
        return _mm512_cmp_pd_mask((__m512d)a, (__m512d)b, Predicate);
    }
};
} // namespace

void zul::runDynamicBandLanesAvx512(CTRVEKDynamicBandLanes& lanes)
{
    runBandLanesOfWidth<Avx512Doubles, Avx512Mask, 8, Avx512Ops>(lanes);
}
