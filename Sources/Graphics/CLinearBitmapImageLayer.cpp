/*
 * Draws a run-length coded image layer into a bitmap of four-byte pixels, limited to a clip and
 * blended by a colour and an opacity. drawImageLayer turns the clip into ranges of coded rows and
 * columns, folds both opacities into one weight and picks the painter for the whole layer;
 * paintRow then walks the runs of each stored row and passes the visible part of each to that
 * painter. Runs are read without bounds tests, so the code must meet the conditions that
 * CRunLengthCode::validate checks.
 */
#include "Graphics/BlendRules.h"
#include "Graphics/CColor.h"
#include "Graphics/CImageLayer.h"
#include "Graphics/CLinearBitmap.h"
#include "Graphics/CRunLengthCode.h"

#include <algorithm>

namespace zul {

namespace {

// From this weight (32640 / 32768 = 0.99609375) layers take the full-opacity
// rules: a copy for opaque runs, 8-bit coverage for translucent ones.
constexpr int64_t kFullWeight = 32640;

struct LayerPaint {
    const CColor& color;
    uint32_t weight; // 0 .. 32768
};

// The source colour of a pixel: the colour's brightest shade (coverage-only
// layers), the colour at the pixel's shade, or the pixel's own colour.
template <int Form> inline const uint8_t* sourceOf(const LayerPaint& paint, const uint8_t* payload, uint8_t* scratch)
{
    if (Form == 4)
        return payload;
    blend::colorAt(paint.color, Form == 2 ? payload[0] : 255, scratch);
    return scratch;
}

// One of the twelve loops: pixel form x run kind x full or weighted opacity.
template <int Form, bool Opaque, bool Full>
void paintRun(const LayerPaint& paint, const uint8_t* payload, int32_t count, uint8_t* target)
{
    // An opaque pixel stores no coverage byte. In form 1 that leaves a step of 0, and the payload
    // is never read.
    constexpr int step = Opaque ? Form - 1 : Form;
    uint8_t scratch[3];
    for (int32_t i = 0; i < count; ++i, payload += step, target += 4) {
        const uint8_t* s = sourceOf<Form>(paint, payload, scratch);
        const uint32_t a = Opaque ? 255 : payload[Form - 1];
        // The fourth target byte stays as it was. In the last case weight and coverage multiply
        // into one factor: 16384 and 128 give 2097152, a quarter of 2^23.
        for (int c = 0; c < 3; ++c) {
            if (Opaque && Full)
                target[c] = s[c];
            else if (Opaque)
                target[c] = blend::weighted15(s[c], target[c], paint.weight);
            else if (Full)
                target[c] = blend::weighted8(s[c], target[c], a);
            else
                target[c] = blend::weighted23(s[c], target[c], paint.weight * a);
        }
    }
}

template <int Form, bool Full>
void paintRunOfKind(int kind, const LayerPaint& paint, const uint8_t* payload, int32_t count, uint8_t* target)
{
    if (kind == CRunLengthCode::kOpaque)
        paintRun<Form, true, Full>(paint, payload, count, target);
    else if (kind == CRunLengthCode::kTranslucent)
        paintRun<Form, false, Full>(paint, payload, count, target);
}

using RunPainter = void (*)(int, const LayerPaint&, const uint8_t*, int32_t, uint8_t*);

RunPainter painterFor(int form, bool full)
{
    switch (form) {
    case 1:
        return full ? paintRunOfKind<1, true> : paintRunOfKind<1, false>;
    case 2:
        return full ? paintRunOfKind<2, true> : paintRunOfKind<2, false>;
    case 4:
        return full ? paintRunOfKind<4, true> : paintRunOfKind<4, false>;
    default:
        return nullptr;
    }
}

// Draws coded columns skip .. skip + count - 1 of the row at p into target,
// passing over whole runs left of skip and entering the first one part-way.
void paintRow(const uint8_t* p, int form, int32_t skip, int32_t count, RunPainter painter, const LayerPaint& paint,
              uint8_t* target)
{
    while (count > 0) {
        CRunLengthCode::Run run;
        p = CRunLengthCode::readHeader(p, form, run);
        int32_t length = run.length;
        // With skip 5 and runs of 3 and 10, the first run is passed over and leaves skip 2; the
        // second is entered at its third pixel with 8 left.
        if (skip >= length) {
            skip -= length;
            p += static_cast<size_t>(length) * run.pixelBytes;
            continue;
        }
        const uint8_t* payload = p + static_cast<size_t>(skip) * run.pixelBytes;
        // p moves past the whole payload even if only part of it is drawn, since the next header
        // follows it.
        p += static_cast<size_t>(length) * run.pixelBytes;
        length -= skip;
        skip = 0;
        const int32_t drawn = std::min(length, count);
        // Transparent runs, and layers without a painter, still move target on below.
        if (painter)
            painter(run.kind, paint, payload, drawn, target);
        target += 4 * drawn;
        count -= drawn;
    }
}

} // namespace

void CLinearBitmap::drawImageLayer(const CImageLayer& layer, int32_t x, int32_t y, const CRectI& clip,
                                   const CColor& color, double opacity)
{
    const uint8_t* code = layer.codedData();
    const CImageLayerGeometry& g = layer.geometry;
    if (clip.width <= 0 || clip.height <= 0 || !code)
        return;
    // The sums are taken in 64 bits, as position plus offset can leave the 32-bit range.
    const int64_t left = static_cast<int64_t>(x) + g.codedX;
    const int64_t top = static_cast<int64_t>(y) + g.codedY;
    const int64_t skip = left < clip.x ? clip.x - left : 0;
    // Both ends count coded columns: with left 4, a clip at 10 of width 20 and 50 coded columns,
    // skip is 6 and end is 26.
    const int64_t end = std::min<int64_t>(g.codedWidth, clip.x + static_cast<int64_t>(clip.width) - left);
    const int64_t firstRow = top < clip.y ? clip.y - top : 0;
    const int64_t endRow = std::min<int64_t>(g.codedHeight, clip.y + static_cast<int64_t>(clip.height) - top);
    // Past this test skip and end lie within the coded width, so the casts to 32 bits below lose
    // nothing.
    if (skip >= g.codedWidth || end <= skip || firstRow >= g.codedHeight || endRow <= firstRow)
        return;
    const int64_t v = blend::flooredWithin(color.opacity * 32768.0 * opacity, 0, blend::kOne15);
    const LayerPaint paint{color, static_cast<uint32_t>(v)};
    const RunPainter painter = painterFor(layer.bytesPerPixel, v >= kFullWeight);
    for (int64_t row = firstRow; row < endRow; ++row)
        if (const uint32_t offset = CRunLengthCode::rowOffset(code, static_cast<int>(row)))
            paintRow(code + offset, layer.bytesPerPixel, static_cast<int32_t>(skip), static_cast<int32_t>(end - skip),
                     painter, paint, pixelAt(static_cast<int32_t>(left + skip), static_cast<int32_t>(top + row)));
}

} // namespace zul
