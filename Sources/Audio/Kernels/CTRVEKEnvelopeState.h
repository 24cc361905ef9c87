#pragma once

#include <cstdint>

namespace zul {

// The dynamics envelope of one equalizer band: its settings, written by the
// envelope module, and its running detectors and smoothed values, which only
// the envelope kernels touch. 16 doubles.
struct CTRVEKEnvelopeState {
    // Power added to both levels of a ratio: keeps silent inputs from dividing
    // by zero, and power far below it counts as silence.
    static constexpr double kSilence = 1e-10;

    // 1: the output is 1 - gain; the rest of this double is unused.
    uint8_t invertOutput;
    uint8_t unused[7];
    // Seconds.
    double attackTime;
    double releaseTime;
    double dynAmount;
    double envAttackTime;
    double envReleaseTime;
    // Mean squares and peak detectors of input A (the band's filtered level) and B (its input level).
    double meanA;
    double meanB;
    double peakA;
    double peakB;
    double attackCoef;
    double releaseCoef;
    double envAttackCoef;
    double envReleaseCoef;
    double similarity;
    double gain;
};

static_assert(sizeof(CTRVEKEnvelopeState) == 16 * 8, "the envelope record is 16 doubles");

} // namespace zul
