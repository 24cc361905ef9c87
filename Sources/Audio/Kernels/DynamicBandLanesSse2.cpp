// The baseline runner of the dynamic bands' lanes: two bands per register.
#include "Audio/Kernels/DynamicBandLaneEngine.h"

#include <emmintrin.h>

namespace {
// Gives the shared lane engine 16-byte vectors with SSE2 square root, maximum and select, and
// instantiates it for them.
typedef double Sse2Doubles __attribute__((vector_size(16)));
typedef long long Sse2Mask __attribute__((vector_size(16)));

struct Sse2Ops : VectorConditions<Sse2Doubles, Sse2Mask> {
    static Sse2Doubles root(Sse2Doubles v) { return (Sse2Doubles)_mm_sqrt_pd((__m128d)v); }
    // If either lane is NaN, b is returned, so swapping the operands changes results.
    static Sse2Doubles larger(Sse2Doubles a, Sse2Doubles b) { return (Sse2Doubles)_mm_max_pd((__m128d)a, (__m128d)b); }
    // SSE2 lacks a variable blend instruction, so the mask's bits choose.
    static Sse2Doubles select(Sse2Mask m, Sse2Doubles a, Sse2Doubles b) { return selectByBits(m, a, b); }
};
} // namespace

void zul::runDynamicBandLanesSse2(CTRVEKDynamicBandLanes& lanes)
{
    runBandLanesOfWidth<Sse2Doubles, Sse2Mask, 2, Sse2Ops>(lanes);
}
