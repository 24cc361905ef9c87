#include "Graphics/CStrokeRasterizer.h"
#include "BitmapTestSupport.h"
#include "Graphics/CBrush.h"
#include "GraphicsTestSupport.h"

#include <cmath>
#include <vector>

namespace zul {
namespace {

using test::fill;
using test::identityColor;
using test::rect;
using test::valueAt;

// A brush of stamps stampSize wide for 2^bits x 2^bits phases, stamp k
// filled with values[k % values.size()].
CBrush brushOf(double width, int bits, int stampSize, double center, const std::vector<uint8_t>& values)
{
    CBrush brush;
    brush.width = width;
    brush.subpixelBits = bits;
    brush.stampSize = stampSize;
    brush.stampCenter = center;
    const int stamps = 1 << (2 * bits);
    uint8_t* bytes = brush.stampStorage.allocate(stamps * stampSize * stampSize);
    for (int k = 0; k < stamps; ++k)
        for (int i = 0; i < stampSize * stampSize; ++i)
            *bytes++ = values[k % values.size()];
    return brush;
}

// Bitmap columns of row y whose coverage the last stroke left non-zero.
std::vector<int> coveredColumns(const CStrokeRasterizer& rasterizer, int columns, int y)
{
    std::vector<int> covered;
    for (int x = 0; x < columns; ++x)
        if (rasterizer.coverageAt(x + CStrokeRasterizer::kMargin, y + CStrokeRasterizer::kMargin))
            covered.push_back(x);
    return covered;
}

TEST(StrokeRasterizer, stepsTenPixelsInElevenPartsAtASpacingOfOne)
{
    const CStrokeRasterizer::SegmentSteps steps = CStrokeRasterizer::segmentSteps(10.0, 0.0, 4.0 * 0.25, 4);
    EXPECT_EQ(steps.count, 10);
    EXPECT_EQ(steps.stepX, 3813004);
    EXPECT_EQ(steps.stepY, 0);
    EXPECT_EQ(CStrokeRasterizer::segmentSteps(0.5, 0.5, 1.0, 4).count, 0);
    EXPECT_EQ(CStrokeRasterizer::segmentSteps(100.0, 0.0, 0.0, 4).count, 0) << "a brush of width 0 has no spacing";
}

// A brush of near-zero width would stamp thousands of times per pixel; a
// stamp lands on one of 2^b phases per pixel, so no more than one stamp per
// phase step of the segment's length is taken.
TEST(StrokeRasterizer, stampsAreBoundedByTheSegmentsLengthInPhaseSteps)
{
    struct Case {
        double dx, dy, spacing;
        int bits;
        int count;
    };
    for (const Case& c : {Case{10.0, 0.0, 1e-12, 0, 40}, Case{10.0, 0.0, 1e-12, 4, 640}, Case{3.0, 4.0, 1e-12, 1, 40},
                          Case{0.25, 0.0, 1e-12, 0, 1}, Case{10.0, 0.0, 1.0, 0, 10}, Case{10.0, 0.0, 0.25, 0, 40},
                          Case{10.0, 0.0, 0.0625, 4, 160}, Case{100.0, 0.0, 1.48 * 0.25, 4, 270}}) {
        EXPECT_EQ(CStrokeRasterizer::segmentSteps(c.dx, c.dy, c.spacing, c.bits).count, c.count)
            << c.dx << "," << c.dy << " at " << c.spacing << ", " << c.bits << " bits";
    }
}

// Steps taken two segments at a time are the steps of each alone, to the
// bit: odd counts, a spacing of 0, lengths from a millionth of a pixel to
// hundreds, both signs, and a segment of no length.
TEST(StrokeRasterizer, stepsOfManySegmentsAreTheStepsOfEachAlone)
{
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return double(seed >> 8) / double(1u << 24);
    };
    std::vector<double> dx, dy;
    for (int i = 0; i < 301; ++i) {
        const double scale = std::pow(10.0, 8.0 * next() - 6.0);
        dx.push_back((next() - 0.5) * scale);
        dy.push_back((next() - 0.5) * scale);
    }
    dx.push_back(0.0);
    dy.push_back(0.0);
    const int32_t count = int32_t(dx.size());
    for (double spacing : {0.0, 1e-12, 0.375, 1.48 * 0.25, 2.5}) {
        for (int bits : {0, 4, 6}) {
            std::vector<CStrokeRasterizer::SegmentSteps> steps(dx.size());
            CStrokeRasterizer::segmentStepsOf(dx.data(), dy.data(), count, spacing, bits, steps.data());
            for (int32_t i = 0; i < count; ++i) {
                const CStrokeRasterizer::SegmentSteps alone =
                    CStrokeRasterizer::segmentSteps(dx[size_t(i)], dy[size_t(i)], spacing, bits);
                ASSERT_EQ(steps[size_t(i)].count, alone.count) << i << " at " << spacing << ", " << bits;
                ASSERT_EQ(steps[size_t(i)].stepX, alone.stepX) << i << " at " << spacing << ", " << bits;
                ASSERT_EQ(steps[size_t(i)].stepY, alone.stepY) << i << " at " << spacing << ", " << bits;
            }
        }
    }
}

TEST(StrokeRasterizer, stampsAlongASegmentAndAtItsEnd)
{
    // One-pixel stamps at 0, 10/11, .. 90/11 and at 10: the last gap is two
    // steps wide, so column 9 stays empty.
    const CBrush brush = brushOf(4.0, 0, 1, 0.0, {200});
    CStrokeRasterizer rasterizer;
    ASSERT_TRUE(rasterizer.prepare(20, 20));
    const CPointD points[] = {{0, 5}, {10, 5}};
    rasterizer.stampStroke(points, 2, 0, 0, brush, rect(0, 0, 20, 20));
    EXPECT_EQ(coveredColumns(rasterizer, 20, 5), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 10}));
    EXPECT_EQ(rasterizer.coverageAt(8 + 10, 8 + 5), 200);

    const CPointD shortStroke[] = {{2, 3}, {2.5, 3}};
    rasterizer.stampStroke(shortStroke, 2, 0, 0, brush, rect(0, 0, 20, 20));
    EXPECT_EQ(coveredColumns(rasterizer, 20, 3), (std::vector<int>{2}));
    EXPECT_TRUE(coveredColumns(rasterizer, 20, 5).empty()) << "each stroke starts from an empty buffer";

    const CBrush widthZero = brushOf(0.0, 0, 1, 0.0, {90});
    const CPointD long_[] = {{1, 2}, {15, 2}};
    rasterizer.stampStroke(long_, 2, 0, 0, widthZero, rect(0, 0, 20, 20));
    EXPECT_EQ(coveredColumns(rasterizer, 20, 2), (std::vector<int>{15}));
}

