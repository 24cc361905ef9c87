// The upsampler's fused loop on the SSE2 baseline of every x86 target (the
// i686 build compiles with -msse2 -mfpmath=sse): each four-lane vector in two
// registers. The downsampler's loop has no SSE2 runner: it runs both samples
// of every pair through its filters, twice the upsampler's work, and in two
// registers a vector its stages are no faster than one by one. Nothing here
// may have external linkage but the runner.
#include "Audio/Kernels/ResamplerChainAvx.h"

#include "Audio/Kernels/ResamplerUpLoop.h"

void zul::runResamplerUpChainSse2(const ResamplerUpChain& chain)
{
    RunnerTable<UpRunner, ResamplerUpChain>::run(chain, chain.sections[0], chain.sections[1]);
}
