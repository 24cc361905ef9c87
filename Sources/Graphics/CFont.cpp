/*
 * Keeps a font as an image set indexed by UTF-16 code unit, with three integer metrics after it in
 * the stream. Loading bounds the glyph advances, and drawing and measuring rely on that when they
 * round them. Both find glyphs through glyph and move the pen through penAfter, so a measured
 * width matches the way drawn text advances from 0.
 */
#include "Graphics/CFont.h"

#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/COutputStream.h"
#include "Graphics/CLinearBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zul {

namespace {

constexpr int32_t kVersion = 1;

} // namespace

CError* CFont::load(CInputStream& input)
{
    clear();
    ascent = descent = capGap = 0;
    int32_t version = 0;
    CError* error = input.readInt(version);
    // Another version counts as success and leaves the font empty with its metrics at 0.
    if (!error && version != kVersion)
        return nullptr;
    if (!error)
        error = CImageSet::load(input);
    // Runs after a failed load as well, so whatever images the set then holds have bounded
    // advances.
    boundAdvances();
    // Each metric is kept as soon as it is read.
    if (!error)
        error = input.readInt(ascent);
    if (!error)
        error = input.readInt(descent);
    if (!error)
        error = input.readInt(capGap);
    return ZUL_ERROR_PASS(error, CString("CFont::load"));
}

CError* CFont::save(COutputStream& output)
{
    CError* error = output.writeInt(kVersion);
    if (!error)
        error = CImageSet::save(output);
    if (!error)
        error = output.writeInt(ascent);
    if (!error)
        error = output.writeInt(descent);
    if (!error)
        error = output.writeInt(capGap);
    return ZUL_ERROR_PASS(error, CString("CFont::save"));
}

// The code is compared unsigned before the cast, so a large one cannot turn into a negative image
// number. Only the first layer serves as the glyph.
const CImageLayer* CFont::glyph(uint32_t code) const
{
    // image() answers null beyond the table, so any code unit is safe here.
    const CImage* image = code <= uint32_t(kMaxImageNumber) ? this->image(int32_t(code)) : nullptr;
    return image && !image->layers.isEmpty() ? image->layers[0] : nullptr;
}

void CFont::boundAdvances()
{
    for (int32_t code = 0; code < imageSlots(); ++code) {
        CImage* glyphImage = image(code);
        for (int32_t i = 0; glyphImage && i < glyphImage->layers.count(); ++i) {
            double& advance = glyphImage->layers[i]->geometry.advance;
            // NaN is handled apart because clamp would let it through, and rounding it to an
            // integer gives no defined value.
            advance = std::isnan(advance) ? 0.0 : std::clamp(advance, -kMaxAdvance, kMaxAdvance);
        }
    }
}

int32_t CFont::advanceOf(const CImageLayer& layer)
{
    // Each advance is rounded on its own, halves away from zero, so fractions do not add up: three
    // glyphs of 7.4 move the pen by 21, not 22.
    return static_cast<int32_t>(std::lround(layer.geometry.advance));
}

// The pen stops at the ends of the coordinate range rather than wrap.
int32_t CFont::penAfter(int32_t x, const CImageLayer& layer)
{
    // Summed in 64 bits, so that the clamp sees the true value: 2147483640 + 20 stops at
    // 2147483647.
    const int64_t pen = int64_t{x} + advanceOf(layer);
    return static_cast<int32_t>(std::clamp<int64_t>(pen, INT32_MIN, INT32_MAX));
}

int32_t CFont::drawText(CLinearBitmap& target, const char16_t* text, int32_t length, int32_t x, int32_t baseline,
                        const CRectI& clip, const CColor& color, double opacity) const
{
    for (int32_t i = 0; i < length; ++i) {
        const CImageLayer* layer = glyph(text[i]);
        // A code unit without a glyph draws nothing and leaves the pen where it is; textWidth
        // passes over it likewise.
        if (!layer)
            continue;
        target.drawImageLayer(*layer, x, baseline, clip, color, opacity);
        x = penAfter(x, *layer);
    }
    return x;
}

int32_t CFont::textWidth(const char16_t* text, int32_t length) const
{
    int32_t width = 0;
    for (int32_t i = 0; i < length; ++i)
        if (const CImageLayer* layer = glyph(text[i]))
            width = penAfter(width, *layer);
    return width;
}

} // namespace zul
