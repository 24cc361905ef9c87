#pragma once

#include "Graphics/CColor.h"

#include <cmath>
#include <cstdint>

namespace zul::blend {

// The fixed-point blends of the drawing operations, per colour byte c with
// source s. Every intermediate value is a non-negative 32-bit integer, so
// each shift is a floor division.
constexpr uint32_t kOne8 = 256;
constexpr uint32_t kOne15 = 32768;
constexpr uint32_t kOne16 = 65536;
constexpr uint32_t kOne23 = 1u << 23;

inline uint8_t weighted8(uint32_t s, uint32_t c, uint32_t a)
{
    return static_cast<uint8_t>((s * a + c * (kOne8 - a)) >> 8);
}
inline uint8_t weighted15(uint32_t s, uint32_t c, uint32_t v)
{
    return static_cast<uint8_t>((s * v + c * (kOne15 - v)) >> 15);
}
inline uint8_t rounded16(uint32_t s, uint32_t c, uint32_t w)
{
    return static_cast<uint8_t>((s * w + c * (kOne16 - w) + 32768) >> 16);
}
inline uint8_t weighted23(uint32_t s, uint32_t c, uint32_t w)
{
    return static_cast<uint8_t>((static_cast<uint64_t>(s) * w + static_cast<uint64_t>(c) * (kOne23 - w)) >> 23);
}

// Round half away from zero of value, held to low .. high (a value that is
// no number gives low).
inline int64_t roundedWithin(double value, int64_t low, int64_t high)
{
    if (!(value >= static_cast<double>(low)))
        return low;
    if (value >= static_cast<double>(high))
        return high;
    return static_cast<int64_t>(std::round(value));
}

// Floor of value held to low .. high, likewise.
inline int64_t flooredWithin(double value, int64_t low, int64_t high)
{
    if (!(value >= static_cast<double>(low)))
        return low;
    if (value >= static_cast<double>(high))
        return high;
    return static_cast<int64_t>(std::floor(value));
}

// Blue, green, red of a colour at a shade (0..255).
inline void colorAt(const CColor& color, int32_t shade, uint8_t* bgr)
{
    bgr[0] = color.blue[shade];
    bgr[1] = color.green[shade];
    bgr[2] = color.red[shade];
}

} // namespace zul::blend
