#include "Graphics/CStrokeRasterizer.h"

#include "Graphics/BlendRules.h"
#include "Graphics/CBrush.h"
#include "Graphics/CColor.h"
#include "Graphics/CLinearBitmap.h"
#include "Graphics/CSegmentClipper.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// 2^bits, the scale ldexp would apply, as one multiply; a product by a
// power of two is exact, so the result is ldexp's.
double phaseStepsPerPixel(int32_t bits)
{
    return bits >= 0 && bits < 62 ? static_cast<double>(int64_t{1} << bits) : std::ldexp(1.0, bits);
}

// std::round, half away from zero, without the library call: below 2^52
// the truncation and the remainder are exact.
int64_t roundedHalfAway(double value)
{
    constexpr double kExactBelow = 4503599627370496.0;
    if (!(std::fabs(value) < kExactBelow))
        return static_cast<int64_t>(std::round(value));
    const auto truncated = static_cast<int64_t>(value);
    const double rest = value - static_cast<double>(truncated);
    return rest >= 0.5 ? truncated + 1 : rest <= -0.5 ? truncated - 1 : truncated;
}

#if defined(__SSE2__)
// roundedHalfAway of both lanes, where both lie within 2^30 (a segment's
// steps in fixed point always do): the truncation, the remainder and the
// adjusted integer are exact in doubles there. False, with nothing
// written, otherwise.
bool roundedHalfAwayInLanes(__m128d value, int64_t* rounded)
{
    const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), value);
    if (_mm_movemask_pd(_mm_cmplt_pd(magnitude, _mm_set1_pd(1073741824.0))) != 3)
        return false;
    const __m128d truncated = _mm_cvtepi32_pd(_mm_cvttpd_epi32(value));
    const __m128d rest = _mm_sub_pd(value, truncated);
    const __m128d one = _mm_set1_pd(1.0);
    const __m128d up = _mm_and_pd(_mm_cmpge_pd(rest, _mm_set1_pd(0.5)), one);
    const __m128d down = _mm_and_pd(_mm_cmple_pd(rest, _mm_set1_pd(-0.5)), one);
    int32_t lanes[4];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), _mm_cvttpd_epi32(_mm_sub_pd(_mm_add_pd(truncated, up), down)));
    rounded[0] = lanes[0];
    rounded[1] = lanes[1];
    return true;
}
#endif

// The count from the length and its quotient by the spacing (taken when the
// spacing is above 0), as segmentSteps takes it.
int32_t stampsOfLength(double length, double perSpacing, double spacing, int32_t subpixelBits)
{
    double stamps = spacing > 0.0 ? std::floor(perSpacing) : 0.0;
    stamps = std::min(stamps, std::ceil(length * phaseStepsPerPixel(subpixelBits + 2)));
    if (!(stamps >= 0.0))
        stamps = 0.0;
    return static_cast<int32_t>(std::min(stamps, 65536.0));
}

