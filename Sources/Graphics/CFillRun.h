#pragma once

#include "Graphics/BlendRules.h"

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

    void setSource(const uint8_t* bgr, uint32_t weight);
    // Blends count pixels (at most kColumns) from pixel on.
    void blend(uint8_t* __restrict pixel, int32_t count) const
    {
        const int32_t bytes = 4 * count;
        for (int32_t i = 0; i < bytes; ++i)
            pixel[i] = static_cast<uint8_t>((m_weighted[i] + pixel[i] * m_rest[i] + 32768u) >> 16);
    }

private:
    // Per byte: the source times its weight, and what is left of 65536.
    uint32_t m_weighted[4 * kColumns];
    uint32_t m_rest[4 * kColumns];
};

} // namespace zul
