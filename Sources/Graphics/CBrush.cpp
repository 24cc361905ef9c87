/*
 * Reads and writes brush records: width, sub-pixel bits and variant count, then the scales of all
 * variants, then their bodies in the same order. Because the scales come first, read settles on
 * the nearest variant before it meets a body, keeps that body and skips the others. Reading fills
 * the stamp fields, while writing takes its bodies from the variants map.
 */
#include "Graphics/CBrush.h"

#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/COutputStream.h"
#include "Core/CString.h"

#include <cmath>

namespace zul {

namespace {

// The starting distance of the nearest-variant search, as for image layers.
constexpr double kNoDistance = 99999.0;

// Put together byte by byte, so neither the alignment of the bytes nor the processor's byte order
// matters.
uint32_t littleEndian32(const uint8_t* bytes)
{
    return bytes[0] | static_cast<uint32_t>(bytes[1]) << 8 | static_cast<uint32_t>(bytes[2]) << 16 |
           static_cast<uint32_t>(bytes[3]) << 24;
}

} // namespace

void CBrush::reset()
{
    stampStorage.releaseStorage();
    stamps = nullptr;
    stampSize = 0;
    stampCenter = 0.0;
    width = 0.0;
    subpixelBits = 0;
}

CError* CBrush::read(CInputStream& input, double uiScale)
{
    reset();
    int32_t count = 0;
    CError* error = input.readDouble(width);
    if (!error)
        error = input.readInt(subpixelBits);
    if (!error)
        error = input.readInt(count);
    // Checked before the bodies because checkStamps shifts by twice this number: 22 bits and
    // stamps of 16 pixels give 2^44 x 256 = 2^52 bytes, which still fits 64 bits.
    if (!error && count > 0 && (subpixelBits < 0 || subpixelBits > kMaxSubpixelBits))
        error = ZUL_ERROR(CString(), "@zulstr_CBrush_read_SubpixelBits A brush of %1 sub-pixel bits is refused.",
                          CString::fromInt(subpixelBits));
    int32_t chosen = -1;
    // The strict comparison below keeps the first of two equally near scales: at a UI scale of
    // 1.25, a stored 1.0 wins over a later 1.5. If no scale comes nearer than this start, chosen
    // stays -1 and every body is skipped.
    double best = kNoDistance;
    for (int32_t i = 0; !error && i < count; ++i) {
        double scale = 0.0;
        error = input.readDouble(scale);
        if (!error && std::fabs(scale - uiScale) < best) {
            best = std::fabs(scale - uiScale);
            chosen = i;
        }
    }
    for (int32_t i = 0; !error && i < count; ++i)
        error = readVariant(input, i == chosen);
    // An error in a body after the chosen one also empties the stamp fields, so a failed read
    // leaves no stamps to draw with.
    if (error)
        reset();
    return ZUL_ERROR_PASS(error, CString("CBrush::read"));
}

CError* CBrush::readVariant(CInputStream& input, bool chosen)
{
    int32_t size = 0;
    double center = 0.0;
    if (CError* error = input.readInt(size))
        return error;
    if (CError* error = input.readDouble(center))
        return error;
    // Size and centre are read for a skipped variant too, since they stand before its data block
    // in the stream.
    if (!chosen)
        return input.skipDataBlock();
    stampSize = size;
    stampCenter = center;
    return readStamps(input);
}

// The byte count is read once, by the block read or skip itself.
CError* CBrush::readStamps(CInputStream& input)
{
    // Taken before the skip, while it still points at the block's 4-byte length. The stamps kept
    // this way belong to the stream's memory, which must outlive their use.
    const auto* inPlace = static_cast<const uint8_t*>(input.getDataPtr());
    if (!inPlace) {
        if (CError* error = input.readDataBlock(stampStorage))
            return error;
        return checkStamps(stampStorage.size());
    }
    if (CError* error = input.skipDataBlock())
        return error;
    const uint32_t count = littleEndian32(inPlace);
    if (CError* error = checkStamps(count))
        return error;
    stamps = count ? inPlace + 4 : nullptr;
    return nullptr;
}

CError* CBrush::checkStamps(int64_t byteCount) const
{
    const bool sized = stampSize >= 0 && stampSize <= kMaxStampSize;
    // Phases times stamp area: 2 sub-pixel bits and stamps of 5 pixels need 16 x 25 = 400 bytes. A
    // size out of range gives -1, which then appears in the message.
    const int64_t expected = sized ? (int64_t{1} << (2 * subpixelBits)) * stampSize * stampSize : -1;
    if (sized && byteCount == expected)
        return nullptr;
    return ZUL_ERROR(CString(), "@zulstr_CBrush_read_StampBytes A brush's stamps of size %1 hold %2 bytes, not %3.",
                     CString::fromInt(stampSize), CString::fromInt64(byteCount), CString::fromInt64(expected));
}

CError* CBrush::write(COutputStream& output) const
{
    CError* error = output.writeDouble(width);
    if (!error)
        error = output.writeInt(subpixelBits);
    if (!error)
        error = output.writeInt(variants.count());
    // All keys go out before the first body, the order read depends on.
    for (auto variant = variants.begin(); variant && !error; ++variant)
        error = output.writeDouble(variant.key());
    for (auto variant = variants.begin(); variant && !error; ++variant) {
        error = output.writeInt(variant.value().stampSize);
        if (!error)
            error = output.writeDouble(variant.value().stampCenter);
        if (!error)
            error = output.writeDataBlock(variant.value().stamps);
    }
    return ZUL_ERROR_PASS(error, CString("CBrush::write"));
}

} // namespace zul