#if defined(__SSE2__)
// stampsOfLength of both lanes for a spacing above 0, where the quotients
// and the phase-step products lie within 0 .. 2^30: there the truncation is
// the floor, one more where it fell short the ceiling, and the minimum of
// two whole numbers taken in integers the one taken in doubles. False, with
// nothing written, otherwise.
bool stampsInLanes(__m128d length, __m128d perSpacing, int32_t subpixelBits, int32_t* counts)
{
    const __m128d phases = _mm_mul_pd(length, _mm_set1_pd(phaseStepsPerPixel(subpixelBits + 2)));
    const __m128d zero = _mm_setzero_pd();
    const __m128d limit = _mm_set1_pd(1073741824.0);
    const __m128d inRange = _mm_and_pd(_mm_and_pd(_mm_cmpge_pd(perSpacing, zero), _mm_cmplt_pd(perSpacing, limit)),
                                       _mm_and_pd(_mm_cmpge_pd(phases, zero), _mm_cmplt_pd(phases, limit)));
    if (_mm_movemask_pd(inRange) != 3)
        return false;
    int32_t floors[4], truncated[4];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(floors), _mm_cvttpd_epi32(perSpacing));
    const __m128i whole = _mm_cvttpd_epi32(phases);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(truncated), whole);
    double wholes[2], products[2];
    _mm_storeu_pd(wholes, _mm_cvtepi32_pd(whole));
    _mm_storeu_pd(products, phases);
    for (int32_t lane = 0; lane < 2; ++lane) {
        const int32_t ceiling = truncated[lane] + (wholes[lane] < products[lane] ? 1 : 0);
        counts[lane] = std::min(std::min(floors[lane], ceiling), 65536);
    }
    return true;
}
#endif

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
    uint8_t* bytes = m_buffer.allocate(m_pitch * (m_bufferHeight + 16));
    if (!bytes) {
        m_log2Width = m_log2Height = 0;
        return false;
    }
    std::memset(bytes, 0, static_cast<size_t>(m_buffer.count()));
    for (int32_t row = 0; row < m_bufferHeight + 2 * kMargin; ++row)
        setSpan(row, kNoSpan, 0);
    m_rowFirst = m_rowLimit = 0;
    return true;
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
    return column >= start && column < spanEnd(row) ? coverage(row)[column] : 0;
}

void CStrokeRasterizer::stampStroke(const CPointD* points, int32_t count, double ox, double oy, const CBrush& brush,
                                    const CRectI& clip)
{
    clearRows();
    // Only the clip's rows are ever composited; stamps are merged into
    // those alone.
    m_rowFirst = std::clamp(clip.y + kMargin, 0, m_bufferHeight + 2 * kMargin);
    m_rowLimit = std::clamp(clip.y + clip.height + kMargin, m_rowFirst, m_bufferHeight + 2 * kMargin);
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
    for (int32_t from = 0; from + 1 < count; from += kSegmentBatch)
        stampSegments(points, std::min(count - 1, from + kSegmentBatch), from, shiftX, shiftY);
}

// The segments from first up to (not including) the one that starts at
// last: clipped, then their steps, then their stamps. Each segment's steps
// (a root and divisions) do not wait on another's, so taking them together
// lets them overlap.
void CStrokeRasterizer::stampSegments(const CPointD* points, int32_t last, int32_t first, double shiftX, double shiftY)
{
    const CSegmentClipper clipper(m_boxLeft, m_boxTop, m_boxRight, m_boxBottom, kInset);
    Segment segments[kSegmentBatch];
    int32_t kept = 0;
    for (int32_t i = first; i < last; ++i) {
        Segment& segment = segments[kept];
        segment.x0 = points[i].x + shiftX;
        segment.y0 = points[i].y + shiftY;
        segment.x1 = points[i + 1].x + shiftX;
        segment.y1 = points[i + 1].y + shiftY;
        if (clipper.clip(segment.x0, segment.y0, segment.x1, segment.y1) && reachesClipRows(segment))
            ++kept;
    }
    double dx[kSegmentBatch], dy[kSegmentBatch];
    for (int32_t k = 0; k < kept; ++k) {
        dx[k] = segments[k].x1 - segments[k].x0;
        dy[k] = segments[k].y1 - segments[k].y0;
    }
    SegmentSteps steps[kSegmentBatch];
    segmentStepsOf(dx, dy, kept, m_spacing, m_subpixelBits, steps);
    for (int32_t k = 0; k < kept; ++k) {
        // Where the next segment starts at this one's end and stamps its
        // start, that stamp is this one's last: stamps merge by their
        // maximum, so the same stamp twice gives what it gives once.
        const bool endStampedNext = k + 1 < kept && steps[k + 1].count > 0 && segments[k + 1].x0 == segments[k].x1 &&
                                    segments[k + 1].y0 == segments[k].y1;
        stampSegment(segments[k], steps[k], !endStampedNext);
    }
}

