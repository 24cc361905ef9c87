#include "Graphics/BlendRules.h"
#include "Graphics/CColor.h"
#include "Graphics/CFillRun.h"
#include "Graphics/CLinearBitmap.h"
#include "Graphics/CSegmentClipper.h"

#include <algorithm>

#include <cstdlib>

namespace zul {

namespace {

// The edges keep a hundred-thousandth of a pixel inside the clip, so a
// point on the right or bottom edge floors into the clip's last column.
constexpr double kInset = 0.00001;

void lineSource(const CColor& color, int32_t shade, uint8_t* s)
{
    if (shade >= 0 && shade <= 255) {
        blend::colorAt(color, shade, s);
        return;
    }
    s[0] = s[1] = s[2] = 255;
}

} // namespace

void CLinearBitmap::drawPolyline(const CPointD* points, int32_t count, int32_t ox, int32_t oy, const CRectI& clip,
                                 const CColor& color, int32_t shade, double opacity)
{
    uint8_t s[3];
    lineSource(color, shade, s);
    const auto w = static_cast<uint32_t>(blend::roundedWithin(opacity * blend::kOne23, 0, blend::kOne23));
    const CSegmentClipper clipper(clip.x, clip.y, clip.x + clip.width, clip.y + clip.height, kInset);
    for (int32_t i = 0; i + 1 < count; ++i) {
        double x0 = points[i].x + ox, y0 = points[i].y + oy;
        double x1 = points[i + 1].x + ox, y1 = points[i + 1].y + oy;
        if (clipper.clip(x0, y0, x1, y1))
            drawLine(static_cast<int32_t>(std::floor(x0)), static_cast<int32_t>(std::floor(y0)),
                     static_cast<int32_t>(std::floor(x1)), static_cast<int32_t>(std::floor(y1)), s, w);
    }
}

// Bresenham from (x0, y0) towards (x1, y1). The end pixel is left to the
// segment that starts there, so joints are drawn once; only at the
// bitmap's first or last column (row) is it drawn here, as no segment can
// start beyond it.
void CLinearBitmap::drawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const uint8_t* s, uint32_t weight)
{
    const int32_t dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    const int32_t sx = x1 > x0 ? 1 : -1, sy = y1 > y0 ? 1 : -1;
    const bool xMajor = dx > dy;
    const int32_t major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
    const int32_t endLimit = xMajor ? m_width - 1 : m_height - 1;
    const bool drawEnd = (xMajor ? x1 : y1) == 0 || (xMajor ? x1 : y1) == endLimit;
    auto plot = [&](int32_t x, int32_t y) {
        uint8_t* pixel = pixelAt(x, y);
        for (int c = 0; c < 3; ++c)
            pixel[c] = weight >= blend::kOne23 ? s[c] : blend::weighted23(s[c], pixel[c], weight);
    };
    int32_t x = x0, y = y0;
    int32_t error = 2 * minor - major;
    plot(x, y);
    for (int32_t step = 0; step < major; ++step) {
        if (error >= 0) {
            (xMajor ? y : x) += xMajor ? sy : sx;
            error -= 2 * major;
        }
        error += 2 * minor;
        (xMajor ? x : y) += xMajor ? sx : sy;
        if (step + 1 < major || drawEnd)
            plot(x, y);
    }
}

// The fill is drawn row by row, over runs of neighbouring columns, so that
// each run blends as one vector loop. A column that several points reach
// is blended once per point, as a column drawn point by point would be.
void CLinearBitmap::fillBelowPolyline(const CPointD* points, int32_t count, int32_t ox, int32_t oy, const CRectI& clip,
                                      const CColor& color, int32_t shade, double opacity)
{
    if (clip.width <= 0 || clip.height <= 0 || count <= 0)
        return;
    uint8_t s[3];
    lineSource(color, shade, s);
    const auto w = static_cast<uint32_t>(blend::roundedWithin(opacity * 65536.0, 0, blend::kOne16));
    CFillRun run;
    run.setSource(s, w, clip.width);
    for (int32_t left = clip.x; left < clip.x + clip.width; left += CFillRun::kColumns) {
        const CRectI part{left, clip.y, std::min(CFillRun::kColumns, clip.x + clip.width - left), clip.height};
        fillColumnsBelow(points, count, ox, oy, part, run);
    }
}

// The points' columns within part (at most CFillRun::kColumns wide), each
// from its first point's row down. Rows that every column between the
// first and the last point's reaches blend as one run; the rows above, where
// the line runs, blend each pixel whose column has reached the row.
void CLinearBitmap::fillColumnsBelow(const CPointD* points, int32_t count, int32_t ox, int32_t oy, const CRectI& part,
                                     const CFillRun& run)
{
    const int32_t bottom = part.y + part.height - 1;
    int32_t top[CFillRun::kColumns];
    std::fill(top, top + part.width, INT32_MAX);
    for (int32_t i = 0; i < count; ++i) {
        const int64_t px = blend::flooredWithin(points[i].x + ox, INT32_MIN, INT32_MAX);
        const int64_t py = blend::flooredWithin(points[i].y + oy, INT32_MIN, INT32_MAX);
        if (px < part.x || px > part.x + part.width - 1 || py > bottom || points[i].y != points[i].y)
            continue;
        const auto from = static_cast<int32_t>(py > part.y ? py : part.y);
        int32_t& columnTop = top[px - part.x];
        if (columnTop == INT32_MAX) {
            columnTop = from;
            continue;
        }
        for (int32_t y = from; y <= bottom; ++y)
            run.blend(pixelAt(static_cast<int32_t>(px), y), 1);
    }
    CFillRun::Columns columns;
    if (!columns.take(top, part.width))
        return;
    uint8_t* const rowStart = pixelAt(part.x + columns.first, 0);
    for (int32_t y = columns.highest; y <= bottom; ++y) {
        uint8_t* pixel = rowStart + static_cast<size_t>(y) * m_stride;
        if (y >= columns.allReached)
            run.blend(pixel, columns.count);
        else
            run.blendReached(pixel, columns.byteTop, y, columns.count);
    }
}

} // namespace zul
