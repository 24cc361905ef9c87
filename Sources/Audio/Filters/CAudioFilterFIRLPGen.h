#pragma once

#include "Audio/Filters/CAudioFilterGen.h"

namespace zul {

// Linear-phase low-pass FIR (tag "audio:fltgen-firlp"): a Blackman-windowed
// sinc, optionally raised to the power 2^B by convolving it with itself B
// times (steeper skirts and a deeper stop band for the same cut-off). Appends
// one FIR stage, whose taps are its numerator, and adds its delay (half its
// length) to the latency.
//
// Parameters: length (seconds), cut-off (Hz), power P (optional, rounded to
// the integer B). Not the frequency-gain-bandwidth order of the IIR
// generators: element 0 is a time.
class CAudioFilterFIRLPGen : public CAudioFilterGen {
public:
    void build(CAudioFilterStageList* list, double sampleRate, const double* params, int paramCount,
               CTRVEKContext* context) const override;

    // Order of the largest transform the power step runs (2^16 points); a
    // raised design with more taps is refused.
    static constexpr int kMaxRaisedOrder = 16;
};

} // namespace zul
