#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zul {

// A picture of 32-bit pixels in the byte order the skin's code reads and
// the bitmaps draw: blue, green, red, alpha (not premultiplied), written as PNG.
struct CPngFile {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;

    bool write(const std::string& path, std::string& message) const;

    void resize(int32_t newWidth, int32_t newHeight)
    {
        width = newWidth;
        height = newHeight;
        pixels.assign(static_cast<size_t>(newWidth) * static_cast<size_t>(newHeight) * 4, 0);
    }
    uint8_t* at(int32_t x, int32_t y) { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
};

} // namespace zul