// Whether any stamp of the segment can reach the clip's rows. Stamps lie
// between the endpoints' rows; a pixel more on either side covers the
// rounding of the steps.
bool CStrokeRasterizer::reachesClipRows(const Segment& segment) const
{
    const double top = std::min(segment.y0, segment.y1) - 1.0;
    const double bottom = std::max(segment.y0, segment.y1) + 1.0;
    return bottom + m_stampSize > m_rowFirst && top < m_rowLimit;
}

// Stamps at the fractions 0, 1/K .. (n - 1)/K of the segment and at its end,
// n = floor(length / spacing), K = n + 1. A brush of width 0 has no spacing:
// it stamps the end points only.
void CStrokeRasterizer::stampSegment(const Segment& segment, const SegmentSteps& steps, bool stampsEnd)
{
    stamp(static_cast<int64_t>(std::floor(segment.x0 * kOne)), static_cast<int64_t>(std::floor(segment.y0 * kOne)),
          steps.stepX, steps.stepY, steps.count);
    if (stampsEnd)
        stamp(static_cast<int64_t>(std::floor(segment.x1 * kOne)), static_cast<int64_t>(std::floor(segment.y1 * kOne)),
              0, 0, 1);
}

void CStrokeRasterizer::segmentStepsOf(const double* dx, const double* dy, int32_t count, double spacing,
                                       int32_t subpixelBits, SegmentSteps* steps)
{
    int32_t k = 0;
#if defined(__SSE2__)
    // Each lane's root, quotients and products round as the scalar ones.
    const __m128d divisor = _mm_set1_pd(spacing > 0.0 ? spacing : 1.0);
    for (; k + 1 < count; k += 2) {
        const __m128d x = _mm_loadu_pd(dx + k), y = _mm_loadu_pd(dy + k);
        const __m128d length = _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(x, x), _mm_mul_pd(y, y)));
        const __m128d perSpacing = _mm_div_pd(length, divisor);
        int32_t counts[2];
        if (!(spacing > 0.0) || !stampsInLanes(length, perSpacing, subpixelBits, counts)) {
            double lengths[2], quotients[2];
            _mm_storeu_pd(lengths, length);
            _mm_storeu_pd(quotients, perSpacing);
            counts[0] = stampsOfLength(lengths[0], quotients[0], spacing, subpixelBits);
            counts[1] = stampsOfLength(lengths[1], quotients[1], spacing, subpixelBits);
        }
        const int32_t n0 = counts[0];
        const int32_t n1 = counts[1];
        const __m128d parts = _mm_set_pd(n1 + 1.0, n0 + 1.0);
        const __m128d one = _mm_set1_pd(kOne);
        const __m128d stepX = _mm_mul_pd(_mm_div_pd(x, parts), one);
        const __m128d stepY = _mm_mul_pd(_mm_div_pd(y, parts), one);
        int64_t rounded[4];
        if (!roundedHalfAwayInLanes(stepX, rounded) || !roundedHalfAwayInLanes(stepY, rounded + 2)) {
            double scalar[4];
            _mm_storeu_pd(scalar, stepX);
            _mm_storeu_pd(scalar + 2, stepY);
            for (int32_t lane = 0; lane < 4; ++lane)
                rounded[lane] = roundedHalfAway(scalar[lane]);
        }
        steps[k] = {n0, rounded[0], rounded[2]};
        steps[k + 1] = {n1, rounded[1], rounded[3]};
    }
#endif
    for (; k < count; ++k)
        steps[k] = segmentSteps(dx[k], dy[k], spacing, subpixelBits);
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
    const int32_t n = stampsOfLength(length, spacing > 0.0 ? length / spacing : 0.0, spacing, subpixelBits);
    const double parts = n + 1.0;
#if defined(__SSE2__)
    // Both quotients in one division: each lane rounds as the scalar one.
    double step[2];
    _mm_storeu_pd(step, _mm_mul_pd(_mm_div_pd(_mm_set_pd(dy, dx), _mm_set1_pd(parts)), _mm_set1_pd(kOne)));
    return {n, roundedHalfAway(step[0]), roundedHalfAway(step[1])};
