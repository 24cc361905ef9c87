#pragma once

#include <cstdint>

namespace zul {

// A chain of mono or stereo dynamic equalizer bands (each y = x + (F(x) - x) e, the
// envelope e from the linked levels of F(x) and x), laid out for vector
// lanes: lane k runs band k with its filter, rectifiers, leveler, envelope and
// blend. Band k + 1 reads band k's output, so each lane runs a skew of some
// samples behind the lane below it and takes that lane's output of as many steps before
// from a register; the bands' recursions then run side by side. Plain data
// only, filled and read back by CTRVEKDynamicBandChain; the runners compiled
// for wider instruction sets see nothing else of the framework.
struct CTRVEKDynamicBandLanes {
    static constexpr int32_t kMaxLanes = 8;
    // Steps between a lane and the next: enough for one band's whole path
    // (filter, envelope with its quotients and square root, blend), which
    // the runners spread over eight steps, to finish before the next lane
    // needs its output; few enough that the lanes' first and last steps,
    // when some lanes idle, stay a small part of a block.
    static constexpr int32_t skewFor(int32_t) { return 8; }

    // The biquad form of every band's filter (CTRVEKBiquadLanes::Form).
    int32_t form;
    // Bands in use, 1 .. the runner's width.
    int32_t bands;
    // 1 or 2: with two, the envelope follows the larger level of the channels.
    int32_t channels;
    // Samples per band (1 or more).
    int32_t count;
    // Per lane and channel (0 left or the only one, 1 right): the filter's taps and history.
    double b0[2][kMaxLanes];
    double b1[2][kMaxLanes];
    double b2[2][kMaxLanes];
    double na1[2][kMaxLanes];
    double na2[2][kMaxLanes];
    double w1[2][kMaxLanes];
    double w2[2][kMaxLanes];
    // Per lane: the envelope's coefficients and running values (CTRVEKEnvelopeState).
    double attackCoef[kMaxLanes];
    double releaseCoef[kMaxLanes];
    double envAttackCoef[kMaxLanes];
    double envReleaseCoef[kMaxLanes];
    double twiceDyn[kMaxLanes];
    // 1: the lane's factor is 1 - gain.
    double invert[kMaxLanes];
    double meanA[kMaxLanes];
    double meanB[kMaxLanes];
    double peakA[kMaxLanes];
    double peakB[kMaxLanes];
    double similarity[kMaxLanes];
    double gain[kMaxLanes];
    // Per lane and channel: the blend's output factor (1 where the band has none).
    double outGain[2][kMaxLanes];
    // The first band's input, per channel (the second unused in mono).
    const double* in[2];
    // Where band k's output goes, per channel; null where nothing outside the
    // chain reads it (the last band's is always written).
    double* out[kMaxLanes][2];
};

// The lane runners: SSE2 (two bands per register), AVX (four) and AVX-512
// (eight); the wider ones only where the processor and the operating system
// support them.
void runDynamicBandLanesSse2(CTRVEKDynamicBandLanes& lanes);
void runDynamicBandLanesAvx(CTRVEKDynamicBandLanes& lanes);
void runDynamicBandLanesAvx512(CTRVEKDynamicBandLanes& lanes);

} // namespace zul
