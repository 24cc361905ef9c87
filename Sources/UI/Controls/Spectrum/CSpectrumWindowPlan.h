#pragma once

#include "Core/CArray.h"

#include <cstdint>

namespace zul {

// The smoothing windows of one geometry, laid out once: for every point of
// the semitone grid whether it has a level, which bins or interpolated
// sub-samples it weighs and with which weights, and the sum of those
// weights. The geometry is the bin count, bins per Hz, the grid's first
// frequency and size, the window's reach and the weights' form; while it
// stays, a new spectrum's levels are only products and sums, added in the
// order the windows define.
struct CSpectrumWindowPlan {
    enum Kind : uint8_t { kNoLevel, kNarrow, kWide };
    struct Window {
        Kind kind = kNoLevel;
        // Wide: the first bin and the bin count; narrow: the first
        // sub-sample and their count.
        int32_t first = 0;
        int32_t count = 0;
        // Wide: where the window's weights start.
        int32_t weightsAt = 0;
        double total = 0.0;
    };
    struct SubSample {
        int32_t bin = 0;
        double t = 0.0;
        double weight = 0.0;
    };

    // The geometry the plan was laid out for; bins -1: none.
    int32_t bins = -1;
    double binsPerHz = 0.0;
    double firstFrequency = 0.0;
    double reach = 0.0;
    int32_t points = 0;
    bool plainWindows = false;
    // False when the windows of the geometry were too many weights to keep:
    // they are then weighed afresh each time.
    bool isKept = false;

    CArray<Window, 1> windows;
    CArray<SubSample, 1> subSamples;
    CArray<double, 1> weights;
    // The bins whose levels in dB the narrow windows read, and the place
    // for them.
    int32_t levelFirst = 0;
    int32_t levelLimit = 0;
    CArray<double, 1> binLevels;

    bool isFor(int32_t n, double s, double f0, double e, int32_t gridPoints, bool plain) const
    {
        return bins == n && binsPerHz == s && firstFrequency == f0 && reach == e && points == gridPoints &&
               plainWindows == plain;
    }
    void forget() { bins = -1; }
};

} // namespace zul
