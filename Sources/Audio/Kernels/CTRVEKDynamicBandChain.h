#pragma once

#include <cstdint>

namespace zul {

class CTRVEKContext;
struct CTRVEKDynamicBandJobs;
struct CTRVEKDynamicBandRecord;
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

    // The records of bands matched from their jobs, the bands in order.
    static CTRVEKDynamicBandRecord recordOf(const CTRVEKDynamicBandJobs& band);
    // How many buffers of a block of both channels runRecords takes for the
    // outputs between its groups of lanes (0 to 2); -1 where the bands cannot
    // run as run would run their jobs (the plain runner, a group too small
    // for its lanes, a gliding filter): then the caller runs the jobs.
    static int scratchFor(const CTRVEKContext& context, const CTRVEKDynamicBandRecord* bands, int count);
    // The bands of the records in their lanes, as run runs them from their
    // jobs, on n samples of in (per channel) into out; between groups the
    // outputs go to scratch (scratchFor of them, each 2 n samples, the
    // second channel at n). Only the state blocks and out are written.
    static void runRecords(const CTRVEKContext& context, const CTRVEKDynamicBandRecord* bands, int count, int32_t n,
                           const double* const* in, double* const* out, double* const* scratch);
};

} // namespace zul
