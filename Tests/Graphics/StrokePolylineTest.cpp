// A brush stroke drawn through the rasteriser's spans gives the pixels of
// the plain form: every stamp merged into a full coverage map by maximum,
// then every covered pixel of the clip blended, on curves a spectrum draws
// and on the ones it should never send, clipped to whole tiles and to
// parts of them, for brushes of several sizes and opacities.
#include "BitmapTestSupport.h"
#include "Graphics/BlendRules.h"
#include "Graphics/CBrush.h"
#include "Graphics/CSegmentClipper.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace zul {
namespace {

// Room around the bitmap for stamps that overlap its edge. It equals the stampCenter of the
// largest pen used here, 16 / 2.
constexpr int kMargin = 8;
// 2 to the power of 22: positions are fixed-point numbers with 22 fraction bits, which stamp()
// takes apart with matching shifts.
constexpr double kOne = 4194304.0;
constexpr double kInset = 0.00001;

// The stroke as first written: the same clip box and stamp steps, into a
// coverage map of the bitmap plus the margin on every side.
class PlainStroke {
public:
    PlainStroke(int width, int height)
        : m_width(width + 2 * kMargin), m_coverage((width + 2 * kMargin) * (height + 2 * kMargin), 0)
    {
        // Finds the smallest power of two above the width: 128 gives 256 and 300 gives 512. With
        // the margins added, this bounds a stamp's position, and it can lie beyond the map, so
        // stamp() needs its own bounds check.
        int bits = 1;
        while (bits < 31 && (width >> bits) != 0)
            ++bits;
        m_lastColumn = (1 << bits) + 2 * kMargin;
        bits = 1;
        while (bits < 31 && (height >> bits) != 0)
            ++bits;
        m_lastRow = (1 << bits) + 2 * kMargin;
        m_height = height + 2 * kMargin;
    }

