#include "Graphics/CSegmentClipper.h"

#include <gtest/gtest.h>

namespace zul {
namespace {

// Segments are cut to the inset box; one that only grazes a corner between
// the clip's edges and the inset ones misses it, and clipping it ends.
TEST(SegmentClipper, CutsToTheInsetBoxAndDropsASegmentGrazingItsCorner)
{
    const CSegmentClipper clipper(10.0, 20.0, 50.0, 60.0, 0.00001);
    struct Case {
        double x0, y0, x1, y1;
        bool drawn;
        double cx0, cy0, cx1, cy1;
    };
    const Case cases[] = {
        {20, 30, 40, 50, true, 20, 30, 40, 50},
        {0, 30, 60, 30, true, 10.00001, 30, 49.99999, 30},
        {30, 0, 30, 70, true, 30, 20.00001, 30, 59.99999},
        {0, 0, 5, 70, false, 0, 0, 0, 0},
        // From the clip's corner to just above it: the corner of the inset
        // box is not on the segment.
        {10, 20, 10.00001, 19.99999998999, false, 0, 0, 0, 0},
        {10.00001, 19.99999998999, 10, 20, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        double x0 = c.x0, y0 = c.y0, x1 = c.x1, y1 = c.y1;
        ASSERT_EQ(clipper.clip(x0, y0, x1, y1), c.drawn) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
        if (!c.drawn)
            continue;
        EXPECT_DOUBLE_EQ(x0, c.cx0);
        EXPECT_DOUBLE_EQ(y0, c.cy0);
        EXPECT_DOUBLE_EQ(x1, c.cx1);
        EXPECT_DOUBLE_EQ(y1, c.cy1);
    }
}

} // namespace
} // namespace zul
