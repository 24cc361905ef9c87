#pragma once

#include "Core/Allocator.h"
#include "Core/CBuffer.h"
#include "Graphics/CRectI.h"

#include <climits>
#include <cstdint>

namespace zul {

class CBrush;
class CColor;
class CLinearBitmap;
struct CPointD;

// The coverage buffer of brush strokes: a stroke stamps its brush along
// each segment into the buffer, overlapping stamps keeping the larger
// coverage, and the coverage is then blended into the bitmap once, so a
// translucent stroke is not darker where it crosses itself. Buffer
// coordinates are the bitmap's plus 8 on both axes (stamps may reach 8
// pixels beyond the clip's columns; of their rows only those of the clip
// are kept, as no other is composited); each buffer row holds the span of
// its covered columns (start at or past end when empty), then one coverage byte per
// column, zero outside the span. Positions are fixed point with 22
// fractional bits.
class CStrokeRasterizer : public CBlockAllocated {
public:
    static constexpr int kMargin = 8;
    static constexpr int kFractionBits = 22;

    // Sizes the buffer for a bitmap: W and H are the powers of two above its
    // width and height; the buffer is replaced only when one of them
    // changes. False when memory ran out.
    bool prepare(int32_t bitmapWidth, int32_t bitmapHeight);
    void stampStroke(const CPointD* points, int32_t count, double ox, double oy, const CBrush& brush,
                     const CRectI& clip);
    struct SegmentSteps {
        int32_t count; // n: stamps before the end point's
        int64_t stepX; // the segment's (dx, dy) / (n + 1) in fixed point
        int64_t stepY;
    };
    // n = floor(length / spacing), 0 for a spacing of 0 (a brush of width 0
    // stamps the end points only), and at most ceil(length x 2^(subpixelBits + 2));
    // the steps rounded half away from zero.
    static SegmentSteps segmentSteps(double dx, double dy, double spacing, int32_t subpixelBits);
    // The steps of count segments, (dx[i], dy[i]) each, as segmentSteps
    // gives them, two at a time where the processor takes two.
    static void segmentStepsOf(const double* dx, const double* dy, int32_t count, double spacing, int32_t subpixelBits,
                               SegmentSteps* steps);
    // count stamps from (x, y), adding (stepX, stepY) after each.
    void stamp(int64_t x, int64_t y, int64_t stepX, int64_t stepY, int32_t count);
    void composite(CLinearBitmap& target, const CRectI& clip, const CColor& color, int32_t shade, double opacity) const;

    int32_t bufferWidth() const { return m_bufferWidth; }
    int32_t bufferHeight() const { return m_bufferHeight; }
    int32_t pitch() const { return m_pitch; }
    int32_t bufferBytes() const { return m_buffer.count(); }
    // Coverage at a buffer position, 0 outside the row's span.
    uint8_t coverageAt(int32_t column, int32_t row) const;

private:
    static constexpr int32_t kNoSpan = INT32_MAX;
    static constexpr int32_t kSegmentBatch = 32;
    struct Segment {
        double x0, y0, x1, y1;
    };

    void stampSegments(const CPointD* points, int32_t last, int32_t first, double shiftX, double shiftY);
    bool reachesClipRows(const Segment& segment) const;
    void stampSegment(const Segment& segment, const SegmentSteps& steps, bool stampsEnd);
    template <int32_t Size> void stampOfSize(int64_t x, int64_t y, int64_t stepX, int64_t stepY, int32_t count);
    template <int32_t Size> static void mergeRow(uint8_t* row, int32_t column, int32_t size, const uint8_t* bytes);
    void clearRows();
    static void blendFull(const uint8_t* line, uint8_t* pixels, int32_t first, int32_t last, const uint8_t* s);
    static void blendWeighted(const uint8_t* line, uint8_t* pixels, int32_t first, int32_t last, const uint8_t* s,
                              uint32_t v);
    int32_t spanStart(int32_t row) const;
    int32_t spanEnd(int32_t row) const;
    void setSpan(int32_t row, int32_t start, int32_t end);
    uint8_t* coverage(int32_t row) { return m_buffer.data() + static_cast<size_t>(row) * m_pitch + 8; }
    const uint8_t* coverage(int32_t row) const { return m_buffer.data() + static_cast<size_t>(row) * m_pitch + 8; }

    const uint8_t* m_stampData = nullptr;
    double m_spacing = 0.0;
    int32_t m_stampSize = 0;
    int32_t m_stampArea = 0;
    int32_t m_subpixelBits = 0;
    int32_t m_subpixelMask = 0;
    int32_t m_positionShift = 0;
    int32_t m_log2Width = 0;
    int32_t m_bufferWidth = 0;
    int32_t m_log2Height = 0;
    int32_t m_bufferHeight = 0;
    int32_t m_pitch = 0;
    // The buffer rows of the last stroke's clip: the only ones it merged.
    int32_t m_rowFirst = 0;
    int32_t m_rowLimit = 0;
    double m_boxLeft = 0.0;
    double m_boxTop = 0.0;
    double m_boxRight = 0.0;
    double m_boxBottom = 0.0;
    CBuffer<uint8_t, 32> m_buffer;
};

} // namespace zul
