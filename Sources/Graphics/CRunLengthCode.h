#pragma once

#include <cstdint>

namespace zul {

class CError;

// The row-wise run-length code of an image layer, read side. The data
// starts with a u16 row count and a u32 offset per row (0: nothing visible
// in the row); a row is a sequence of runs covering the coded width, each a
// one-byte header (bit 2 clear: bits 3-7 the length) or a two-byte one (bit 2
// set: bits 3-15), kind in bits 0-1, then its payload.
class CRunLengthCode {
public:
    enum Kind { kTransparent = 0, kTranslucent = 1, kOpaque = 2, kInvalid = 3 };
    static constexpr int kMaxRunLength = 8191;
    static constexpr int kMaxShortRunLength = 31;
    static constexpr int kMaxRows = 65535;

    struct Run {
        int kind;
        int length;
        // Payload bytes per pixel of this run.
        int pixelBytes;
    };

    // Payload bytes per pixel of a run of that kind in a layer of
    // bytesPerPixel (1, 2 or 4).
    static int payloadBytes(int kind, int bytesPerPixel)
    {
        return kind == kTranslucent ? bytesPerPixel : (kind == kOpaque ? bytesPerPixel - 1 : 0);
    }
    static bool isPixelForm(int bytesPerPixel)
    {
        return bytesPerPixel == 1 || bytesPerPixel == 2 || bytesPerPixel == 4;
    }

    static uint32_t rowCount(const uint8_t* data) { return data[0] | static_cast<uint32_t>(data[1]) << 8; }
    static uint32_t rowOffset(const uint8_t* data, int row)
    {
        const uint8_t* entry = data + 2 + 4 * row;
        return entry[0] | static_cast<uint32_t>(entry[1]) << 8 | static_cast<uint32_t>(entry[2]) << 16 |
               static_cast<uint32_t>(entry[3]) << 24;
    }
    // Reads the header at p; returns the first payload byte.
    static const uint8_t* readHeader(const uint8_t* p, int bytesPerPixel, Run& run)
    {
        uint32_t header = p[0];
        if (header & 4)
            header |= static_cast<uint32_t>(p[1]) << 8;
        run.kind = static_cast<int>(header & 3);
        run.length = static_cast<int>(header >> 3);
        run.pixelBytes = payloadBytes(run.kind, bytesPerPixel);
        return p + ((header & 4) ? 2 : 1);
    }

    // Checks that the code can be drawn without reading outside size bytes:
    // the row count equals codedHeight, every stored row begins inside the
    // data and its runs (no kind 3) cover exactly codedWidth pixels with
    // headers and payloads inside the data. Empty data is valid (it draws
    // nothing).
    static CError* validate(const uint8_t* data, int32_t size, int bytesPerPixel, int32_t codedWidth,
                            int32_t codedHeight);

    // Expands the code into width x rows pixels of four bytes (blue, green,
    // red, alpha): translucent and opaque pixels as the encoder read them
    // (a shade in all three colour bytes, 255 for coverage-only layers;
    // opaque alpha 255), transparent ones all zero. The code must be valid.
    static void decode(const uint8_t* data, int bytesPerPixel, int32_t width, int32_t rows, uint8_t* pixels);

private:
    static CError* validateRow(const uint8_t* data, int32_t size, uint32_t offset, int bytesPerPixel,
                               int32_t codedWidth, int row);
    static void decodeRow(const uint8_t* p, int bytesPerPixel, int32_t width, uint8_t* pixels);
};

} // namespace zul
