#pragma once

#include "Graphics/BlendRules.h"

#include <climits>
#include <cstdint>

namespace zul {

// One colour at one weight, blended into a run of neighbouring pixels as
// fillRect's blend does per pixel: the colour bytes as rounded16 gives
// them, alpha left alone. The colour and the weight are laid out per byte
// of a pixel (alpha with weight 0, which leaves it as it is), so that a run
// blends in one loop of plain byte arithmetic that the compiler turns into
// vector code.
class CFillRun {
public:
    static constexpr int32_t kColumns = 128;

    // Lays the source out for runs of up to columns pixels (at most kColumns).
    void setSource(const uint8_t* bgr, uint32_t weight, int32_t columns = kColumns);
    // Blends count pixels (at most the columns of the source) from pixel on.
    void blend(uint8_t* __restrict pixel, int32_t count) const
    {
        const int32_t bytes = 4 * count;
        for (int32_t i = 0; i < bytes; ++i)
            pixel[i] = static_cast<uint8_t>(
                (m_weighted[i] + uint32_t(uint16_t(pixel[i])) * uint32_t(m_rest[i]) + 32768u) >> 16);
    }

    // The same where a byte's column has reached the row: its top at or
    // above it.
    void blendReached(uint8_t* __restrict pixel, const int32_t* __restrict byteTop, int32_t row, int32_t count) const
    {
        const int32_t bytes = 4 * count;
        for (int32_t i = 0; i < bytes; ++i) {
            const auto blended = static_cast<uint8_t>(
                (m_weighted[i] + uint32_t(uint16_t(pixel[i])) * uint32_t(m_rest[i]) + 32768u) >> 16);
            pixel[i] = byteTop[i] <= row ? blended : pixel[i];
        }
    }

    // The columns a fill reaches, from the first to the last with a top
    // row: the top of each for every byte of its pixel (INT32_MAX: none),
    // the highest top, and the row from which on all of them are reached
    // (INT32_MAX when one has no top).
    struct Columns {
        // False when no column has a top.
        bool take(const int32_t* top, int32_t width);

        int32_t first = 0;
        int32_t count = 0;
        int32_t highest = INT32_MAX;
        int32_t allReached = INT32_MAX;
        int32_t byteTop[4 * kColumns];
    };

private:
    // Per byte: the source times its weight, and what is left of 65536.
    // The rest is held in 16 bits, so that the multiply is the processor's
    // 16-bit one: where nothing is left to blend in (alpha, or a weight of
    // 0), 65535 with the rounding half still gives the byte back.
    uint32_t m_weighted[4 * kColumns];
    uint16_t m_rest[4 * kColumns];
};

} // namespace zul
