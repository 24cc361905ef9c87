#pragma once

#include <cstdint>

namespace zul {

class CTRVEKContext;
struct CTRVEKJob;

// The planner of an upsampler's deferred jobs. Each rate stage submits an
// interpolator's job per channel (interp2) and then its half-band filter's
// (CTRVEKHalfBandKernels), each stage reading the one below it. Where the
// deferred jobs are one to three such stages of one or two channels, the
// filters' odd samples still hold the interpolators' +0 and the filters'
// sections are ones the fused loops cover, the planner runs all the stages
// in one loop (ResamplerChainAvx, ResamplerChainSse2), so that their recursions overlap, with
// the results of the jobs run one by one to the bit; what only the next
// stage reads is not written. Anything else (another filter, a crossfade,
// FIR stages, a downsampler without AVX) runs as usual. The upsampler's loop
// runs on SSE2 and AVX, the downsampler's on AVX and AVX-512, to the same
// bits. The plain runner of the family
// (CSignalRunners::kResamplerChain) leaves every job to run alone: tests
// compare the two.
struct CTRVEKResamplerChain {
    // How many stage blocks have run fused in this process: tests tell by it
    // that a case took the fused loop rather than falling back.
    static uint64_t stagesRun();

    // The kernels' chain function (CTRVEKKernel::chain).
    static int run(const CTRVEKContext& context, CTRVEKJob* const* jobs, int count);
};

} // namespace zul
