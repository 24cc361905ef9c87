#pragma once

#include "UI/Layout/CRectD.h"

#include <cstdint>

namespace zul {

class CColor;
class CImageLayer;

// One drawing step of a level meter's frame: a run of lamps cut out of a
// bar's strip, the held-peak lamp, or the threshold line.
struct CLevelMeterDrawItem {
    double opacity = 1.0;
    // Relative to the view, in window pixels; the clip of an item drawn in
    // the meter's own clip.
    CRectD rect;
    const CColor* color = nullptr;
    // Window pixel position of the image's top-left corner.
    int32_t x = 0;
    int32_t y = 0;
    // Null: the clip is filled with the colour.
    const CImageLayer* image = nullptr;
    // Drawn in the meter's own clip (set to rect) instead of the main clip.
    bool ownClip = false;

    bool operator==(const CLevelMeterDrawItem& other) const
    {
        return opacity == other.opacity && rect.x == other.rect.x && rect.y == other.rect.y &&
               rect.width == other.rect.width && rect.height == other.rect.height && color == other.color &&
               x == other.x && y == other.y && image == other.image && ownClip == other.ownClip;
    }
};

} // namespace zul
