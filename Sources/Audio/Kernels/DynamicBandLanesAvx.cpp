// Compiled with -mavx; called only when the processor and the operating
// system support AVX. Nothing here may have external linkage but the runner:
// see DynamicBandLaneEngine.h.
#include "Audio/Kernels/DynamicBandLaneEngine.h"

#include <immintrin.h>

namespace {
typedef double AvxDoubles __attribute__((vector_size(32)));
typedef long long AvxMask __attribute__((vector_size(32)));

struct AvxRoot {
    static AvxDoubles of(AvxDoubles v) { return (AvxDoubles)_mm256_sqrt_pd((__m256d)v); }
};
} // namespace

void zul::runDynamicBandLanesAvx(CTRVEKDynamicBandLanes& lanes)
{
    runBandLanesOfWidth<AvxDoubles, AvxMask, 4, AvxRoot>(lanes);
}
