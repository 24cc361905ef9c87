#pragma once

#include "Core/Allocator.h"
#include "Core/CDataBlock.h"
#include "Core/CMap.h"

#include <cstdint>

namespace zul {

class CError;
class CInputStream;
class COutputStream;

// One scale's stamps of a brush, as a brush built for saving keeps them.
struct CBrushVariant {
    int32_t stampSize = 0;
    double stampCenter = 0.0;
    CDataBlock stamps;
};

// A pre-rendered anti-aliased pen: a square coverage stamp of stampSize
// pixels for each of 2^b x 2^b sub-pixel pen phases, stamp fx + fy x 2^b
// for the phases (fx, fy). A loaded brush keeps the stamps of the variant
// nearest to the UI scale, in place when the stream has memory of its own.
class CBrush : public CBlockAllocated {
public:
    using VariantMap = CMap<double, CBrushVariant>;
    // Stamp positions keep 22 fractional bits.
    static constexpr int32_t kMaxSubpixelBits = 22;
    // Stamps reach at most into the stroke buffer's margin of 8 pixels on
    // each side of the clip.
    static constexpr int32_t kMaxStampSize = 16;

    // Reads a brush record. The chosen variant's stamps are refused unless
    // they are exactly 2^(2b) stamps of stampSize^2 bytes, with b in 0..22
    // and a stamp size in 0..16, so that stamping never reads past them.
    CError* read(CInputStream& input, double uiScale);
    CError* write(COutputStream& output) const;

    // The chosen variant's stamps; null when the brush has none.
    const uint8_t* stampData() const
    {
        return stamps ? stamps : (stampStorage.isEmpty() ? nullptr : stampStorage.data());
    }

    CDataBlock stampStorage;
    const uint8_t* stamps = nullptr;
    int32_t stampSize = 0;
    double stampCenter = 0.0;
    double width = 0.0;
    int32_t subpixelBits = 0;
    VariantMap variants;

private:
    CError* readVariant(CInputStream& input, bool chosen);
    CError* readStamps(CInputStream& input);
    CError* checkStamps(int64_t byteCount) const;
    void reset();
};

} // namespace zul
