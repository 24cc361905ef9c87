/*
 * Checks the table of cubic interpolation weights and the drawing of curve points onto an even
 * grid of cells. Resampled builds a table, draws once and keeps the cells, so the resampling tests
 * only compare results. The axis from 0 to 1 runs from the first cell to the last, which puts cell
 * c at c / (cellCount - 1).
 */
#include "Audio/Filters/CCatmullRomTable.h"
#include "Audio/Filters/ResampleCurve.h"

#include <gtest/gtest.h>

#include <vector>

namespace zul {
namespace {

// cellCount is the size before decimation. With a decimation of 3 the results fill only the front
// of cells: 46 cells give 16 averages.
struct Resampled {
    CCatmullRomTable table;
    std::vector<double> cells;

    Resampled(int32_t steps, const std::vector<double>& x, const std::vector<double>& y, int32_t cellCount,
              double fill = 0, int32_t decimation = 1)
        : cells(cellCount)
    {
        EXPECT_TRUE(table.build(steps, 0.5));
        resampleCurve(table, x.data(), y.data(), int32_t(x.size()), cells.data(), cellCount, fill, decimation);
    }
};

TEST(CatmullRomTable, RowsHoldTheWeightsUpToTEqualsOne)
{
    CCatmullRomTable table;
    ASSERT_TRUE(table.build(4, 0.5));
    EXPECT_EQ(table.stepCount(), 4);
    EXPECT_EQ(table.density(), 0.5);
    // Row 2 of 4 is t = 0.5, halfway between the two middle points; row 4 is t = 1, where the
    // third point has the whole weight.
    const double half[4] = {-0.0625, 0.5625, 0.5625, -0.0625};
    const double end[4] = {0, 0, 1, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(table.weightsAt(2)[i], half[i]) << i;
        EXPECT_DOUBLE_EQ(table.weightsAt(4)[i], end[i]) << i;
    }
    EXPECT_FALSE(table.build(0, 0.5));
}

TEST(ResampleCurve, TwoPointsDrawAStraightLineInEveryCell)
{
    const int32_t G = 3 * 64 - 2;
    Resampled r(64, {0.0, 1.0}, {-6.0, 12.0}, G);
    for (int32_t c = 0; c < G; ++c)
        ASSERT_NEAR(r.cells[c], -6.0 + 18.0 * c / (G - 1), 1e-12) << c;
}

TEST(ResampleCurve, BoxFilterAveragesThreeCellsAndWeightsTheEnds)
{
    const int32_t P = 16;
    const int32_t G = 3 * P - 2;
    // A line through the cells' indices: cell c holds c.
    Resampled r(P, {0.0, 1.0}, {0.0, double(G - 1)}, G, 0, 3);
    // Result i averages the cells 3i - 1 to 3i + 1. At the ends the end cell stands in for the
    // missing neighbour: (0 + 0 + 1) / 3 here, (45 + 45 + 44) / 3 at the last.
    EXPECT_NEAR(r.cells[0], 1.0 / 3, 1e-12);
    for (int32_t i = 1; i < P - 1; ++i)
        ASSERT_NEAR(r.cells[i], 3.0 * i, 1e-11) << i;
    EXPECT_NEAR(r.cells[P - 1], (2.0 * (G - 1) + (G - 2)) / 3, 1e-11);
}

TEST(ResampleCurve, DrawingOutsideTheGridIsDroppedAndTheInsideKept)
{
    const int32_t G = 101;
    // A line from x -0.5 to 1.5: the grid sees its middle half.
    Resampled r(64, {-0.5, 1.5}, {-10.0, 10.0}, G, 99.0);
    for (int32_t c = 0; c < G; ++c)
        ASSERT_NEAR(r.cells[c], -5.0 + 10.0 * c / (G - 1), 1e-9) << c;
}

TEST(ResampleCurve, CellsNothingReachesTakeTheFill)
{
    const int32_t G = 101;
    Resampled r(64, {0.5, 0.75}, {3.0, 3.0}, G, -1.0);
    for (int32_t c = 0; c < G; ++c) {
        // The points at 0.5 and 0.75 fall on cells 50 and 75, and both belong to the drawn part.
        const double expected = c >= 50 && c <= 75 ? 3.0 : -1.0;
        ASSERT_NEAR(r.cells[c], expected, 1e-12) << c;
    }
}

TEST(ResampleCurve, ShortSegmentIsEvaluatedOnceAtItsEnd)
{
    // Segment 1 spans 0.004 of the axis: fewer than two steps of 11 cells at
    // density 0.5, so its one step goes straight to its end point, whose
    // cell (10 * 0.504 = 5.04 -> 5) is set again.
    const int32_t G = 11;
    Resampled r(8, {0.0, 0.5, 0.504, 1.0}, {0.0, 5.0, 7.0, 7.0}, G);
    EXPECT_EQ(r.cells[5], 7.0);
    EXPECT_EQ(r.cells[G - 1], 7.0);
}

TEST(ResampleCurve, SpecialCountsLeaveTheGridFilled)
{
    // A single point sets just its own cell, 10 * 0.5 = 5.
    Resampled one(8, {0.5}, {4.0}, 11, 1.0);
    for (int32_t c = 0; c < 11; ++c)
        EXPECT_EQ(one.cells[c], c == 5 ? 4.0 : 1.0) << c;
    Resampled none(8, {}, {}, 5, 2.0);
    for (double v : none.cells)
        EXPECT_EQ(v, 2.0);
}

} // namespace
} // namespace zul
