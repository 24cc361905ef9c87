/*
 * Draws into small bitmaps filled with one known value and compares single pixels with results
 * worked out by hand. sized prepares a bitmap and returns it, so that the drawing call can follow
 * in the same expression, and layerOf wraps hand-written run-length code as a layer without going
 * through the encoder. The drawing calls take a clip rectangle given as left, top, width and
 * height. Most rules under test concern rounding, clipping and which of the four bytes of a pixel
 * may change. The last two tests cover blending, copying and resizing of whole bitmaps.
 */
#include "BitmapTestSupport.h"
#include "Graphics/CBrush.h"
#include "Graphics/CImageLayer.h"
#include "GraphicsTestSupport.h"

#include <vector>

namespace zul {
namespace {

using test::fill;
using test::identityColor;
using test::rect;
using test::valueAt;

// Resizes and refills, so a bitmap can be used again within a test without traces of the earlier
// drawing. It returns its argument, not a copy.
CLinearBitmap& sized(CLinearBitmap& bitmap, int width, int height, uint8_t value)
{
    EXPECT_OK(bitmap.resize(width, height));
    fill(bitmap, value);
    return bitmap;
}

// A layer holding the given code as its current data.
CImageLayer layerOf(const test::Bytes& code, int bytesPerPixel, int width, int height)
{
    // Sets just what drawing needs: the code, the pixel form and the coded size. The other
    // geometry fields keep their defaults, and the code isn't validated here, so it must fit the
    // given size.
    CImageLayer layer;
    layer.data.assign(code.data(), static_cast<int>(code.size()));
    layer.bytesPerPixel = bytesPerPixel;
    layer.geometry.codedWidth = width;
    layer.geometry.codedHeight = height;
    return layer;
}

// Half opacity puts 200 over 100 at 150. An opacity of 0.001 is less than one step of an eight-bit
// weight, so nothing changes. The fourth byte keeps its 77: filling changes the colour bytes
// alone.
TEST(LinearBitmap, fillRectWeighsByEightBitsOfOpacity)
{
    const CColor color = identityColor();
    for (auto c : {std::pair<double, int>{0.5, 150}, {1.0, 200}, {0.001, 100}}) {
        CLinearBitmap bitmap;
        sized(bitmap, 2, 1, 100).fillRect(rect(0, 0, 2, 1), color, 200, c.first);
        EXPECT_EQ(valueAt(bitmap, 1, 0), c.second) << c.first;
        EXPECT_EQ(bitmap.pixelAt(1, 0)[3], 77);
    }
}

// The weight is the opacity times 32768 without its fraction: 0.996 gives 32636 and 0.9961 gives
// 32640. Below the limit the opaque pixel is blended, (200 x 32636 + 100 x 132) >> 15 = 199; from
// the limit on it is copied and gives 200. The translucent pixel loses one to rounding in each
// case, even at coverage 255. An opacity above 1 acts like full opacity.
TEST(LinearBitmap, layerOpacityTakesTheFullRulesFromAWeightOf32640)
{
    // An opaque pixel of shade 200, then a translucent one of shade 200 and
    // coverage 255 (two bytes per pixel), over 100.
    const test::Bytes code = {1, 0, 6, 0, 0, 0, 0x0A, 200, 0x09, 200, 255};
    const CImageLayer layer = layerOf(code, 2, 2, 1);
    struct Case {
        double opacity;
        int opaque;
        int translucent;
    };
    // 0.996: v = 32636, (200 v + 100 (32768 - v)) >> 15 and the 23-bit rule.
    for (const Case& c : {Case{0.996, 199, 199}, Case{0.9961, 200, 199}, Case{1.5, 200, 199}, Case{0.5, 150, 149}}) {
        CLinearBitmap bitmap;
        sized(bitmap, 2, 1, 100).drawImageLayer(layer, 0, 0, rect(0, 0, 2, 1), identityColor(), c.opacity);
        EXPECT_EQ(valueAt(bitmap, 0, 0), c.opaque) << c.opacity;
        EXPECT_EQ(valueAt(bitmap, 1, 0), c.translucent) << c.opacity;
        EXPECT_EQ(bitmap.pixelAt(0, 0)[3], 77);
    }
}

TEST(LinearBitmap, drawsTheThreeByTwoExampleOntoBlack)
{
    // Two rows: the first starts at byte 10 and the second has offset 0, which means no pixels.
    // Row 0 is one transparent pixel, one of shade 10 with coverage 128 and one opaque of shade
    // 20. Over black the middle one gives 10 x 128 / 255, about 5.
    const test::Bytes code = {0x02, 0x00, 0x0A, 0, 0, 0, 0, 0, 0, 0, 0x08, 0x09, 0x0A, 0x80, 0x0A, 0x14};
    CLinearBitmap bitmap;
    sized(bitmap, 3, 2, 0).drawImageLayer(layerOf(code, 2, 3, 2), 0, 0, rect(0, 0, 3, 2), identityColor(), 1.0);
    const int expected[2][3] = {{0, 5, 20}, {0, 0, 0}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(valueAt(bitmap, x, y), expected[y][x]) << x << "," << y;
}

TEST(LinearBitmap, layersTakeTheirColourByPixelForm)
{
    CColor color = identityColor();
    // Changing just the last red entry shows which shade a form without stored shades looks up:
    // 255.
    color.red[255] = 9;
    // One opaque pixel each: coverage only, a shade, and an own colour.
    const CImageLayer coverageOnly = layerOf({1, 0, 6, 0, 0, 0, 0x0A}, 1, 1, 1);
    const CImageLayer shaded = layerOf({1, 0, 6, 0, 0, 0, 0x0A, 40}, 2, 1, 1);
    // Four bytes per pixel store blue, green and red themselves, so the colour's ramps play no
    // part and the three bytes arrive as 1, 2, 3.
    const CImageLayer own = layerOf({1, 0, 6, 0, 0, 0, 0x0A, 1, 2, 3}, 4, 1, 1);
    CLinearBitmap bitmap;
    sized(bitmap, 1, 1, 0);
    bitmap.drawImageLayer(coverageOnly, 0, 0, rect(0, 0, 1, 1), color, 1.0);
    EXPECT_EQ(bitmap.pixelAt(0, 0)[2], 9);
    bitmap.drawImageLayer(shaded, 0, 0, rect(0, 0, 1, 1), color, 1.0);
    EXPECT_EQ(valueAt(bitmap, 0, 0), 40);
    bitmap.drawImageLayer(own, 0, 0, rect(0, 0, 1, 1), color, 1.0);
    EXPECT_EQ(bitmap.pixelAt(0, 0)[0] * 100 + bitmap.pixelAt(0, 0)[1] * 10 + bitmap.pixelAt(0, 0)[2], 123);
}

// The clip starts at column 3, in the middle of the translucent run of columns 2 to 4. The drawing
// must step over the two opaque shades and one pair of shade and coverage before its first visible
// pixel; one byte off and the columns after it would differ from the unclipped drawing.
TEST(LinearBitmap, aLayerLeftOfTheClipDrawsOnlyItsColumnsInside)
{
    // Ten columns: opaque 2 (shades 10, 20), translucent 3, transparent 1,
    // opaque 4 (shades 70 .. 100); two bytes per pixel.
    const test::Bytes code = {1,   0,  6,   0,  0,   0,    0x12, 10, 20, 0x19, 30,
                              128, 40, 128, 50, 128, 0x08, 0x22, 70, 80, 90,   100};
    const CImageLayer layer = layerOf(code, 2, 10, 1);
    CLinearBitmap whole, clipped;
    sized(whole, 12, 1, 3).drawImageLayer(layer, 0, 0, rect(0, 0, 12, 1), identityColor(), 1.0);
    sized(clipped, 12, 1, 3).drawImageLayer(layer, 0, 0, rect(3, 0, 9, 1), identityColor(), 1.0);
    for (int x = 0; x < 12; ++x)
        EXPECT_EQ(valueAt(clipped, x, 0), x < 3 ? 3 : valueAt(whole, x, 0)) << x;
    CLinearBitmap outside;
    // Placed at -10, the ten columns end just before column 0, so no pixel may change.
    sized(outside, 12, 1, 3).drawImageLayer(layer, -10, 0, rect(0, 0, 12, 1), identityColor(), 1.0);
    for (int x = 0; x < 12; ++x)
        EXPECT_EQ(valueAt(outside, x, 0), 3);
}

// Columns (or rows) of row 0 of a 10 x 10 black bitmap that a polyline set.
std::vector<int> setColumns(const std::vector<CPointD>& points, int shade = 200, double opacity = 1.0)
{
    // A column counts as set when its value isn't 0, so the shade passed must be visible on black.
    CLinearBitmap bitmap;
    sized(bitmap, 10, 10, 0)
        .drawPolyline(points.data(), static_cast<int32_t>(points.size()), 0, 0, rect(0, 0, 10, 10), identityColor(),
                      shade, opacity);
    std::vector<int> columns;
    for (int x = 0; x < 10; ++x)
        if (valueAt(bitmap, x, 0))
            columns.push_back(x);
    return columns;
}

// A segment leaves out its end point so that the next one can draw it: 0 to 5 sets columns 0 to 4.
// Ends on the border columns 9 and 0 are set all the same. A single point makes no segment and
// draws nothing.
TEST(LinearBitmap, polylinesDrawEachJointOnce)
{
    EXPECT_EQ(setColumns({{0, 0}, {5, 0}}), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(setColumns({{5, 0}, {9, 0}}), (std::vector<int>{5, 6, 7, 8, 9})) << "9 is the last column";
    EXPECT_EQ(setColumns({{3, 0}, {0, 0}}), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(setColumns({{3, 0}}).empty());
    // The corner is blended once: half of 255, not three quarters.
    CLinearBitmap bitmap;
    // Right along row 1, then down column 4. The joint (4, 1) belongs to the second segment, and
    // the final point (4, 4) stays black.
    const CPointD corner[] = {{1, 1}, {4, 1}, {4, 4}};
    sized(bitmap, 10, 10, 0).drawPolyline(corner, 3, 0, 0, rect(0, 0, 10, 10), identityColor(), 255, 0.5);
    EXPECT_EQ(valueAt(bitmap, 4, 1), 127);
    EXPECT_EQ(valueAt(bitmap, 4, 2), 127);
    EXPECT_EQ(valueAt(bitmap, 4, 4), 0);
    EXPECT_EQ(bitmap.pixelAt(4, 1)[3], 77);
}

// A shade outside 0 to 255, here 300, draws white instead of looking up a ramp. The clip covers
// columns 3 to 9.
TEST(LinearBitmap, polylinesOfAnUnknownShadeAreWhiteAndClipped)
{
    CLinearBitmap bitmap;
    const CPointD across[] = {{0, 5}, {9, 5}};
    sized(bitmap, 10, 10, 0).drawPolyline(across, 2, 0, 0, rect(3, 0, 7, 10), identityColor(), 300, 1.0);
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(valueAt(bitmap, x, 5), x < 3 ? 0 : 255) << x;
    // This line stays within columns 0 to 2, left of the clip on its whole length.
    const CPointD outside[] = {{0, 1}, {2, 9}};
    sized(bitmap, 10, 10, 0).drawPolyline(outside, 2, 0, 0, rect(3, 0, 7, 10), identityColor(), 300, 1.0);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(valueAt(bitmap, x, y), 0);
}

// Moving an endpoint from (-1e300, -1e300) onto the box overflows to
// infinity and no number; such a segment is dropped, by lines and strokes.
TEST(LinearBitmap, segmentsWhoseClippingOverflowsAreDropped)
{
    CBrush brush;
    // A brush whose stamp is a single pixel of full coverage, so any segment that got through
    // would leave a visible mark.
    brush.width = 1.0;
    brush.stampSize = 1;
    brush.stampStorage.allocate(1)[0] = 255;
    const CPointD far[] = {{-1e300, -1e300}, {0.5, 5}};
    const CPointD farBoth[] = {{-1e300, -1e300}, {1e300, 1e300}};
    for (const CPointD* points : {far, farBoth}) {
        CLinearBitmap bitmap;
        sized(bitmap, 10, 10, 0).drawPolyline(points, 2, 0, 0, rect(0, 0, 10, 10), identityColor(), 255, 1.0);
        ASSERT_OK(bitmap.strokePolyline(points, 2, 0, 0, brush, rect(0, 0, 10, 10), identityColor(), 255, 1.0));
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                ASSERT_EQ(valueAt(bitmap, x, y), 0) << x << "," << y;
    }
}

// Each point fills its own column from its row down; nothing is filled between points. The clip
// holds rows 2 to 6. The point (4, 0) starts above it and fills from row 2, (5, 8) lies below and
// (20, 3) beside it, so both fill nothing. The fractions of (6.5, 4.9) are dropped, giving column
// 6 from row 4.
TEST(LinearBitmap, fillBelowPolylineFillsColumnsDownToTheClipBottom)
{
    CLinearBitmap bitmap;
    const CPointD points[] = {{4, 0}, {5, 8}, {20, 3}, {6.5, 4.9}};
    sized(bitmap, 10, 10, 0).fillBelowPolyline(points, 4, 0, 0, rect(0, 2, 10, 5), identityColor(), 90, 1.0);
    for (int y = 0; y < 10; ++y) {
        EXPECT_EQ(valueAt(bitmap, 4, y), y >= 2 && y <= 6 ? 90 : 0) << y;
        EXPECT_EQ(valueAt(bitmap, 5, y), 0) << y;
        EXPECT_EQ(valueAt(bitmap, 6, y), y >= 4 && y <= 6 ? 90 : 0) << y;
    }
    sized(bitmap, 10, 10, 100).fillBelowPolyline(points, 1, 0, 0, rect(0, 2, 10, 5), identityColor(), 200, 0.5);
    EXPECT_EQ(valueAt(bitmap, 4, 2), 150);
}

// Unlike the drawing calls, blending changes the fourth byte too, and it rounds instead of cutting
// off: half of 255 is 127.5 and gives 128, half of 1 gives 1.
TEST(LinearBitmap, blendRectRoundsAllFourBytes)
{
    CLinearBitmap target, source;
    sized(target, 2, 1, 0);
    sized(source, 2, 1, 0);
    fill(target, 0, 0);
    fill(source, 255, 255);
    source.pixelAt(1, 0)[0] = source.pixelAt(1, 0)[1] = source.pixelAt(1, 0)[2] = source.pixelAt(1, 0)[3] = 1;
    target.blendRect(source, 0.5, rect(0, 0, 2, 1));
    EXPECT_EQ(valueAt(target, 0, 0), 128);
    EXPECT_EQ(target.pixelAt(0, 0)[3], 128);
    EXPECT_EQ(valueAt(target, 1, 0), 1);
    CLinearBitmap other;
    sized(other, 3, 1, 0);
    target.blendRect(other, 1.0, rect(0, 0, 2, 1));
    EXPECT_EQ(valueAt(target, 0, 0), 128) << "sizes differ: nothing happens";
}

// Resizing to the present size keeps both the memory and the pixels, so pointers from pixels()
// stay valid then. A side of 0 empties the bitmap: the height of 5 isn't kept either.
TEST(LinearBitmap, resizeEmptiesOrKeepsAndTheCopiesFollowTheSource)
{
    CLinearBitmap bitmap;
    sized(bitmap, 4, 3, 42);
    const uint8_t* before = bitmap.pixels();
    EXPECT_OK(bitmap.resize(4, 3));
    EXPECT_EQ(bitmap.pixels(), before);
    EXPECT_EQ(valueAt(bitmap, 3, 2), 42);
    EXPECT_EQ(bitmap.stride(), 16);

    CLinearBitmap copy;
    copy.copyFrom(bitmap);
    EXPECT_EQ(copy.width(), 4);
    EXPECT_EQ(valueAt(copy, 2, 1), 42);
    fill(bitmap, 7);
    // The rectangle covers columns 1 and 2 of row 1. Column 1 takes the new 7 and column 3 keeps
    // the old 42, which the sum shows as 742.
    copy.copyRect(bitmap, rect(1, 1, 2, 1));
    EXPECT_EQ(valueAt(copy, 1, 1) * 100 + valueAt(copy, 3, 1), 742);

    // The first mask, 64, goes to the fourth byte and the other three to the colours.
    copy.xorRect(rect(0, 0, 1, 1), 64, 255, 255, 255);
    EXPECT_EQ(valueAt(copy, 0, 0), 42 ^ 255);
    EXPECT_EQ(copy.pixelAt(0, 0)[3], 77 ^ 64);

    EXPECT_OK(bitmap.resize(0, 5));
    EXPECT_EQ(bitmap.pixels(), nullptr);
    EXPECT_EQ(bitmap.width() + bitmap.height() + bitmap.stride(), 0);
}

} // namespace
} // namespace zul
