#pragma once

#include "Graphics/CImageSet.h"

#include <cstdint>

namespace zul {

class CColor;
class CLinearBitmap;
struct CRectI;

// A bitmap font (data set 'font'): an image set whose image c is the glyph
// of UTF-16 code unit c, placed with its origin at the pen on the baseline
// (coverage-only layers, drawn at the colour's brightest shade), plus the
// line metrics at UI scale 1.0.
class CFont : public CImageSet {
public:
    static constexpr uint32_t kTypeCode = fourCC("font");
    // The widest advance a loaded glyph keeps, either way, in pixels: far
    // beyond any glyph, and small enough that a text's sum stays in range.
    static constexpr double kMaxAdvance = 16384.0;

    explicit CFont(double uiScale = CApplication::uiScale()) : CImageSet(uiScale) {}

    uint32_t getTypeCode() const override { return kTypeCode; }
    // Replaces the font with the stored one; another version than 1 leaves it
    // without glyphs and metrics and succeeds. On a failure what was read
    // stays. Advances are bounded to kMaxAdvance (one that is no number
    // becomes 0).
    CError* load(CInputStream& input) override;
    CError* save(COutputStream& output) override;

    // The glyph layer of a code unit; null for codes the font has no glyph
    // for, which draw nothing and advance nothing.
    const CImageLayer* glyph(uint32_t code) const;
    // Draws the text with its first pen position at (x, baseline) and returns
    // the pen position after it.
    int32_t drawText(CLinearBitmap& target, const char16_t* text, int32_t length, int32_t x, int32_t baseline,
                     const CRectI& clip, const CColor& color, double opacity) const;
    // The pen's advance over the text without drawing it.
    int32_t textWidth(const char16_t* text, int32_t length) const;

    int32_t ascent = 0;
    int32_t descent = 0;
    int32_t capGap = 0;

private:
    void boundAdvances();
    static int32_t advanceOf(const CImageLayer& layer);
    static int32_t penAfter(int32_t x, const CImageLayer& layer);
};

} // namespace zul
