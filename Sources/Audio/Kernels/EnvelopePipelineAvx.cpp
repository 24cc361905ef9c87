// Compiled with -mavx; called only when the processor and the operating
// system support AVX. Nothing here may have external linkage but the runner:
// see EnvelopePipeline.h.
#include "Audio/Kernels/EnvelopePipeline.h"

void zul::runEnvelopePipelineAvx(CTRVEKEnvelopeState& s, double* out, const double* inA, const double* inB, int32_t n)
{
    runEnvelopePipelineOn(s, out, inA, inB, n);
}
