#pragma once

#include <cstdint>

namespace zul {

class CImage;

// One glyph or inline image of a laid-out line, stored by value.
struct CTextItem {
    // 0 the text colour, 1 colour 1, 2 colour 2 (the view's colour slots).
    int32_t colorSlot;
    // The character's glyph or the inline image.
    const CImage* image;
    // Index into the paragraph's actions, -1 for none.
    int32_t action;
    double advance;
    // 1 for a character of the text, 0 for an inline image.
    uint8_t isChar;
    uint8_t isSpace;
    // Index in the displayed text of the character, or of the '[' that opens
    // the image's tag.
    int32_t charIndex;
    // Below the line's top (before its shiftY): a glyph's baseline or an
    // image's top.
    double offsetY;
};

} // namespace zul
