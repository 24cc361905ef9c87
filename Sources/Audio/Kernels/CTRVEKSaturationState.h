#pragma once

#include "Audio/Kernels/CTRVEKSaturationCurve.h"

#include <cstdint>

namespace zul {

// The saturation's settings and derived values, kept in a slot by the
// saturation module: 28 doubles. The module writes the settings, the flag, the
// smoothing frequency and the output gain; TRVEK_glowvanei derives the rest.
struct CTRVEKSaturationState {
    double slopeSetting1;
    double slopeSetting2;
    double width1;
    double width2;
    double bias;
    double baseMix;
    double drive;
    double mixDepth;
    // The input level at which TRVEK_glowvane outputs 1.
    double referenceLevel;
    double smoothingFactor;
    double outputOffset;
    // The last unscaled output (glowvane) or the smoothed control (glowvane2).
    double running;
    double outputScale;
    CTRVEKSaturationCurve curve1;
    CTRVEKSaturationCurve curve2;
    // 1 negates the control smoothing factor; the rest of this double is unused.
    uint8_t negateSmoothing;
    uint8_t unused[7];
    double smoothingFrequency;
    double outputGain;
};

static_assert(sizeof(CTRVEKSaturationState) == 28 * 8, "the saturation record is 28 doubles");

} // namespace zul
