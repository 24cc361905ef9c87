/*
 * Checks run-length coded image data and expands it into four-byte pixels. validate tests the row
 * count, the row table and then the runs of each row, in that order, since each step reads only
 * what the earlier ones have shown to be present. decode makes no such tests, so it needs data
 * that validate accepted with the same pixel form and sizes.
 */
#include "Graphics/CRunLengthCode.h"

#include "Core/CError.h"
#include "Core/CString.h"

#include <cstring>

namespace zul {

namespace {

CError* invalidCode(const char* what, int row)
{
    return ZUL_ERROR(CString(), "@zulstr_CRunLengthCode_validate_Invalid Invalid image layer data: %1 (row %2).",
                     CString(what), CString::fromInt(row));
}

} // namespace

CError* CRunLengthCode::validate(const uint8_t* data, int32_t size, int bytesPerPixel, int32_t codedWidth,
                                 int32_t codedHeight)
{
    if (size == 0)
        return nullptr;
    if (!isPixelForm(bytesPerPixel))
        return invalidCode("pixel form", -1);
    // The size is tested first, as rowCount reads two bytes. A height above 65535 fails here,
    // since the stored count has 16 bits.
    if (size < 2 || codedWidth < 0 || codedHeight < 0 || rowCount(data) != static_cast<uint32_t>(codedHeight))
        return invalidCode("row count", -1);
    if (size - 2 < 4 * static_cast<int64_t>(codedHeight))
        return invalidCode("row table", -1);
    for (int row = 0; row < codedHeight; ++row)
        if (CError* error = validateRow(data, size, rowOffset(data, row), bytesPerPixel, codedWidth, row))
            return error;
    return nullptr;
}

CError* CRunLengthCode::validateRow(const uint8_t* data, int32_t size, uint32_t offset, int bytesPerPixel,
                                    int32_t codedWidth, int row)
{
    if (offset == 0)
        return nullptr;
    if (offset >= static_cast<uint32_t>(size))
        return invalidCode("row offset", row);
    int64_t at = offset;
    int64_t covered = 0;
    while (covered < codedWidth) {
        // A header with bit 2 set takes a second byte, which must exist before readHeader reads
        // it.
        if (at >= size || ((data[at] & 4) && at + 1 >= size))
            return invalidCode("run header", row);
        Run run;
        const int64_t payload = readHeader(data + at, bytesPerPixel, run) - data;
        if (run.kind == kInvalid)
            return invalidCode("run kind", row);
        // A run of length 0 adds no columns, but at still moves past its header, so the loop ends.
        covered += run.length;
        at = payload + static_cast<int64_t>(run.length) * run.pixelBytes;
        if (covered > codedWidth || at > size)
            return invalidCode("run length", row);
    }
    return nullptr;
}

void CRunLengthCode::decode(const uint8_t* data, int bytesPerPixel, int32_t width, int32_t rows, uint8_t* pixels)
{
    // Transparent runs and rows with offset 0 rely on this clearing, as nothing is written for
    // them.
    std::memset(pixels, 0, static_cast<size_t>(width) * static_cast<size_t>(rows) * 4);
    for (int row = 0; row < rows; ++row)
        if (const uint32_t offset = rowOffset(data, row))
            decodeRow(data + offset, bytesPerPixel, width, pixels + static_cast<size_t>(row) * width * 4);
}

void CRunLengthCode::decodeRow(const uint8_t* p, int bytesPerPixel, int32_t width, uint8_t* pixels)
{
    for (int32_t x = 0; x < width;) {
        Run run;
        p = readHeader(p, bytesPerPixel, run);
        for (int i = 0; i < run.length && x < width; ++i, ++x, p += run.pixelBytes) {
            // The loop header still advances x; p stays, as these runs have no payload.
            if (run.kind == kTransparent)
                continue;
            uint8_t* pixel = pixels + 4 * x;
            const uint8_t shade = bytesPerPixel == 2 ? p[0] : 255;
            pixel[0] = bytesPerPixel == 4 ? p[0] : shade;
            pixel[1] = bytesPerPixel == 4 ? p[1] : shade;
            pixel[2] = bytesPerPixel == 4 ? p[2] : shade;
            // Coverage is the last payload byte: p[0], p[1] or p[3] for forms 1, 2 and 4.
            pixel[3] = run.kind == kOpaque ? 255 : p[run.pixelBytes - 1];
        }
    }
}

} // namespace zul
