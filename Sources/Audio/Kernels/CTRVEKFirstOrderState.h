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
    // 1 after a set-up with a factor that was not finite: the section passes
    // its input through. Which factor does that depends on the output taken
    // (1 for the low-pass, 0 for the high-pass), so the first processing job
    // chooses it; a glide to a finite factor starts from there.
    uint8_t passThrough;
    // Transition length N in samples, fixed at set-up from the sample rate.
    int32_t length;
};

static_assert(sizeof(CTRVEKFirstOrderState) == 80, "the generators allocate first-order states of 80 bytes");

} // namespace zul
