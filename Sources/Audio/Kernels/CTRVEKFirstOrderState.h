#pragma once

#include "Audio/Kernels/CTRVEKTransitionCurve.h"

#include <cstdint>

namespace zul {

// A first-order section's factor and history, kept in a slot. A new factor is
// reached by gliding the factor itself along the raised cosine of the biquads.
struct CTRVEKFirstOrderState {
    double factor;
    double y;
    double target;
    CTRVEKTransitionCurve curve;
    // Samples left in the running transition; 0 when none runs.
    int32_t remaining;
    // A factor that arrived during a transition; it starts when that one ends.
    double queued;
    uint8_t pending;
    // Transition length N in samples, fixed at set-up from the sample rate.
    int32_t length;
};

} // namespace zul
