/*
 * Turns a bitmap into a complete PNG in memory and can save it to disk. encode lays out the rows,
 * packs them with zlib and puts the chunks behind the file signature; write stores that result and
 * reports failure as false.
 */
#include "Support/PngWriter.h"

#include "Graphics/CLinearBitmap.h"

#include <zlib.h>

#include <cstdio>

namespace zul::test {

namespace {

void putBigEndian32(std::vector<uint8_t>& out, uint32_t value)
{
    // Highest byte first, as PNG stores its numbers: 400 (0x190) becomes 0, 0, 1, 0x90.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

// A chunk: length, type, data, and the CRC of type and data.
void putChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    putBigEndian32(out, static_cast<uint32_t>(data.size()));
    // Taken after the length is written, so the checksum starts at the type.
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const auto crc = static_cast<uint32_t>(::crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start)));
    putBigEndian32(out, crc);
}

// Rows of filter byte 0 and red, green, blue.
std::vector<uint8_t> rawRows(const CLinearBitmap& bitmap)
{
    std::vector<uint8_t> raw;
    // One filter byte and three colour bytes per pixel: a 2 x 2 bitmap needs 2 * (1 + 6) = 14
    // bytes.
    raw.reserve(static_cast<size_t>(bitmap.height()) * (1 + 3 * static_cast<size_t>(bitmap.width())));
    for (int32_t y = 0; y < bitmap.height(); ++y) {
        raw.push_back(0);
        for (int32_t x = 0; x < bitmap.width(); ++x) {
            const uint8_t* pixel = bitmap.pixelAt(x, y);
            // The bitmap keeps blue first, so the colour bytes are swapped.
            raw.insert(raw.end(), {pixel[2], pixel[1], pixel[0]});
        }
    }
    return raw;
}

} // namespace

std::vector<uint8_t> PngWriter::encode(const CLinearBitmap& bitmap)
{
    const std::vector<uint8_t> raw = rawRows(bitmap);
    // This is the upper bound for the packed data; compress2 replaces it with the true size, to
    // which the buffer is then cut.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
        return {};
    packed.resize(packedSize);
    std::vector<uint8_t> header;
    putBigEndian32(header, static_cast<uint32_t>(bitmap.width()));
    putBigEndian32(header, static_cast<uint32_t>(bitmap.height()));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8 bits, truecolour, deflate, no filter set, no interlace
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    putChunk(png, "IHDR", header);
    putChunk(png, "IDAT", packed);
    putChunk(png, "IEND", {});
    return png;
}

bool PngWriter::write(const CLinearBitmap& bitmap, const std::string& path)
{
    const std::vector<uint8_t> png = encode(bitmap);
    // An empty encoding opens no file, so one already at the path isn't truncated.
    std::FILE* file = png.empty() ? nullptr : std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    // fclose comes first in the condition so that the file is closed even after a short write. Its
    // result counts because buffered bytes may fail only then.
    return std::fclose(file) == 0 && written;
}

} // namespace zul::test
