// The fill below a polyline, drawn in row runs, gives the pixels of the
// plain loop that fills each point's column from the point down, blend by
// blend, on curves a spectrum draws and on the ones it should never send.
#include "BitmapTestSupport.h"
#include "Graphics/BlendRules.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace zul {
namespace {

// Column by column, point by point: the fill as first written.
void plainFillBelow(CLinearBitmap& bitmap, const std::vector<CPointD>& points, int32_t ox, int32_t oy,
                    const CRectI& clip, const CColor& color, int32_t shade, double opacity)
{
    // White stays in place for a shade outside 0..255, so the shade 300 case fills with 255 in all
    // three channels.
    uint8_t s[3] = {255, 255, 255};
    if (shade >= 0 && shade <= 255)
        blend::colorAt(color, shade, s);
    // The opacity becomes a 16-bit fixed-point weight: 0.45 x 65536 = 29491.2 gives 29491. At
    // kOne16 or more the loop below copies the colour instead of blending it.
    const auto w = static_cast<uint32_t>(blend::roundedWithin(opacity * 65536.0, 0, blend::kOne16));
    const int32_t bottom = clip.y + clip.height - 1;
    for (const CPointD& point : points) {
        // The offset is added in double and the floor is clamped to the int32 range, so 1e300 or
        // an infinity still compares as a plain integer. Flooring also sends -0.5 to column -1,
        // where truncation would put it in column 0.
        const int64_t px = blend::flooredWithin(point.x + ox, INT32_MIN, INT32_MAX);
        const int64_t py = blend::flooredWithin(point.y + oy, INT32_MIN, INT32_MAX);
        // A point below the clip draws nothing, but one above it is kept, since its column still
        // crosses the clip. The last test is true only for a NaN y, whose row would mean nothing.
        if (px < clip.x || px > clip.x + clip.width - 1 || py > bottom || point.y != point.y)
            continue;
        for (int64_t y = py > clip.y ? py : clip.y; y <= bottom; ++y) {
            uint8_t* pixel = bitmap.pixelAt(static_cast<int32_t>(px), static_cast<int32_t>(y));
            // Only three channels are written; the fourth byte must survive, and the test compares
            // it too.
            for (int c = 0; c < 3; ++c)
                pixel[c] = w >= blend::kOne16 ? s[c] : blend::rounded16(s[c], pixel[c], w);
        }
    }
}

// A spectrum's curve: one point a column, x ascending, from x0 on.
std::vector<CPointD> spectrumLike(int count, double x0, double base, double swing)
{
    std::vector<CPointD> points;
    for (int i = 0; i < count; ++i)
        points.push_back({x0 + i, base + swing * std::sin(i * 0.21) + 0.37 * i});
    return points;
}

// The clip is in bitmap pixels, while ox and oy shift the points before they are floored and
// clipped.
struct FillCase {
    std::string name;
    std::vector<CPointD> points;
    int32_t width, height;
    CRectI clip;
    int32_t ox, oy;
    int32_t shade;
    double opacity;
};

std::vector<FillCase> fillCases()
{
    const double huge = 1e300, inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<FillCase> cases;
    cases.push_back(
        {"spectrum in a tile", spectrumLike(140, -5.5, 60, 30), 128, 128, test::rect(0, 0, 128, 128), 0, 0, 255, 0.45});
    cases.push_back({"opaque", spectrumLike(128, 0, 40, 50), 128, 128, test::rect(0, 0, 128, 128), 0, 0, 200, 1.0});
    cases.push_back(
        {"nothing at opacity 0", spectrumLike(128, 0, 40, 50), 128, 128, test::rect(0, 0, 128, 128), 0, 0, 90, 0.0});
    cases.push_back({"white for a shade out of range", spectrumLike(64, 3, 20, 9), 64, 64, test::rect(0, 0, 64, 64), 0,
                     0, 300, 0.3});
    std::vector<CPointD> steep;
    // Odd columns start above the bitmap and fill completely; even ones start at row 170 - i, so
    // columns up to 42 stay empty and column 44 fills rows 126 and 127.
    for (int i = 0; i < 128; ++i)
        steep.push_back({double(i), i % 2 ? -40.0 : 170.0 - i});
    cases.push_back({"steep", steep, 128, 128, test::rect(0, 0, 128, 128), 0, 0, 255, 0.45});
    std::vector<CPointD> crowded;
    // Four points share a column, and each blends again over the last. Column 12 starts at rows
    // 76, 63, 50 and 37, then at 5 from the late point below, so row 5 is blended once and row 76
    // five times.
    for (int i = 0; i < 90; ++i)
        crowded.push_back({10 + i * 0.25, double(30 + (i * 37) % 50)});
    crowded.push_back({12.9, 5});
    crowded.push_back({11, 200});
    cases.push_back(
        {"several points a column, out of order", crowded, 64, 96, test::rect(0, 0, 64, 96), 0, 0, 180, 0.45});
    cases.push_back({"clipped to a dirty part", spectrumLike(128, 0, 50, 40), 128, 128, test::rect(17, 23, 61, 40), 0,
                     0, 255, 0.45});
    // The clip covers columns 17 to 77 and rows 23 to 62. 77.99 and 62.5 floor to the last column
    // and row, while 78, 16.99 and 63 fall just outside.
    cases.push_back(
        {"on the clip's edges",
         {{17, 23}, {17.999, 22.999}, {77.99, 62.5}, {78, 30}, {16.99, 30}, {40, 63}, {41, 62.0001}, {42, 64}},
         128,
         128,
         test::rect(17, 23, 61, 40),
         0,
         0,
         255,
         0.45});
    // Columns 0 to 127 come from points 156 to 283, as 100 + 156 - 256 = 0.
    cases.push_back({"a tile of a window", spectrumLike(400, 100, 300, 60), 128, 128, test::rect(0, 0, 128, 128), -256,
                     -256, 255, 0.45});
    // Only the point at (7, -1e9) draws, filling the whole of column 7.
    cases.push_back({"outside the bitmap",
                     {{-3, 10}, {-0.5, 10}, {128, 10}, {500, 0}, {5, 128}, {6, 1e9}, {7, -1e9}},
                     128,
                     128,
                     test::rect(0, 0, 128, 128),
                     0,
                     0,
                     255,
                     0.45});
    // Columns 4, 6 and 8 fill from the top and column 11 from row 20; the other points draw
    // nothing.
    cases.push_back({"extreme coordinates",
                     {{huge, 5},
                      {-huge, 5},
                      {3, huge},
                      {4, -huge},
                      {5, inf},
                      {6, -inf},
                      {inf, 3},
                      {-inf, 3},
                      {7, 2147483647.0},
                      {8, -2147483648.0},
                      {9, 4e9},
                      {2147483647.0, 1},
                      {10, nan},
                      {11, 20}},
                     32,
                     32,
                     test::rect(0, 0, 32, 32),
                     0,
                     0,
                     255,
                     0.45});
    cases.push_back(
        {"wider than a run", spectrumLike(300, 0, 30, 25), 300, 80, test::rect(2, 1, 297, 78), 0, 0, 255, 0.45});
    cases.push_back({"an empty clip", spectrumLike(32, 0, 5, 3), 32, 32, test::rect(4, 4, 0, 10), 0, 0, 255, 0.45});
    return cases;
}

TEST(FillBelowPolyline, RunsGiveThePixelsOfThePlainColumnLoop)
{
    const CColor color = test::identityColor();
    uint32_t seed = 7;
    for (const FillCase& c : fillCases()) {
        CLinearBitmap drawn, expected;
        ASSERT_EQ(drawn.resize(c.width, c.height), nullptr);
        ASSERT_EQ(expected.resize(c.width, c.height), nullptr);
        // Both bitmaps are scrambled with the same seed, so any difference afterwards comes from
        // the fills.
        test::scramble(drawn, ++seed);
        test::scramble(expected, seed);
        drawn.fillBelowPolyline(c.points.data(), int32_t(c.points.size()), c.ox, c.oy, c.clip, color, c.shade,
                                c.opacity);
        plainFillBelow(expected, c.points, c.ox, c.oy, c.clip, color, c.shade, c.opacity);
        int differing = 0, firstX = -1, firstY = -1;
        // differing++ runs only on a mismatch and yields 0 just once, so every differing pixel is
        // counted but only the first is remembered.
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                if (std::memcmp(drawn.pixelAt(x, y), expected.pixelAt(x, y), 4) != 0 && differing++ == 0) {
                    firstX = x;
                    firstY = y;
                }
        EXPECT_EQ(differing, 0) << c.name << ": first at " << firstX << ", " << firstY;
    }
}

} // namespace
} // namespace zul
