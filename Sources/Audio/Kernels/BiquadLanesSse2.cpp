// The baseline lane runner: two lanes per SSE2 register, on every x86 target
// (the i686 build compiles with -msse2 -mfpmath=sse). See BiquadLaneEngine.h.
#include "Audio/Kernels/BiquadLaneEngine.h"

namespace {
typedef double Sse2Doubles __attribute__((vector_size(16)));
} // namespace

void zul::runBiquadLanesSse2(CTRVEKBiquadLanes& lanes)
{
    runLanesOfWidth<Sse2Doubles, 2>(lanes);
}
