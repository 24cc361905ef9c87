#pragma once

// What the response tests share: the reduction of seven fine power values
// to one grid value, written out independently of the response's own, and
// the response graph on a window without a window.

#include "Core/Object/ObjectTestSupport.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zul {
class CColor;
class CGraph;
class CLinearBitmap;
} // namespace zul

namespace zul::response_test {

constexpr double kPi = 3.14159265358979323846;

// The largest deviation from unity among the seven (P for a boost, 1/P for
// a cut), or their mean when they lie on both sides of unity; at least
// 1e-200.
double sevenPointRule(const double* fine);

// The palette colours of the graph's slots: current band, total,
// alternative total, band with dynamics, grid lines, Nyquist lines.
CColor graphColor(int slot);

// Adds to an editor's ui that already has its window ("ui.window", root
// view "ui.root", palette "ui.palette"): a one-pixel brush set, the slot
// colours, the ranges "ui.freq-range" (logarithmic 20 .. 20 000 Hz) and
// "ui.gain-range" (gmin .. gmax dB), a group selector "ui.groups" and the
// graph "ui.root.graph" filling the root, over the response at
// responsePath, with further attributes. The first error's text.
std::string buildGraph(CObject& ui, const std::string& responsePath, double gmin, double gmax,
                       std::vector<std::pair<std::string, std::string>> extra = {});

// The red, green and blue of a pixel.
uint32_t rgbAt(const CLinearBitmap& image, int x, int y);

} // namespace zul::response_test
