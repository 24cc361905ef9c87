#pragma once

#include "Core/Allocator.h"
#include "Core/CDataBlock.h"
#include "Core/CMap.h"
#include "Graphics/CImageLayerGeometry.h"
#include "Graphics/CImageLayerVariant.h"

#include <cstdint>

namespace zul {

class CError;
class CInputStream;
class COutputStream;

// One run-length coded picture, drawn in the colour of a view's colour slot.
// A loaded layer holds only the variant nearest to the UI scale (its
// current variant); a layer built for saving holds every scale's variant.
// Loaded from memory (the embedded resources, mapped for the life of the
// library) it references the coded bytes in place instead of copying them.
class CImageLayer : public CBlockAllocated {
public:
    using VariantMap = CMap<double, CImageLayerVariant>;

    // A pixel area to encode: rows of width pixels following one another
    // without gaps, 32 bits (blue, green, red, alpha) or 24 (no alpha) each.
    struct Source {
        const uint8_t* pixels = nullptr;
        int32_t width = 0;
        int32_t rows = 0;
        int32_t srcBitsPerPixel = 32;
        // Position of the area in the picture.
        int32_t codedX = 0;
        int32_t codedY = 0;
        // The nominal size is the area's plus these.
        int32_t extraWidth = 0;
        int32_t extraHeight = 0;
        // Taken to the nearest whole number, halves away from zero.
        double advance = 0.0;
    };

    // Reads a stored layer, keeping the variant nearest to uiScale (the first
    // of equally near ones). The chosen variant's code is checked before the
    // layer takes it: a layer whose code could lead a reader outside it is
    // refused, and left without data.
    CError* read(CInputStream& input, double uiScale);
    // Writes colour slot, pixel form and the variants in ascending scale
    // order; the current variant is not written.
    CError* write(COutputStream& output) const;
    // Drops the current variant's data and geometry.
    void clear();

    // Codes the area with bytesPerPixel (1, 2 or 4) into the current variant,
    // or with intoVariants into the variant of scale. False, the layer
    // unchanged, when memory ran out.
    bool encode(double scale, int32_t colorSlot, const Source& source, int32_t bytesPerPixel, bool intoVariants);

    // The current variant's code: in place in the stream's memory, else the
    // owned copy; empty (null, 0) when there is none.
    const uint8_t* codedData() const { return dataRef ? dataRef : (data.isEmpty() ? nullptr : data.data()); }
    int32_t codedSize() const { return dataRef ? dataRefSize : data.size(); }

    int32_t colorSlot = 0;
    CDataBlock data;
    const uint8_t* dataRef = nullptr;
    int32_t dataRefSize = 0;
    VariantMap variants;
    // A shade representative of the layer, for views that need one colour
    // for a whole image (frames).
    int32_t sampleShade = 128;
    int32_t bytesPerPixel = 0;
    CImageLayerGeometry geometry;

private:
    CError* readScales(CInputStream& input, int32_t count, double uiScale, int32_t& chosen);
    CError* readVariant(CInputStream& input, bool chosen);
    CError* readCurrentData(CInputStream& input);
    int32_t computeSampleShade() const;
};

} // namespace zul
