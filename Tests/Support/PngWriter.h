#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zul {

class CLinearBitmap;

namespace test {

// Saves a bitmap as a PNG of 8-bit red, green and blue, so that what a test
// drew can be looked at. The bitmap's alpha byte is not saved: drawing leaves
// it alone, so it says nothing about the picture.
class PngWriter {
public:
    // The PNG file's bytes; empty when zlib failed.
    static std::vector<uint8_t> encode(const CLinearBitmap& bitmap);
    static bool write(const CLinearBitmap& bitmap, const std::string& path);
};

} // namespace test
} // namespace zul
