#pragma once

#include "Audio/Kernels/CTRVEKDynamicBandLanes.h"

#include <cstdint>

namespace zul {

// The lanes of a kept chain of dynamic bands (CTRVEKDynamicBandRecord),
// grouped as CTRVEKDynamicBandChain::runRecords groups them and filled once
// with what does not move while the chain stays kept: the filters' taps, the
// envelopes' coefficients, the blends' factors, the idle lanes. A step then
// hands the lanes only its samples and the bands' running values, read from
// and written back to their state blocks, which stay what the bands' own
// steps read. Filled for one runner of the lanes (its width and whether it is
// forced, which set the groups) by CTRVEKDynamicBandChain::keepLanes; plain
// data, owned by the caller that keeps the records.
struct CTRVEKDynamicBandKeptLanes {
    // Four groups hold sixteen bands on AVX's lanes, eight on SSE2's; a chain
    // of more groups runs its records as runRecords does.
    static constexpr int32_t kMaxGroups = 4;

    // The runner the groups were made for (-1: none yet) and whether it was forced.
    int32_t runner = -1;
    bool forced = false;
    // False where the runner could not take the records so (a group too
    // small for its lanes, a gliding filter, more than kMaxGroups groups).
    bool complete = false;
    int32_t groupCount = 0;
    // Of every kept run of bands, the most buffers between its groups (scratchFor).
    int32_t scratch = 0;
    // Per group: its bands and its lanes' width.
    int32_t bands[kMaxGroups] = {};
    int32_t width[kMaxGroups] = {};
    CTRVEKDynamicBandLanes lanes[kMaxGroups];
};

} // namespace zul
