#pragma once

#include <cstdint>

namespace zul {

class CCatmullRomTable;

// Draws a curve given as pointCount points (x on 0 .. 1, y any unit) through
// the Catmull-Rom table onto cellCount grid cells at positions
// c / (cellCount - 1), fills the cells nothing reached with fill and, for a
// decimation of 2 or more, box-filters the cells in place down to
// (cellCount - 1) / decimation + 1 values. out holds cellCount values.
// Parts of the drawing outside 0 .. 1 are dropped.
void resampleCurve(const CCatmullRomTable& table, const double* x, const double* y, int32_t pointCount, double* out,
                   int32_t cellCount, double fill, int32_t decimation);

} // namespace zul
