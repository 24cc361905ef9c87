#pragma once

#include "UI/Layout/CRectD.h"

#include <cstdint>

namespace zul {

class CAudioVizDataSpectrum;

// The frequency axis of a range object: positions 0..1 across the view map
// to min..max, logarithmically or linearly, through t^(1 / scalePower) when
// the power is not 1.
struct CSpectrumFrequencyAxis {
    double min = 0.0;
    double max = 0.0;
    bool isLog = false;
    double scalePower = 1.0;
};

// Everything a spectrum curve is computed from: the held spectra (linear
// power per bin) with their presence flags, the level range in dB, the
// frequency axis, the tilt in dB per octave, the smoothing index (below 1
// none, 1..11 widths from 1/6 to 2.5 octaves), the gain shift in dB, and the
// view's Total and Clip rectangles in window pixels.
struct CSpectrumCurveInput {
    CAudioVizDataSpectrum* const* spectra = nullptr;
    const uint8_t* present = nullptr;
    int32_t count = 0;
    // False when the level or the frequency range could not be found.
    bool hasRanges = false;
    double gainMin = 0.0;
    double gainMax = 0.0;
    CSpectrumFrequencyAxis axis;
    double slope = 0.0;
    int32_t smoothing = 0;
    double gainShift = 0.0;
    CRectD total;
    CRectD clip;
    // Smoothing windows weighted by a sine per sample instead of the
    // recurrence: the plain form the fast one is checked and timed against.
    bool plainWindows = false;
    // Each smoothing window weighed afresh, without the windows kept from
    // the last computation: the form the kept ones are checked against.
    bool windowByWindow = false;
};

// The frequencies the visible columns span and their number.
struct CSpectrumVisibleRange {
    double low = 0.0;
    double high = 0.0;
    int32_t columns = 0;
};

} // namespace zul
