#pragma once

#include "Audio/Kernels/CTRVEKEnvelopeState.h"
#include "Audio/Kernels/CTRVEKKernel.h"

namespace zul {

// The control curve of a dynamic equalizer band, on a CTRVEKEnvelopeState:
// from the levels of the band's filtered signal (A) and of its input (B) a
// factor between 0 and 1 that says how much of the filter to apply. The
// factor stays at 1 while the two levels agree and falls as they differ.
//
// Levels far below -100 dB (power 1e-10) count as equal, so silence, or the
// anti-denormal noise that stands for it, leaves the filter fully applied
// instead of drifting to the reduced value; an onset then reduces it with
// the envelope's attack time, as with a compressor that rests at no reduction.
struct CTRVEKEnvelopeKernels {
    // out, state, a, b: one factor per sample. The runner CSignalRunners
    // gives the family (kEnvelope) runs it: the plain sample-by-sample loop
    // or the pipeline on SSE2 or AVX, every one with the same results.
    static const CTRVEKKernel tavelenveq;
    // state; p = sample rate: coefficients from the times, detectors and smoothed values to their start.
    static const CTRVEKKernel tavelenveqi;
    // new state, old state; p = sample rate: coefficients from the new times, the running values carried over.
    static const CTRVEKKernel tavelenvequ;
    // state: detectors and smoothed values to their start; settings and coefficients kept.
    static const CTRVEKKernel tavelenveqc;

    // What ends every block of the envelope: one NaN or infinite input sample
    // would leave the detectors NaN for good, so such a state starts over as
    // a reset does.
    static void restartIfNotFinite(CTRVEKEnvelopeState& s);

    // The factor of a one-pole smoother whose -3 dB point lies at 1 / seconds Hz.
    static double smoothingCoef(double seconds, double sampleRate);
};

} // namespace zul
