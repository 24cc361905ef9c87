#include "Audio/Filters/ResampleCurve.h"

#include "Audio/Filters/CCatmullRomTable.h"
#include "Core/ParamRounding.h"

#include <algorithm>
#include <cmath>

namespace zul {
namespace {

// A cell holds this until it is drawn; it counts as unset while above the bound.
constexpr double kUnset = 1e7;
constexpr double kUnsetBound = 1e5;

struct CurveGrid {
    double* cells;
    int32_t count;

    bool isUnset(int32_t c) const { return cells[c] > kUnsetBound; }
    double positionOf(double x) const { return x * (count - 1); }
};

// Draws a straight line from (xa, ya) to (xb, yb). The cell of the upper end
// is left to the next step, so consecutive steps meet without writing their
// shared cell twice; a step within one cell sets that cell.
void drawStep(CurveGrid& grid, double xa, double ya, double xb, double yb)
{
    const double a = grid.positionOf(xa);
    const double b = grid.positionOf(xb);
    const int32_t ca = roundToInt32(a);
    const int32_t cb = roundToInt32(b);
    if (ca == cb) {
        if (ca >= 0 && ca < grid.count)
            grid.cells[ca] = yb;
        return;
    }
    const bool ascending = ca < cb;
    const double pLo = ascending ? a : b;
    const double yLo = ascending ? ya : yb;
    const double pHi = ascending ? b : a;
    const double yHi = ascending ? yb : ya;
    const int32_t first = std::max(std::min(ca, cb), int32_t(0));
    const int32_t end = std::min(std::max(ca, cb), grid.count);
    const double slope = (yHi - yLo) / (pHi - pLo);
    for (int32_t c = first; c < end; ++c)
        if (grid.isUnset(c))
            grid.cells[c] = yLo + (c - pLo) * slope;
}

// The table rows that one segment of the given step count is evaluated at.
int32_t rowOfStep(int32_t j, int32_t steps, int32_t tableSteps)
{
    if (steps >= tableSteps)
        return j;
    return roundToInt32(double(j) * tableSteps / steps);
}

int32_t stepCountOf(double dx, int32_t cellCount, const CCatmullRomTable& table)
{
    const double s = roundHalfAwayFromZero(std::fabs(dx) * cellCount * table.density());
    if (!(s >= 2))
        return 1;
    return s >= table.stepCount() ? table.stepCount() : int32_t(s);
}

void drawSegments(CurveGrid& grid, const CCatmullRomTable& table, const double* x, const double* y, int32_t pointCount)
{
    double penX = x[0];
    double penY = y[0];
    for (int32_t h = 0; h + 1 < pointCount; ++h) {
        const int32_t i0 = std::max(h - 1, int32_t(0));
        const int32_t i3 = std::min(h + 2, pointCount - 1);
        const int32_t steps = stepCountOf(x[h + 1] - x[h], grid.count, table);
        for (int32_t j = 1; j <= steps; ++j) {
            const int32_t row = steps == 1 ? table.stepCount() : rowOfStep(j, steps, table.stepCount());
            const double* w = table.weightsAt(row);
            const double X = w[0] * x[i0] + w[1] * x[h] + w[2] * x[h + 1] + w[3] * x[i3];
            const double Y = w[0] * y[i0] + w[1] * y[h] + w[2] * y[h + 1] + w[3] * y[i3];
            drawStep(grid, penX, penY, X, Y);
            penX = X;
            penY = Y;
        }
    }
    const int32_t last = roundToInt32(grid.positionOf(x[pointCount - 1]));
    if (last >= 0 && last < grid.count && grid.isUnset(last))
        grid.cells[last] = y[pointCount - 1];
}

// Means of n cells around every n-th cell; the two ends count their own cell
// for the half of the box that lies outside the grid.
void boxFilter(double* cells, int32_t cellCount, int32_t n)
{
    const int32_t h = (n + 1) / 2;
    const int32_t g = n - h;
    const int32_t K = (cellCount - 1) / n + 1;
    double first = g * cells[0];
    for (int32_t c = 0; c < h; ++c)
        first += cells[c];
    double last = g * cells[cellCount - 1];
    for (int32_t c = cellCount - 1; c >= cellCount - h; --c)
        last += cells[c];
    cells[0] = first / n;
    for (int32_t i = 1; i <= K - 2; ++i) {
        double sum = 0;
        const int32_t start = h + (i - 1) * n;
        for (int32_t c = start; c < start + n; ++c)
            sum += cells[c];
        cells[i] = sum / n;
    }
    if (K >= 2)
        cells[K - 1] = last / n;
}

} // namespace

void resampleCurve(const CCatmullRomTable& table, const double* x, const double* y, int32_t pointCount, double* out,
                   int32_t cellCount, double fill, int32_t decimation)
{
    if (cellCount < 1)
        return;
    CurveGrid grid{out, cellCount};
    std::fill(out, out + cellCount, kUnset);
    if (pointCount >= 1 && table.stepCount() >= 1)
        drawSegments(grid, table, x, y, pointCount);
    for (int32_t c = 0; c < cellCount; ++c)
        if (grid.isUnset(c))
            out[c] = fill;
    if (decimation >= 2 && cellCount > decimation)
        boxFilter(out, cellCount, decimation);
}

} // namespace zul