TEST(StrokeRasterizer, overlappingStampsKeepTheLargerCoverage)
{
    // Phase 0 stamps 200, phase 1 (half a pixel on) 150; the stroke's
    // segments are shorter than the spacing, so only their ends stamp.
    const CBrush brush = brushOf(8.0, 1, 1, 0.0, {200, 150});
    CStrokeRasterizer rasterizer;
    ASSERT_TRUE(rasterizer.prepare(10, 10));
    for (const std::vector<CPointD>& points :
         {std::vector<CPointD>{{2.0, 1}, {2.5, 1}, {2.0, 1}}, std::vector<CPointD>{{2.5, 1}, {2.0, 1}, {2.5, 1}}}) {
        rasterizer.stampStroke(points.data(), 3, 0, 0, brush, rect(0, 0, 10, 10));
        EXPECT_EQ(rasterizer.coverageAt(8 + 2, 8 + 1), 200);
    }
}

// Stamp fx + fy x 2^b serves the phases (fx, fy): with one sub-pixel bit a
// pen half a pixel on across takes stamp 1, half a pixel down stamp 2.
TEST(StrokeRasterizer, theStampOfAPhaseIsNumberedAcrossFirst)
{
    const CBrush brush = brushOf(8.0, 1, 1, 0.0, {10, 20, 30, 40});
    CStrokeRasterizer rasterizer;
    ASSERT_TRUE(rasterizer.prepare(10, 10));
    struct Case {
        CPointD end;
        int coverage;
    };
    for (const Case& c : {Case{{2.0, 3.0}, 10}, Case{{2.5, 3.0}, 20}, Case{{2.0, 3.5}, 30}, Case{{2.5, 3.5}, 40}}) {
        // Shorter than the spacing: only the end point stamps.
        const CPointD points[] = {{2.0, 3.0}, c.end};
        rasterizer.stampStroke(points, 2, 0, 0, brush, rect(0, 0, 10, 10));
        EXPECT_EQ(rasterizer.coverageAt(8 + 2, 8 + 3), c.coverage) << c.end.x << "," << c.end.y;
    }
}

