#pragma once

#include "Audio/Kernels/CTRVEKKernel.h"
#include "Audio/Kernels/CTRVEKSaturationState.h"

namespace zul {

// The asymmetric saturation: two soft-knee curves mixed by a control signal,
// on a CTRVEKSaturationState.
struct CTRVEKSaturationKernels {
    // state; p = sample rate: derives curves, offset, scale and smoothing; clears the running state.
    static const CTRVEKKernel glowvanei;
    // state: clears the running state.
    static const CTRVEKKernel glowvanec;
    // out, state, in, control: the mix follows the smoothed control through the output.
    static const CTRVEKKernel glowvane;
    // out, state, in, control: the mix follows the control's fast part.
    static const CTRVEKKernel glowvane2;
};

} // namespace zul
