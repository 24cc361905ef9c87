// Compiled with -mavx512f; called only when the processor and the operating
// system support AVX-512. Nothing here may have external linkage but the
// runner: see BiquadLaneEngine.h.
#include "Audio/Kernels/BiquadLaneEngine.h"

namespace {
typedef double Avx512Doubles __attribute__((vector_size(64)));
} // namespace

void zul::runBiquadLanesAvx512(CTRVEKBiquadLanes& lanes)
{
    runLanesOfWidth<Avx512Doubles, 8>(lanes);
}
