#pragma once

#include "Core/Allocator.h"
#include "Graphics/CRectI.h"

#include <cstdint>
#include <memory>

namespace zul {

class CBrush;
class CColor;
class CError;
class CFillRun;
class CImageLayer;
class CStrokeRasterizer;

// A point of the curve operations; an integer offset is added to every point
// (minus a tile's origin, so that window coordinates land in the tile).
struct CPointD {
    double x = 0.0;
    double y = 0.0;
};

// The editor's drawing surface: 32-bit pixels (blue, green, red, alpha),
// rows top to bottom without gaps. Every operation blends in integer fixed
// point with fixed rounding, so the same call gives the same pixels on every
// target; each touches only the rectangle or clip it is given, which the
// caller keeps inside the bitmap. Drawing writes the colour bytes and leaves
// alpha alone, except for xorRect, blendRect and the copies.
class CLinearBitmap : public CBlockAllocated {
public:
    // Strokes place stamps in 22-bit fixed point, which reaches 512 pixels.
    static constexpr int32_t kMaxStrokeTargetSize = 511;

    CLinearBitmap();
    virtual ~CLinearBitmap();
    CLinearBitmap(const CLinearBitmap&) = delete;
    CLinearBitmap& operator=(const CLinearBitmap&) = delete;

    // New pixels, not initialised; the same size keeps the pixels, a zero or
    // negative edge empties the bitmap.
    virtual CError* resize(int32_t newWidth, int32_t newHeight);
    void copyFrom(const CLinearBitmap& source);
    void copyRect(const CLinearBitmap& source, const CRectI& rect);

    void fillRect(const CRectI& rect, const CColor& color, int32_t shade, double opacity);
    // Composites the layer's current variant with its origin at (x, y).
    void drawImageLayer(const CImageLayer& layer, int32_t x, int32_t y, const CRectI& clip, const CColor& color,
                        double opacity);
    void xorRect(const CRectI& rect, uint8_t alphaMask, uint8_t redMask, uint8_t greenMask, uint8_t blueMask);
    // One-pixel lines between consecutive points; a shade outside 0..255
    // draws white.
    void drawPolyline(const CPointD* points, int32_t count, int32_t ox, int32_t oy, const CRectI& clip,
                      const CColor& color, int32_t shade, double opacity);
    // Fills the column of each point from the point down to the clip's bottom.
    void fillBelowPolyline(const CPointD* points, int32_t count, int32_t ox, int32_t oy, const CRectI& clip,
                           const CColor& color, int32_t shade, double opacity);
    // A brush stroke along the points. Refused for bitmaps wider or higher
    // than kMaxStrokeTargetSize, and when the rasteriser has no memory.
    CError* strokePolyline(const CPointD* points, int32_t count, int32_t ox, int32_t oy, const CBrush& brush,
                           const CRectI& clip, const CColor& color, int32_t shade, double opacity);
    // Blends the source's rectangle into the same rectangle, all four bytes;
    // nothing when the sizes differ.
    void blendRect(const CLinearBitmap& source, double opacity, const CRectI& rect);

    uint8_t* pixels() { return m_pixels; }
    const uint8_t* pixels() const { return m_pixels; }
    uint8_t* pixelAt(int32_t x, int32_t y) { return m_pixels + static_cast<size_t>(y) * m_stride + 4 * x; }
    const uint8_t* pixelAt(int32_t x, int32_t y) const { return m_pixels + static_cast<size_t>(y) * m_stride + 4 * x; }
    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }
    int32_t stride() const { return m_stride; }
    const CStrokeRasterizer* rasterizer() const { return m_rasterizer.get(); }

protected:
    // For forms whose pixels belong to someone else (a DIB section): the
    // bitmap uses the pixels without owning them and forgets them unfreed.
    void attachPixels(uint8_t* pixels, int32_t width, int32_t height);
    void detachPixels();

private:
    void freePixels();
    void drawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const uint8_t* source, uint32_t weight);
    void fillColumnsBelow(const CPointD* points, int32_t count, int32_t ox, int32_t oy, const CRectI& part,
                          const CFillRun& run);

    uint8_t* m_pixels = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_stride = 0;
    std::unique_ptr<CStrokeRasterizer> m_rasterizer;
};

} // namespace zul
