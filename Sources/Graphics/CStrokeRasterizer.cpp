#include "Graphics/CStrokeRasterizer.h"

#include "Graphics/BlendRules.h"
#include "Graphics/CBrush.h"
#include "Graphics/CColor.h"
#include "Graphics/CLinearBitmap.h"
#include "Graphics/CSegmentClipper.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zul {

namespace {

constexpr double kInset = 0.00001;
constexpr double kOne = static_cast<double>(int64_t{1} << CStrokeRasterizer::kFractionBits);

// Number of binary digits of value; 1 for 0.
int32_t bitLength(int32_t value)
{
    int32_t bits = 1;
    while (bits < 31 && (value >> bits) != 0)
        ++bits;
    return bits;
}

} // namespace

bool CStrokeRasterizer::prepare(int32_t bitmapWidth, int32_t bitmapHeight)
{
    const int32_t log2Width = bitLength(bitmapWidth);
    const int32_t log2Height = bitLength(bitmapHeight);
    if (log2Width == m_log2Width && log2Height == m_log2Height && !m_buffer.isEmpty())
        return true;
    m_log2Width = log2Width;
    m_log2Height = log2Height;
    m_bufferWidth = 1 << log2Width;
    m_bufferHeight = 1 << log2Height;
    m_pitch = m_bufferWidth + 24;
    if (m_buffer.allocate(m_pitch * (m_bufferHeight + 16)))
        return true;
    m_log2Width = m_log2Height = 0;
    return false;
}

int32_t CStrokeRasterizer::spanStart(int32_t row) const
{
    int32_t value;
    std::memcpy(&value, m_buffer.data() + static_cast<size_t>(row) * m_pitch, 4);
    return value;
}

int32_t CStrokeRasterizer::spanEnd(int32_t row) const
{
    int32_t value;
    std::memcpy(&value, m_buffer.data() + static_cast<size_t>(row) * m_pitch + 4, 4);
    return value;
}

void CStrokeRasterizer::setSpan(int32_t row, int32_t start, int32_t end)
{
    uint8_t* span = m_buffer.data() + static_cast<size_t>(row) * m_pitch;
    std::memcpy(span, &start, 4);
    std::memcpy(span + 4, &end, 4);
}

uint8_t CStrokeRasterizer::coverageAt(int32_t column, int32_t row) const
{
    const int32_t start = spanStart(row);
    return start >= 0 && column >= start && column < spanEnd(row) ? coverage(row)[column] : 0;
}

void CStrokeRasterizer::stampStroke(const CPointD* points, int32_t count, double ox, double oy, const CBrush& brush,
                                    const CRectI& clip)
{
    for (int32_t row = 0; row < m_bufferHeight + 2 * kMargin; ++row)
        setSpan(row, -1, 0);
    // A brush without stamps (or, built in code, without a usable phase
    // count) draws nothing.
    if (!brush.stampData() || brush.stampSize <= 0 || brush.subpixelBits < 0 ||
        brush.subpixelBits > CBrush::kMaxSubpixelBits)
        return;
    m_spacing = brush.width * 0.25;
    m_stampData = brush.stampData();
    m_stampSize = brush.stampSize;
    m_stampArea = m_stampSize * m_stampSize;
    m_subpixelBits = brush.subpixelBits;
    m_subpixelMask = (1 << m_subpixelBits) - 1;
    m_positionShift = kFractionBits - m_subpixelBits;
    m_boxLeft = clip.x;
    m_boxRight = clip.x + clip.width - m_stampSize + 2 * kMargin;
    m_boxTop = clip.y;
    m_boxBottom = clip.y + clip.height - m_stampSize + 2 * kMargin;
    const double shiftX = ox + kMargin - brush.stampCenter;
    const double shiftY = oy + kMargin - brush.stampCenter;
    for (int32_t i = 0; i + 1 < count; ++i)
        stampSegment(points[i].x + shiftX, points[i].y + shiftY, points[i + 1].x + shiftX, points[i + 1].y + shiftY);
}

// Stamps at the fractions 0, 1/K .. (n - 1)/K of the segment and at its end,
// n = floor(length / spacing), K = n + 1. A brush of width 0 has no spacing:
// it stamps the end points only.
void CStrokeRasterizer::stampSegment(double x0, double y0, double x1, double y1)
{
    const CSegmentClipper clipper(m_boxLeft, m_boxTop, m_boxRight, m_boxBottom, kInset);
    if (!clipper.clip(x0, y0, x1, y1))
        return;
    const SegmentSteps steps = segmentSteps(x1 - x0, y1 - y0, m_spacing, m_subpixelBits);
    stamp(static_cast<int64_t>(std::floor(x0 * kOne)), static_cast<int64_t>(std::floor(y0 * kOne)), steps.stepX,
          steps.stepY, steps.count);
    stamp(static_cast<int64_t>(std::floor(x1 * kOne)), static_cast<int64_t>(std::floor(y1 * kOne)), 0, 0, 1);
}

