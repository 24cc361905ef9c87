#pragma once

#include <cstdint>

namespace zul {

class CError;
class CInputStream;
class COutputStream;

// Where a layer variant's picture lies: its nominal size (for alignment,
// layout and as the advance of an image in text), a glyph's advance, and
// the coded area, which may begin left of or above the origin and reach
// beyond the nominal size (shadows).
struct CImageLayerGeometry {
    int32_t fullWidth = 0;
    int32_t fullHeight = 0;
    double advance = 0.0;
    int32_t codedX = 0;
    int32_t codedY = 0;
    int32_t codedWidth = 0;
    int32_t codedHeight = 0;

    // The stored order: full width and height, advance, coded x, y, width
    // and height.
    CError* read(CInputStream& input);
    CError* write(COutputStream& output) const;
};

} // namespace zul
