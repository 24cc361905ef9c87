/*
 * Manages a block of four-byte pixels and fills, inverts, copies and blends rectangles of it row
 * by row. The rectangle loops find each row with pixelAt and do no clipping of their own. Strokes
 * go through a rasterizer that is kept between calls, first stamping the shape and then
 * compositing it into the pixels.
 */
#include "Graphics/CLinearBitmap.h"

#include "Core/CError.h"
#include "Core/CString.h"
#include "Graphics/BlendRules.h"
#include "Graphics/CColor.h"
#include "Graphics/CStrokeRasterizer.h"

#include <cstring>

namespace zul {

// Defined here, where CStrokeRasterizer is a complete type, because the header only declares it
// and unique_ptr needs the full type to delete it.
CLinearBitmap::CLinearBitmap() = default;

CLinearBitmap::~CLinearBitmap()
{
    freePixels();
}

void CLinearBitmap::freePixels()
{
    if (m_pixels)
        freeBlock(m_pixels);
    m_pixels = nullptr;
    // The size is zeroed with the pointer, so a later resize to the old size allocates again
    // instead of taking its early return.
    m_width = m_height = m_stride = 0;
}

CError* CLinearBitmap::resize(int32_t newWidth, int32_t newHeight)
{
    if (newWidth == m_width && newHeight == m_height)
        return nullptr;
    // The old pixels go before the new block is requested, so a failed allocation leaves the
    // bitmap empty.
    freePixels();
    if (newWidth <= 0 || newHeight <= 0)
        return nullptr;
    // Computed in 64 bits so that an oversized request is noticed: 40000 x 40000 needs
    // 6,400,000,000 bytes, more than UINT32_MAX, and fails without the allocator being called.
    const uint64_t bytes = static_cast<uint64_t>(newWidth) * 4 * static_cast<uint64_t>(newHeight);
    void* block = bytes <= UINT32_MAX ? allocBlock(static_cast<uint32_t>(bytes)) : nullptr;
    if (!block)
        return ZUL_ERROR(CString(), "@zulstr_CLinearBitmap_resize_OutOfMemory Unable to allocate a bitmap of %1 x %2.",
                         CString::fromInt(newWidth), CString::fromInt(newHeight));
    m_pixels = static_cast<uint8_t*>(block);
    m_width = newWidth;
    m_height = newHeight;
    m_stride = newWidth * 4;
    return nullptr;
}

void CLinearBitmap::copyFrom(const CLinearBitmap& source)
{
    if (source.m_width != m_width || source.m_height != m_height) {
        if (CError* error = resize(source.m_width, source.m_height)) {
            delete error;
            return;
        }
    }
    // Two empty bitmaps have matching sizes and get here with null pixels, which must not reach
    // memcpy.
    if (m_pixels)
        std::memcpy(m_pixels, source.m_pixels, static_cast<size_t>(m_stride) * m_height);
}

void CLinearBitmap::copyRect(const CLinearBitmap& source, const CRectI& rect)
{
    if (source.m_width != m_width || source.m_height != m_height) {
        if (CError* error = resize(source.m_width, source.m_height)) {
            delete error;
            return;
        }
    }
    for (int32_t y = rect.y; y < rect.y + rect.height; ++y)
        std::memcpy(pixelAt(rect.x, y), source.pixelAt(rect.x, y), static_cast<size_t>(rect.width) * 4);
}

void CLinearBitmap::fillRect(const CRectI& rect, const CColor& color, int32_t shade, double opacity)
{
    // The weight keeps only its low 8 bits, as the skin's drawing always did.
    const auto a =
        static_cast<uint32_t>(blend::roundedWithin(opacity * 255.0 * color.opacity, -(1ll << 40), 1ll << 40) & 255);
    if (a == 0)
        return;
    uint8_t s[3];
    blend::colorAt(color, shade, s);
    for (int32_t y = rect.y; y < rect.y + rect.height; ++y) {
        uint8_t* pixel = pixelAt(rect.x, y);
        // At weight 255 the shade is stored unchanged, without blending; c stops at 2, so the
        // alpha byte in position 3 is kept.
        for (int32_t x = 0; x < rect.width; ++x, pixel += 4)
            for (int c = 0; c < 3; ++c)
                pixel[c] = a == 255 ? s[c] : blend::weighted8(s[c], pixel[c], a);
    }
}

void CLinearBitmap::xorRect(const CRectI& rect, uint8_t alphaMask, uint8_t redMask, uint8_t greenMask, uint8_t blueMask)
{
    // The masks are put in the bytes' memory order, the reverse of the parameters. Repeating the
    // same call restores the former pixels.
    const uint8_t masks[4] = {blueMask, greenMask, redMask, alphaMask};
    for (int32_t y = rect.y; y < rect.y + rect.height; ++y) {
        uint8_t* pixel = pixelAt(rect.x, y);
        for (int32_t x = 0; x < rect.width; ++x, pixel += 4)
            for (int c = 0; c < 4; ++c)
                pixel[c] ^= masks[c];
    }
}

void CLinearBitmap::blendRect(const CLinearBitmap& source, double opacity, const CRectI& rect)
{
    // A bitmap blended into itself stays as it is.
    if (source.m_width != m_width || source.m_height != m_height || &source == this)
        return;
    // Opacity becomes a fixed-point weight in units of 1/65536, so 0.25 gives 16384.
    const auto w = static_cast<uint32_t>(blend::roundedWithin(opacity * 65536.0, 0, blend::kOne16));
    // A row is handled as plain bytes because all four channels take the same weight; 10 pixels
    // make 40 steps.
    const int32_t bytes = rect.width * 4;
    for (int32_t y = rect.y; y < rect.y + rect.height; ++y) {
        // Two bitmaps never share pixels; saying so lets the row vectorise.
        uint8_t* __restrict pixel = pixelAt(rect.x, y);
        const uint8_t* __restrict from = source.pixelAt(rect.x, y);
        for (int32_t i = 0; i < bytes; ++i)
            pixel[i] = blend::rounded16(from[i], pixel[i], w);
    }
}

CError* CLinearBitmap::strokePolyline(const CPointD* points, int32_t count, int32_t ox, int32_t oy, const CBrush& brush,
                                      const CRectI& clip, const CColor& color, int32_t shade, double opacity)
{
    if (m_width > kMaxStrokeTargetSize || m_height > kMaxStrokeTargetSize)
        return ZUL_ERROR(CString(),
                         "@zulstr_CLinearBitmap_strokePolyline_TooLarge Strokes are drawn into bitmaps of at most %1 "
                         "pixels a side, not %2 x %3.",
                         CString::fromInt(kMaxStrokeTargetSize), CString::fromInt(m_width), CString::fromInt(m_height));
    // Created at the first stroke, so a bitmap without strokes carries no rasterizer.
    if (!m_rasterizer)
        m_rasterizer.reset(new CStrokeRasterizer);
    // Prepared with the current size for each stroke, since resize may have run since the last one
    // and does not touch the rasterizer.
    if (!m_rasterizer || !m_rasterizer->prepare(m_width, m_height))
        return ZUL_ERROR(CString(), "@zulstr_CLinearBitmap_strokePolyline_OutOfMemory No memory for a stroke.");
    // Stamping has to come first: it receives only the shape and the clip, while colour, shade,
    // opacity and the target bitmap enter with composite.
    m_rasterizer->stampStroke(points, count, ox, oy, brush, clip);
    m_rasterizer->composite(*this, clip, color, shade, opacity);
    return nullptr;
}

} // namespace zul