#else
    return {n, roundedHalfAway(dx / parts * kOne), roundedHalfAway(dy / parts * kOne)};
#endif
}

void CStrokeRasterizer::stamp(int64_t x, int64_t y, int64_t stepX, int64_t stepY, int32_t count)
{
    // The common pens' sizes get loops of a known length.
    switch (m_stampSize) {
    case 3:
        return stampOfSize<3>(x, y, stepX, stepY, count);
    case 4:
        return stampOfSize<4>(x, y, stepX, stepY, count);
    case 5:
        return stampOfSize<5>(x, y, stepX, stepY, count);
    case 6:
        return stampOfSize<6>(x, y, stepX, stepY, count);
    default:
        return stampOfSize<0>(x, y, stepX, stepY, count);
    }
}

// Stamps of Size pixels a side (0: the brush's size). The buffer's bytes
// could alias any field, so what the loop reads of them is read once here.
template <int32_t Size>
void CStrokeRasterizer::stampOfSize(int64_t x, int64_t y, int64_t stepX, int64_t stepY, int32_t count)
{
    const int32_t size = Size > 0 ? Size : m_stampSize;
    // Rounded steps may carry a long segment's stamps a few millionths of a
    // pixel past its end; the corner is held where a stamp still fits.
    const int64_t lastColumn = m_bufferWidth + 2 * kMargin - size;
    const int64_t lastRow = m_bufferHeight + 2 * kMargin - size;
    uint8_t* const buffer = m_buffer.data();
    const size_t pitch = static_cast<size_t>(m_pitch);
    const int32_t rowFirst = m_rowFirst, rowLimit = m_rowLimit;
    const int32_t positionShift = m_positionShift, subpixelBits = m_subpixelBits;
    const int64_t subpixelMask = m_subpixelMask;
    const uint8_t* const stampData = m_stampData;
    const int64_t stampArea = m_stampArea;
    for (int32_t i = 0; i < count; ++i, x += stepX, y += stepY) {
        const auto py = static_cast<int32_t>(std::clamp<int64_t>(y >> kFractionBits, 0, lastRow));
        const int32_t first = std::max(py, rowFirst);
        const int32_t limit = std::min(py + size, rowLimit);
        if (first >= limit)
            continue;
        const auto px = static_cast<int32_t>(std::clamp<int64_t>(x >> kFractionBits, 0, lastColumn));
        const int64_t fx = (x >> positionShift) & subpixelMask;
        const int64_t fy = (y >> positionShift) & subpixelMask;
        const uint8_t* stampBytes = stampData + (fx + (fy << subpixelBits)) * stampArea;
        for (int32_t row = first; row < limit; ++row)
            mergeRow<Size>(buffer + static_cast<size_t>(row) * pitch, px, size, stampBytes + (row - py) * size);
    }
}

// Coverage combines by maximum. Outside its span a row holds zeros (the
// next stroke clears what this one leaves), so a stamp merges the same way
// wherever it lands. A row starts with its span, then its coverage.
template <int32_t Size>
inline void CStrokeRasterizer::mergeRow(uint8_t* row, int32_t column, int32_t size, const uint8_t* bytes)
{
    uint8_t* line = row + 8 + column;
#if defined(__SSE2__)
    if constexpr (Size == 4) {
        uint32_t have = 0, stamp = 0;
        std::memcpy(&have, line, 4);
        std::memcpy(&stamp, bytes, 4);
        const uint32_t merged = static_cast<uint32_t>(
            _mm_cvtsi128_si32(_mm_max_epu8(_mm_cvtsi32_si128(int32_t(have)), _mm_cvtsi32_si128(int32_t(stamp)))));
        std::memcpy(line, &merged, 4);
    } else
#endif
    {
        for (int32_t i = 0; i < size; ++i)
            line[i] = std::max(line[i], bytes[i]);
    }
    int32_t start = 0, end = 0;
    std::memcpy(&start, row, 4);
    std::memcpy(&end, row + 4, 4);
    start = std::min(start, column);
    end = std::max(end, column + size);
    std::memcpy(row, &start, 4);
    std::memcpy(row + 4, &end, 4);
}

