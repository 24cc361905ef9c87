#pragma once

namespace zul::test {

// One design of the FIR low-pass generator as the reference script computed
// it (fir_lowpass_reference.py, numpy): the input, the latency it adds and
// its stored taps, a run of kFIRLowPassTaps.
struct FIRLowPassReference {
    double sampleRate;
    double length;
    double cutoff;
    double power;
    int latency;
    int tapCount;
    int firstTap;
};

#include "Filters/FIRLowPassReference.inc"

} // namespace zul::test
