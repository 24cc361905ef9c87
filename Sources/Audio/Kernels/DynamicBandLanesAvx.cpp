// Compiled with -mavx; called only when the processor and the operating
// system support AVX. Nothing here may have external linkage but the runner:
// see DynamicBandLaneEngine.h.
#include "Audio/Kernels/DynamicBandLaneEngine.h"

#include <immintrin.h>

namespace {
typedef double AvxDoubles __attribute__((vector_size(32)));
typedef long long AvxMask __attribute__((vector_size(32)));

struct AvxOps : VectorConditions<AvxDoubles, AvxMask> {
    static AvxDoubles root(AvxDoubles v) { return (AvxDoubles)_mm256_sqrt_pd((__m256d)v); }
    static AvxDoubles larger(AvxDoubles a, AvxDoubles b) { return (AvxDoubles)_mm256_max_pd((__m256d)a, (__m256d)b); }
    // The mask's lanes are all ones or all zeros, so the sign bit that the blend reads decides as the bits would.
    static AvxDoubles select(AvxMask m, AvxDoubles a, AvxDoubles b)
    {
        return (AvxDoubles)_mm256_blendv_pd((__m256d)b, (__m256d)a, (__m256d)m);
    }
};
} // namespace

void zul::runDynamicBandLanesAvx(CTRVEKDynamicBandLanes& lanes)
{
    runBandLanesOfWidth<AvxDoubles, AvxMask, 4, AvxOps>(lanes);
}
