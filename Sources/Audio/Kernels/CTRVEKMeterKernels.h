#pragma once

#include "Audio/Kernels/CTRVEKKernel.h"
#include "Audio/Kernels/CTRVEKMeterState.h"

namespace zul {

// Level meters on a CTRVEKMeterState and its history buffer: a smoothed mean
// square, a level with instant attack and exponential release, a per-frame
// extreme and a hold of the extreme over the last historyLength frames. The
// minimum meters mirror the maximum ones, optionally on the power relative to
// its own long-term mean (ratio mode); the two-signal meters compare the mean
// squares of two inputs. Outputs of the "sub" kernels are two doubles.
//
// Ratio mode divides by the long-term mean square, taken as at least 1e-30
// (-300 dB): a start level of 0 or long silence would otherwise give 0/0 or an
// overflow. A meter whose values became NaN or infinite in a job (a NaN or
// infinite input sample) starts again from its start level at the job's end.
struct CTRVEKMeterKernels {
    // history, state; p = sample rate.
    static const CTRVEKKernel meteri;
    // history, state, in.
    static const CTRVEKKernel meter;
    // history, state, out, in; p = output gain: out = p sqrt(level), p sqrt(max(window, frame extreme)).
    static const CTRVEKKernel metersub;
    static const CTRVEKKernel meterc;
    static const CTRVEKKernel metersubc;
    // history, state, a, b (history untouched).
    static const CTRVEKKernel meterd;
    // history, state, out, a, b: out = out = sqrt(meanSquare / meanSquare2), 1 when meanSquare2 is 0.
    static const CTRVEKKernel metersubd;

    // The one-pole factor of a time constant in seconds at a sample rate.
    static double onePoleFactor(double sampleRate, double seconds);
};

} // namespace zul
