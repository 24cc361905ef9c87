#pragma once

#include "Audio/Kernels/CTRVEKBiquadTaps.h"
#include "Audio/Kernels/CTRVEKTransitionCurve.h"

#include <cmath>
#include <cstdint>

namespace zul {

// A biquad's coefficients and history, kept in a slot by its filter stage.
// During a transition two filters run: the running one (w) with coefficients
// gliding from current to target, and the fading one (f) with the current
// coefficients; the output crossfades from the fading to the running one.
struct CTRVEKBiquadState {
    CTRVEKBiquadTaps current;
    double w1;
    double w2;
    double f1;
    double f2;
    CTRVEKBiquadTaps target;
    CTRVEKTransitionCurve curve;
    // Samples left in the running transition; 0 when none runs.
    int32_t remaining;
    // An update that arrived during a transition; it starts when that one ends.
    CTRVEKBiquadTaps queued;
    uint8_t pending;
    // 1 after a set-up with coefficients that were not finite: current holds
    // the identity, which only the common form can run (the specialised forms
    // have their zeros built in), so every form runs as the common one until
    // the first glide to real coefficients has ended.
    uint8_t passThrough;
    // Transition length N in samples, fixed at set-up from the sample rate.
    int32_t length;

    // What ends every job of a stage: a history that has become NaN or
    // infinite is cleared rather than poisoning every later block.
    void clearNonFiniteHistory()
    {
        if (!std::isfinite(w1) || !std::isfinite(w2)) {
            w1 = 0.0;
            w2 = 0.0;
        }
        if (!std::isfinite(f1) || !std::isfinite(f2)) {
            f1 = 0.0;
            f2 = 0.0;
        }
    }
};

} // namespace zul
