#pragma once

// Bitmaps and colours whose pixels tests can predict.

#include "Graphics/CColor.h"
#include "Graphics/CLinearBitmap.h"

#include <gtest/gtest.h>

namespace zul::test {

// A colour whose three ramps give every shade its own value.
inline CColor identityColor(double opacity = 1.0)
{
    CColor color;
    color.opacity = opacity;
    for (int shade = 0; shade < CColor::kShades; ++shade)
        color.red[shade] = color.green[shade] = color.blue[shade] = static_cast<uint8_t>(shade);
    return color;
}

// Every colour byte value, every alpha byte alpha.
inline void fill(CLinearBitmap& bitmap, uint8_t value, uint8_t alpha = 77)
{
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x) {
            uint8_t* pixel = bitmap.pixelAt(x, y);
            pixel[0] = pixel[1] = pixel[2] = value;
            pixel[3] = alpha;
        }
}

// The blue byte, after checking that the three colour bytes agree.
inline int valueAt(const CLinearBitmap& bitmap, int x, int y)
{
    const uint8_t* pixel = bitmap.pixelAt(x, y);
    EXPECT_TRUE(pixel[0] == pixel[1] && pixel[1] == pixel[2]) << x << "," << y;
    return pixel[0];
}

// Every byte differs from its neighbours, alpha too.
inline void scramble(CLinearBitmap& bitmap, uint32_t seed)
{
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < 4 * bitmap.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            bitmap.pixelAt(0, y)[x] = uint8_t(seed >> 24);
        }
}

inline CRectI rect(int32_t x, int32_t y, int32_t width, int32_t height)
{
    CRectI r;
    r.x = x;
    r.y = y;
    r.width = width;
    r.height = height;
    return r;
}

} // namespace zul::test