TEST(LinearBitmapStroke, compositesOnceWithTheEightBitRuleAtFullOpacity)
{
    const CBrush brush = brushOf(8.0, 0, 1, 0.0, {255});
    const CPointD points[] = {{3, 2}, {3.2, 2}, {3, 2}};
    struct Case {
        double opacity;
        int value;
    };
    // (200 x 255 + 100) >> 8; at 0.5: w = 255 x 16384, the 23-bit rule.
    for (const Case& c : {Case{1.0, 199}, Case{0.5, 149}}) {
        CLinearBitmap bitmap;
        ASSERT_OK(bitmap.resize(8, 8));
        fill(bitmap, 100);
        ASSERT_OK(bitmap.strokePolyline(points, 3, 0, 0, brush, rect(0, 0, 8, 8), identityColor(), 200, c.opacity));
        EXPECT_EQ(valueAt(bitmap, 3, 2), c.value) << c.opacity;
        EXPECT_EQ(valueAt(bitmap, 4, 2), 100);
        EXPECT_EQ(bitmap.pixelAt(3, 2)[3], 77);
    }
}

TEST(LinearBitmapStroke, stampsIntoTheMarginButDrawsOnlyInsideTheClip)
{
    const CBrush brush = brushOf(1.0, 0, 5, 2.5, {255});
    CLinearBitmap bitmap;
    ASSERT_OK(bitmap.resize(20, 20));
    fill(bitmap, 0);
    const CPointD points[] = {{0, 5}, {19, 5}};
    const CRectI clip = rect(5, 5, 10, 10);
    ASSERT_OK(bitmap.strokePolyline(points, 2, 0, 0, brush, clip, identityColor(), 255, 1.0));
    int inside = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool inClip = x >= 5 && x < 15 && y >= 5 && y < 15;
            if (!inClip) {
                ASSERT_EQ(valueAt(bitmap, x, y), 0) << x << "," << y;
            }
            inside += inClip && valueAt(bitmap, x, y) ? 1 : 0;
        }
    EXPECT_GT(inside, 0);
}

TEST(LinearBitmapStroke, theBufferFollowsTheBitmapsSizeClass)
{
    const CBrush brush = brushOf(4.0, 0, 1, 0.0, {255});
    const CPointD points[] = {{1, 1}, {5, 5}};
    CLinearBitmap bitmap;
    struct Step {
        int size;
        int bufferWidth;
    };
    for (const Step& step : {Step{128, 256}, Step{100, 128}, Step{200, 256}, Step{511, 512}}) {
        ASSERT_OK(bitmap.resize(step.size, step.size));
        fill(bitmap, 0);
        ASSERT_OK(
            bitmap.strokePolyline(points, 2, 0, 0, brush, rect(0, 0, step.size, step.size), identityColor(), 255, 1.0));
        EXPECT_EQ(bitmap.rasterizer()->bufferWidth(), step.bufferWidth) << step.size;
        EXPECT_EQ(bitmap.rasterizer()->bufferBytes(), (step.bufferWidth + 24) * (step.bufferWidth + 16));
    }
    // The far corner of a 511-pixel bitmap still lands where it should.
    const CPointD corner[] = {{505, 505}, {510.5, 510.5}};
    ASSERT_OK(bitmap.strokePolyline(corner, 2, 0, 0, brush, rect(0, 0, 511, 511), identityColor(), 255, 1.0));
    EXPECT_EQ(valueAt(bitmap, 510, 510), 254);
    ASSERT_OK(bitmap.resize(512, 8));
    EXPECT_NE(
        test::takeMessage(bitmap.strokePolyline(points, 2, 0, 0, brush, rect(0, 0, 512, 8), identityColor(), 255, 1.0)),
        "");
}

} // namespace
} // namespace zul