    // Good for one stroke per object: the call lowers m_lastColumn and m_lastRow by the stamp
    // size, and the coverage map isn't cleared. The test builds a new PlainStroke for each stroke.
    void draw(CLinearBitmap& bitmap, const std::vector<CPointD>& points, int32_t ox, int32_t oy, const CBrush& brush,
              const CRectI& clip, const CColor& color, int32_t shade, double opacity)
    {
        m_brush = &brush;
        m_lastColumn -= brush.stampSize;
        m_lastRow -= brush.stampSize;
        // Turns a point into the top left corner of its stamp, in map coordinates. With ox = -256
        // and a stampCenter of 2, x = 300 becomes 300 - 256 + 8 - 2 = 50.
        const double shiftX = ox + kMargin - brush.stampCenter;
        const double shiftY = oy + kMargin - brush.stampCenter;
        // The box limits the stamp's corner, not its centre. Taking off the stamp size on the far
        // sides keeps whole stamps within the clip widened by the margin.
        const CSegmentClipper clipper(clip.x, clip.y, clip.x + clip.width - brush.stampSize + 2 * kMargin,
                                      clip.y + clip.height - brush.stampSize + 2 * kMargin, kInset);
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            double x0 = points[i].x + shiftX, y0 = points[i].y + shiftY;
            double x1 = points[i + 1].x + shiftX, y1 = points[i + 1].y + shiftY;
            // Shortens the segment in place, so the length and steps below belong to the clipped
            // part. A rejected segment leaves no stamp, not even at its end.
            if (!clipper.clip(x0, y0, x1, y1))
                continue;
            const double dx = x1 - x0, dy = y1 - y0;
            const double length = std::sqrt(dx * dx + dy * dy);
            // Stamps lie a quarter of the brush width apart: at width 2.8 the spacing is 0.7, and
            // a length of 10 gives 14 stamps. The cap below allows about four stamps per subpixel
            // step, and a width of 0 gives none besides the end stamp.
            const double spacing = brush.width * 0.25;
            double stamps = spacing > 0.0 ? std::floor(length / spacing) : 0.0;
            stamps = std::min(stamps, std::ceil(std::ldexp(length, brush.subpixelBits + 2)));
            // Written as a negation so that NaN, which fails every comparison, also becomes 0
            // before the cast to int.
            if (!(stamps >= 0.0))
                stamps = 0.0;
            const int n = static_cast<int>(std::min(stamps, 65536.0));
            // Dividing by n + 1 leaves the last interval for the end stamp: 14 stamps over a
            // length of 10 sit 10 / 15 apart, starting at the segment's start.
            const auto stepX = static_cast<int64_t>(std::round(dx / (n + 1.0) * kOne));
            const auto stepY = static_cast<int64_t>(std::round(dy / (n + 1.0) * kOne));
            auto x = static_cast<int64_t>(std::floor(x0 * kOne)), y = static_cast<int64_t>(std::floor(y0 * kOne));
            for (int k = 0; k < n; ++k, x += stepX, y += stepY)
                stamp(x, y);
            // Placed from x1 and y1 themselves, so rounding errors summed over the steps don't
            // move the end. It is drawn even when n is 0.
            stamp(static_cast<int64_t>(std::floor(x1 * kOne)), static_cast<int64_t>(std::floor(y1 * kOne)));
        }
        // Opacity as a 15-bit fraction: 0.5 with a colour opacity of 1 gives 16384.
        const auto v = static_cast<uint32_t>(blend::roundedWithin(opacity * 32768.0 * color.opacity, 0, blend::kOne15));
        uint8_t s[3];
        blend::colorAt(color, shade, s);
        for (int py = clip.y; py < clip.y + clip.height; ++py)
            for (int px = clip.x; px < clip.x + clip.width; ++px) {
                // Map cells are offset by the margin. For a width of 128 the map is 144 wide, so
                // pixel (0, 0) reads cell 8 * 144 + 8 = 1160.
                const uint32_t c = m_coverage[(py + kMargin) * m_width + px + kMargin];
                if (c == 0)
                    continue;
                uint8_t* pixel = bitmap.pixelAt(px, py);
                // Blends three channels and leaves the fourth alone. At full opacity the coverage
                // is the weight by itself; otherwise it is multiplied by v. Since this runs once
                // per pixel, after all stamps are merged, overlaps don't build up under a
                // translucent stroke.
                for (int k = 0; k < 3; ++k)
                    pixel[k] = v >= blend::kOne15 ? blend::weighted8(s[k], pixel[k], c)
                                                  : blend::weighted23(s[k], pixel[k], c * v);
            }
    }

private:
    // Splits a position into a whole pixel and a phase, the top subpixelBits bits of the fraction.
    // With 2 bits, 5.75 gives pixel 5 and phase 3. Clamping changes the pixel but not the phase.
    void stamp(int64_t x, int64_t y)
    {
        const int bits = m_brush->subpixelBits, size = m_brush->stampSize;
        const int64_t px = std::clamp<int64_t>(x >> 22, 0, m_lastColumn);
        const int64_t py = std::clamp<int64_t>(y >> 22, 0, m_lastRow);
        const int64_t fx = (x >> (22 - bits)) & ((1 << bits) - 1);
        const int64_t fy = (y >> (22 - bits)) & ((1 << bits) - 1);
        // Phases are stored row by row, each as size * size bytes: with 2 bits and size 3, fx = 3
        // and fy = 1 select stamp 7, at byte 63. penOf() writes them in the same order.
        const uint8_t* bytes = m_brush->stampData() + (fx + (fy << bits)) * size * size;
        for (int j = 0; j < size; ++j)
            for (int i = 0; i < size; ++i) {
                // The map covers the bitmap and its margin; the stroke buffer's
                // rows and columns beyond are never composited.
                if (py + j >= m_height || px + i >= m_width)
                    continue;
                uint8_t& cell = m_coverage[(py + j) * m_width + px + i];
                // Keeping the maximum makes the result independent of the order of the stamps.
                cell = std::max(cell, bytes[j * size + i]);
            }
    }

    // Borrowed from draw() for the length of the stroke, not owned; stamp() relies on it being
    // set.
    const CBrush* m_brush = nullptr;
    int m_width;
    int m_height = 0;
    // Excludes the stamp size until draw() subtracts it.
    int64_t m_lastColumn;
    int64_t m_lastRow;
    std::vector<uint8_t> m_coverage;
};

