#pragma once

#include "Core/Allocator.h"

#include <cstdint>

namespace zul {

class CError;
class CInputStream;
class COutputStream;

// A palette colour: for each shade 0..255 a red, a green and a blue value,
// so that a grey-scale picture takes any colour of the palette, plus an
// opacity factor that every drawing operation multiplies its own by.
class CColor : public CBlockAllocated {
public:
    static constexpr int kShades = 256;
    // Opacity (8 bytes) and the three ramps.
    static constexpr int kPersistedBytes = 8 + 3 * kShades;

    // Opaque black at every shade.
    CColor();

    CError* read(CInputStream& input);
    CError* write(COutputStream& output) const;

    bool operator==(const CColor& other) const;

    double opacity;
    uint8_t red[kShades];
    uint8_t green[kShades];
    uint8_t blue[kShades];
};

} // namespace zul
