// Compiled with -mavx; called only when the processor and the operating
// system support AVX. Nothing here may have external linkage but the runner:
// see BiquadLaneEngine.h.
#include "Audio/Kernels/BiquadLaneEngine.h"

namespace {
typedef double AvxDoubles __attribute__((vector_size(32)));
} // namespace

void zul::runBiquadLanesAvx(CTRVEKBiquadLanes& lanes)
{
    runLanesOfWidth<AvxDoubles, 4>(lanes);
}