// Stamps of a round pen with a soft edge, shifted by each phase, so that
// neighbouring stamps differ and overlaps show which one was kept.
CBrush penOf(double width, int bits, int size)
{
    CBrush brush;
    brush.width = width;
    brush.subpixelBits = bits;
    brush.stampSize = size;
    brush.stampCenter = size / 2.0;
    const int phases = 1 << bits;
    // One stamp for each pair of phases: 4 bits and size 4 need 16 * 16 * 4 * 4 = 4096 bytes. The
    // loops fill them in sequence through the moving pointer.
    uint8_t* bytes = brush.stampStorage.allocate(phases * phases * size * size);
    for (int fy = 0; fy < phases; ++fy)
        for (int fx = 0; fx < phases; ++fx)
            for (int j = 0; j < size; ++j)
                for (int i = 0; i < size; ++i) {
                    // Distance from the pixel's centre to the pen's centre, which moves right and
                    // down by the phase's fraction of a pixel.
                    const double ex = i + 0.5 - size / 2.0 - double(fx) / phases;
                    const double ey = j + 0.5 - size / 2.0 - double(fy) / phases;
                    // Coverage falls from 255 to 0 over one pixel around the pen's radius: at
                    // width 2.8 it is full up to a distance of 0.9 and gone at 1.9. A width of 0
                    // still leaves a faint dot in phases that centre on a pixel.
                    const double d = std::sqrt(ex * ex + ey * ey);
                    *bytes++ = uint8_t(std::clamp(255.0 * (width / 2.0 + 0.5 - d), 0.0, 255.0));
                }
    return brush;
}

// A jagged spectrum: one point a column, x ascending, from x0 on.
std::vector<CPointD> spectrumLike(int count, double x0, double base, double swing)
{
    std::vector<CPointD> points;
    uint32_t seed = 99;
    for (int i = 0; i < count; ++i) {
        // The unsigned product wraps by definition, and the seed is fixed, so each call yields the
        // same noise, from -0.5 up to just under 0.5.
        seed = seed * 1664525u + 1013904223u;
        const double noise = double(seed >> 8) / double(1u << 24) - 0.5;
        points.push_back({x0 + i, base + swing * std::sin(i * 0.21) + 0.37 * i + 0.4 * swing * noise});
    }
    return points;
}

// The points are in their own coordinates and ox, oy moves them into the bitmap; the clip is
// already in bitmap coordinates.
struct StrokeCase {
    std::string name;
    std::vector<CPointD> points;
    int32_t width, height;
    CRectI clip;
    int32_t ox, oy;
    double opacity;
};

std::vector<StrokeCase> strokeCases()
{
    const double huge = 1e300, inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<StrokeCase> cases;
    cases.push_back(
        {"spectrum in a tile", spectrumLike(140, -5.5, 60, 30), 128, 128, test::rect(0, 0, 128, 128), 0, 0, 1.0});
    cases.push_back({"translucent", spectrumLike(140, -5.5, 60, 30), 128, 128, test::rect(0, 0, 128, 128), 0, 0, 0.6});
    cases.push_back(
        {"clipped to a dirty part", spectrumLike(128, 0, 50, 40), 128, 128, test::rect(17, 23, 61, 40), 0, 0, 1.0});
    cases.push_back(
        {"rows of a dirty part", spectrumLike(150, -10, 60, 45), 128, 128, test::rect(0, 62, 128, 43), 0, 0, 1.0});
    cases.push_back(
        {"a tile of a window", spectrumLike(400, 100, 300, 60), 128, 128, test::rect(0, 0, 128, 128), -256, -256, 1.0});
    cases.push_back({"a part of a window's tile", spectrumLike(400, 100, 300, 60), 128, 128, test::rect(3, 40, 100, 50),
                     -256, -256, 1.0});
    // Odd points lie above the bitmap and even ones start below it, so the early segments cross
    // its full height within one column.
    std::vector<CPointD> steep;
    for (int i = 0; i < 128; ++i)
        steep.push_back({double(i), i % 2 ? -40.0 : 170.0 - i});
    cases.push_back({"steep", steep, 128, 128, test::rect(0, 0, 128, 128), 0, 0, 1.0});
    cases.push_back({"steep in a part", steep, 128, 128, test::rect(20, 30, 40, 20), 0, 0, 0.8});
    // Stays between 5 and 55 in both directions, so nothing is clipped, and half opacity would
    // show any pixel blended twice.
    std::vector<CPointD> crossing;
    for (int i = 0; i < 60; ++i)
        crossing.push_back({30 + 25 * std::cos(i * 0.7), 30 + 25 * std::sin(i * 1.3)});
    cases.push_back({"crossing itself", crossing, 64, 64, test::rect(0, 0, 64, 64), 0, 0, 0.5});
    // The clip spans x from 17 to 78 and y from 23 to 63; the points fall on these limits or just
    // to either side.
    cases.push_back({"on the clip's edges",
                     {{17, 23}, {17.999, 22.999}, {77.99, 62.5}, {78, 30}, {16.99, 30}, {40, 63}, {41, 62.0001}},
                     128,
                     128,
                     test::rect(17, 23, 61, 40),
                     0,
                     0,
                     1.0});
    // Values too large for the fixed-point format, infinities and NaN, mixed with ordinary points:
    // both forms must cope and still agree.
    cases.push_back({"extreme coordinates",
                     {{huge, 5},
                      {3, 5},
                      {-huge, 5},
                      {3, huge},
                      {4, -huge},
                      {5, inf},
                      {6, 7},
                      {inf, 3},
                      {8, nan},
                      {9, 20},
                      {10, 21}},
                     32,
                     32,
                     test::rect(0, 0, 32, 32),
                     0,
                     0,
                     1.0});
    cases.push_back({"a larger bitmap", spectrumLike(300, 0, 30, 25), 300, 80, test::rect(2, 1, 297, 78), 0, 0, 1.0});
    // With a width of 0 no pixel may change.
    cases.push_back({"an empty clip", spectrumLike(32, 0, 5, 3), 32, 32, test::rect(4, 4, 0, 10), 0, 0, 1.0});
    return cases;
}

