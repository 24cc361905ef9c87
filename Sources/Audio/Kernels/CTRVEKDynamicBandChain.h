#pragma once

#include <cstdint>

namespace zul {

class CTRVEKContext;
struct CTRVEKJob;

// The planner of the deferred jobs of dynamic equalizer bands
// (CTRVEKDynamicBandJobs). Where the deferred jobs are whole bands, each
// reading the one before, it runs them in the lanes of
// CTRVEKDynamicBandLanes, one band a lane, bit-identical to the jobs run one
// by one; anything else (a gliding or several-stage filter, a crossfade, a
// meter on the envelope, another leveler setting, a group of bands too small
// for its lanes) it leaves to run as usual. Its lanes are those of the
// runner CSignalRunners gives the family (kDynamicBandLanes); on the plain
// runner the jobs run one by one.
struct CTRVEKDynamicBandChain {
    // How many band blocks have run in lanes in this process: tests tell by it
    // that a case took the lanes rather than falling back.
    static uint64_t bandsRun();

    // The kernels' chain function (CTRVEKKernel::chain).
    static int run(const CTRVEKContext& context, CTRVEKJob* const* jobs, int count);
};

} // namespace zul
