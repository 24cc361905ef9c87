#pragma once

#include "Core/CArray.h"
#include "Graphics/CLinearBitmap.h"
#include "UI/Controls/Spectrum/CSpectrumCurveInput.h"
#include "UI/Controls/Spectrum/CSpectrumCurveWork.h"

#include <cstdint>

namespace zul {

// The points of a spectrum curve, one per visible pixel column.
using CSpectrumCurvePoints = CArray<CPointD, 2>;

// Smoothing windows by index, in octaves (index 0: none).
constexpr int32_t kSpectrumSmoothingCount = 12;
double spectrumSmoothingWidth(int32_t index);

// The frequencies at the visible part's left and right edges and the number
// of columns; all 0 for a view narrower than a pixel.
CSpectrumVisibleRange getVisibleRange(const CRectD& total, const CRectD& clip, const CSpectrumFrequencyAxis& axis);

// Combines the present spectra, smooths them over the chosen fraction of an
// octave, resamples them to one level per column on the logarithmic axis,
// tilts them around 1 kHz and maps them into the view's rectangle. curve is
// emptied first and stays empty when there is nothing to draw (no spectrum,
// a degenerate range, fewer than two columns, inputs that are not finite).
void computeCurve(const CSpectrumCurveInput& input, CSpectrumCurveWork& work, CSpectrumCurvePoints& curve);

// Whether two curves draw the same pixels: every point is the same, except
// where a point and both its neighbours lie below floorY in both curves,
// where no segment through the point reaches above it.
bool drawsSameCurve(const CSpectrumCurvePoints& a, const CSpectrumCurvePoints& b, double floorY);

// The Catmull-Rom interpolation of values at index + t, 0 <= t < 1, reading
// nothing outside the count values.
double catmullRom(const double* values, int32_t count, int32_t index, double t);

} // namespace zul