CStrokeRasterizer::SegmentSteps CStrokeRasterizer::segmentSteps(double dx, double dy, double spacing,
                                                                int32_t subpixelBits)
{
    // A stamp lands on one of 2^b phases per pixel, so a brush narrower than
    // a phase step gains nothing from its quarter-width spacing: stamps are
    // held to four per phase step of the segment's length, which every brush
    // at least a phase step wide never reaches (so it strokes as always, and
    // the same across tiles), while a brush of near-zero width no longer
    // stamps the cap. A segment inside the stamp box is at most a few
    // hundred pixels long; the count is held as well.
    const double length = std::sqrt(dx * dx + dy * dy);
    double stamps = spacing > 0.0 ? std::floor(length / spacing) : 0.0;
    stamps = std::min(stamps, std::ceil(std::ldexp(length, subpixelBits + 2)));
    if (!(stamps >= 0.0))
        stamps = 0.0;
    const auto n = static_cast<int32_t>(std::min(stamps, 65536.0));
    const double parts = n + 1.0;
    return {n, static_cast<int64_t>(std::round(dx / parts * kOne)),
            static_cast<int64_t>(std::round(dy / parts * kOne))};
}

void CStrokeRasterizer::stamp(int64_t x, int64_t y, int64_t stepX, int64_t stepY, int32_t count)
{
    // Rounded steps may carry a long segment's stamps a few millionths of a
    // pixel past its end; the corner is held where a stamp still fits.
    const int64_t lastColumn = m_bufferWidth + 2 * kMargin - m_stampSize;
    const int64_t lastRow = m_bufferHeight + 2 * kMargin - m_stampSize;
    for (int32_t i = 0; i < count; ++i, x += stepX, y += stepY) {
        const int64_t px = std::clamp<int64_t>(x >> kFractionBits, 0, lastColumn);
        const int64_t py = std::clamp<int64_t>(y >> kFractionBits, 0, lastRow);
        const int64_t fx = (x >> m_positionShift) & m_subpixelMask;
        const int64_t fy = (y >> m_positionShift) & m_subpixelMask;
        const uint8_t* stampBytes = m_stampData + (fx + (fy << m_subpixelBits)) * m_stampArea;
        for (int32_t j = 0; j < m_stampSize; ++j)
            mergeRow(static_cast<int32_t>(py) + j, static_cast<int32_t>(px), stampBytes + j * m_stampSize);
    }
}

// Coverage combines by maximum; the columns between an old span and a
// stamp that does not touch it become 0.
void CStrokeRasterizer::mergeRow(int32_t row, int32_t column, const uint8_t* bytes)
{
    uint8_t* line = coverage(row);
    const int32_t start = spanStart(row);
    const int32_t end = spanEnd(row);
    const int32_t stampEnd = column + m_stampSize;
    if (start < 0) {
        std::memcpy(line + column, bytes, static_cast<size_t>(m_stampSize));
        setSpan(row, column, stampEnd);
        return;
    }
    for (int32_t c = end; c < column; ++c)
        line[c] = 0;
    for (int32_t c = stampEnd; c < start; ++c)
        line[c] = 0;
    for (int32_t i = 0; i < m_stampSize; ++i) {
        const int32_t c = column + i;
        const bool old = c >= start && c < end;
        line[c] = old ? std::max(line[c], bytes[i]) : bytes[i];
    }
    setSpan(row, std::min(start, column), std::max(end, stampEnd));
}

void CStrokeRasterizer::composite(CLinearBitmap& target, const CRectI& clip, const CColor& color, int32_t shade,
                                  double opacity) const
{
    const auto v = static_cast<uint32_t>(blend::roundedWithin(opacity * 32768.0 * color.opacity, 0, blend::kOne15));
    uint8_t s[3];
    blend::colorAt(color, shade, s);
    for (int32_t y = clip.y; y < clip.y + clip.height; ++y) {
        const int32_t row = y + kMargin;
        const int32_t start = spanStart(row);
        if (start < 0)
            continue;
        const int32_t first = std::max(start - kMargin, clip.x);
        const int32_t last = std::min(spanEnd(row) - kMargin, clip.x + clip.width);
        const uint8_t* line = coverage(row);
        for (int32_t x = first; x < last; ++x) {
            const uint32_t c = line[x + kMargin];
            if (c == 0)
                continue;
            uint8_t* pixel = target.pixelAt(x, y);
            for (int k = 0; k < 3; ++k)
                pixel[k] =
                    v >= blend::kOne15 ? blend::weighted8(s[k], pixel[k], c) : blend::weighted23(s[k], pixel[k], c * v);
        }
    }
}

} // namespace zul
