#pragma once

#include "Audio/Viz/CAudioVizDataSpectrum.h"
#include "Core/CArray.h"
#include "UI/Controls/Spectrum/CSpectrumWindowPlan.h"

#include <cstdint>

namespace zul {

// What the curve computation keeps from one run to the next: the combined
// spectrum, the per-column tilt under the keys it was made for, and the
// level grid of the smoothed path. Reused, so that a steady display computes
// its curves without reaching the heap.
struct CSpectrumCurveWork {
    // The combination of the present held spectra. Without smoothing the
    // computation leaves its values in dB, with smoothing as linear power;
    // valuesAreDb says which, so a snapshot never stores one as the other.
    CAudioVizDataSpectrum combined;
    bool valuesAreDb = false;
    // The tilt of each column and its keys: column count, lowest and highest
    // visible frequency, block size and slope.
    CArray<double, 4> tilt;
    int32_t tiltColumns = -1;
    double tiltLow = -1.0;
    double tiltHigh = -1.0;
    int32_t tiltBlockSize = -1;
    double tiltSlope = 0.0;
    // The smoothed levels on the semitone grid, and the windows they are
    // weighed with.
    CArray<double, 4> levels;
    CSpectrumWindowPlan windows;
    // Each column's level before it is tilted and mapped.
    CArray<double, 4> columnLevels;

    // The next computation makes the tilt anew.
    void invalidateTilt() { tiltLow = -1.0; }
};

} // namespace zul