// Zeros what the last stroke left in its rows.
void CStrokeRasterizer::clearRows()
{
    for (int32_t row = m_rowFirst; row < m_rowLimit; ++row) {
        const int32_t start = spanStart(row);
        if (start >= spanEnd(row))
            continue;
        std::memset(coverage(row) + start, 0, static_cast<size_t>(spanEnd(row) - start));
        setSpan(row, kNoSpan, 0);
    }
    m_rowFirst = m_rowLimit = 0;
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
        if (start >= spanEnd(row))
            continue;
        const int32_t first = std::max(start - kMargin, clip.x);
        const int32_t last = std::min(spanEnd(row) - kMargin, clip.x + clip.width);
        const uint8_t* line = coverage(row) + kMargin;
        uint8_t* pixel = target.pixelAt(0, y);
        // A coverage of 0 gives the pixel back under either rule, so the
        // span blends without a test per pixel.
        if (v >= blend::kOne15)
            blendFull(line, pixel, first, last, s);
        else
            blendWeighted(line, pixel, first, last, s, v);
    }
}

void CStrokeRasterizer::blendFull(const uint8_t* line, uint8_t* pixels, int32_t first, int32_t last, const uint8_t* s)
{
    int32_t x = first;
#if defined(__SSE2__)
    // Four pixels at once in 16-bit lanes: s c + p (256 - c) is at most
    // 255 x 256, so the products and their sum are exact there. Alpha takes
    // a coverage of 0, which gives it back.
    const __m128i zero = _mm_setzero_si128();
    const __m128i source = _mm_set_epi16(0, s[2], s[1], s[0], 0, s[2], s[1], s[0]);
    const __m128i whole = _mm_set1_epi16(int16_t(blend::kOne8));
    const __m128i colourBytes = _mm_set1_epi32(0x00FFFFFF);
    for (; x + 3 < last; x += 4) {
        int32_t four = 0;
        std::memcpy(&four, line + x, 4);
        __m128i coverage = _mm_cvtsi32_si128(four);
        coverage = _mm_unpacklo_epi8(coverage, coverage);
        coverage = _mm_and_si128(_mm_unpacklo_epi16(coverage, coverage), colourBytes);
        uint8_t* pixel = pixels + 4 * x;
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixel));
        const auto blendHalf = [&](__m128i p, __m128i c) {
            return _mm_srli_epi16(
                _mm_add_epi16(_mm_mullo_epi16(source, c), _mm_mullo_epi16(p, _mm_sub_epi16(whole, c))), 8);
        };
        const __m128i low = blendHalf(_mm_unpacklo_epi8(bytes, zero), _mm_unpacklo_epi8(coverage, zero));
        const __m128i high = blendHalf(_mm_unpackhi_epi8(bytes, zero), _mm_unpackhi_epi8(coverage, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixel), _mm_packus_epi16(low, high));
    }
#endif
    for (; x < last; ++x) {
        const uint32_t c = line[x];
        uint8_t* pixel = pixels + 4 * x;
        for (int k = 0; k < 3; ++k)
            pixel[k] = blend::weighted8(s[k], pixel[k], c);
    }
}

void CStrokeRasterizer::blendWeighted(const uint8_t* line, uint8_t* pixels, int32_t first, int32_t last,
                                      const uint8_t* s, uint32_t v)
{
    for (int32_t x = first; x < last; ++x) {
        const uint32_t c = line[x];
        uint8_t* pixel = pixels + 4 * x;
        for (int k = 0; k < 3; ++k)
            pixel[k] = blend::weighted23(s[k], pixel[k], c * v);
    }
}

} // namespace zul