TEST(StrokePolyline, SpansGiveThePixelsOfThePlainCoverageMap)
{
    // Each channel its own value, so that a blend that mixed up channels
    // (or touched alpha) shows.
    CColor color = test::identityColor();
    // At shade 201, the one the strokes use, green becomes 54 and blue 67.
    for (int shade = 0; shade < CColor::kShades; ++shade) {
        color.green[shade] = static_cast<uint8_t>(255 - shade);
        color.blue[shade] = static_cast<uint8_t>(shade / 3);
    }
    struct Pen {
        double width;
        int bits, size;
    };
    uint32_t seed = 11;
    for (const Pen& pen : {Pen{1.48, 4, 4}, Pen{1.0, 2, 3}, Pen{2.22, 4, 5}, Pen{2.8, 3, 6}, Pen{3.5, 2, 7},
                           Pen{0.0, 1, 2}, Pen{12.0, 3, 16}}) {
        const CBrush brush = penOf(pen.width, pen.bits, pen.size);
        // One bitmap strokes every case in turn, as a tile does, so that
        // what a stroke leaves behind in the rasteriser would show in the
        // next.
        CLinearBitmap drawn;
        for (const StrokeCase& c : strokeCases()) {
            CLinearBitmap expected;
            ASSERT_EQ(drawn.resize(c.width, c.height), nullptr);
            ASSERT_EQ(expected.resize(c.width, c.height), nullptr);
            // Both bitmaps get the same background: the seed is advanced here and reused unchanged
            // on the next line.
            test::scramble(drawn, ++seed);
            test::scramble(expected, seed);
            // The second round strokes over the result of the first, so blending onto already
            // stroked pixels is compared too.
            for (int round = 0; round < 2; ++round) {
                ASSERT_EQ(drawn.strokePolyline(c.points.data(), int32_t(c.points.size()), c.ox, c.oy, brush, c.clip,
                                               color, 201, c.opacity),
                          nullptr);
                PlainStroke(c.width, c.height)
                    .draw(expected, c.points, c.ox, c.oy, brush, c.clip, color, 201, c.opacity);
            }
            // Compares the whole bitmap, so a write outside the clip fails as well, and all four
            // bytes, alpha included. The increment is reached only for a pixel that differs, and
            // it yields 0 just once, which records the first such position.
            int differing = 0, firstX = -1, firstY = -1;
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x)
                    if (std::memcmp(drawn.pixelAt(x, y), expected.pixelAt(x, y), 4) != 0 && differing++ == 0) {
                        firstX = x;
                        firstY = y;
                    }
            EXPECT_EQ(differing, 0) << c.name << ", pen " << pen.width << ": first at " << firstX << ", " << firstY;
        }
    }
}

} // namespace
} // namespace zul
