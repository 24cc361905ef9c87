#pragma once

#include <cstdint>

namespace zul {

// What a dynamic equalizer band's jobs (CTRVEKDynamicBandJobs) hand the
// lanes apart from the samples: the filter's form and state blocks, the
// envelope's state block and the blends' output factors. A caller that keeps
// a settled chain of bands keeps these and runs them again
// (CTRVEKDynamicBandChain::runRecords) with no job made.
struct CTRVEKDynamicBandRecord {
    // The filter's biquad form (CTRVEKBiquadLanes::Form).
    int form = 0;
    int channels = 0;
    // Per channel: the filter's state block (CTRVEKBiquadState).
    int32_t filterStates[2] = {};
    // The envelope's state block (CTRVEKEnvelopeState).
    int32_t envelopeState = 0;
    // Per channel: the blend's output factor (1 for mixb, to the bit).
    double outputGains[2] = {1.0, 1.0};
};

} // namespace zul
