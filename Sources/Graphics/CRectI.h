#pragma once

#include <cstdint>

namespace zul {

// A rectangle in bitmap pixels: columns x .. x + width - 1, rows y .. y + height - 1.
struct CRectI {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

} // namespace zul
