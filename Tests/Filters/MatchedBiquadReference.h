#pragma once

namespace zul::test {

// One design of the matched biquad generator as the reference script computed
// it (matched_biquad_reference.py, numpy and scipy): the input, whether a stage
// is built, the section divided by a0 and its squared magnitude.
struct MatchedBiquadReference {
    int type;
    double sampleRate;
    double frequency;
    double gain;
    double bandwidth;
    bool designed;
    double coefficients[5]; // b0, b1, b2, a1, a2
    double power[4];        // |H|^2 at 0 Hz, at the centre, at fs/4 and at fs/2
};

inline constexpr MatchedBiquadReference kMatchedBiquadReferences[] = {
#include "Filters/MatchedBiquadReference.inc"
};

} // namespace zul::test
