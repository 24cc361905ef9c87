#include "Graphics/CImageLayer.h"

#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/COutputStream.h"
#include "Graphics/CRunLengthCode.h"
#include "Graphics/CRunLengthEncoder.h"

#include <cmath>

namespace zul {

namespace {

// The starting distance of the nearest-variant search: a scale this far
// from the UI scale, or one that is not a number, is never chosen.
constexpr double kNoDistance = 99999.0;
constexpr int kShadeCandidates = 10;

uint32_t littleEndian32(const uint8_t* bytes)
{
    return bytes[0] | static_cast<uint32_t>(bytes[1]) << 8 | static_cast<uint32_t>(bytes[2]) << 16 |
           static_cast<uint32_t>(bytes[3]) << 24;
}

} // namespace

CError* CImageLayer::read(CInputStream& input, double uiScale)
{
    clear();
    int32_t count = 0;
    CError* error = input.readInt(colorSlot);
    if (!error)
        error = input.readInt(bytesPerPixel);
    if (!error)
        error = input.readInt(count);
    int32_t chosen = -1;
    if (!error)
        error = readScales(input, count, uiScale, chosen);
    for (int32_t i = 0; !error && i < count; ++i)
        error = readVariant(input, i == chosen);
    if (!error)
        error = CRunLengthCode::validate(codedData(), codedSize(), bytesPerPixel, geometry.codedWidth,
                                         geometry.codedHeight);
    if (error) {
        clear();
        return ZUL_ERROR_PASS(error, CString("CImageLayer::read"));
    }
    sampleShade = computeSampleShade();
    return nullptr;
}

// Only the index of the nearest scale is kept, so a count that the stream
// cannot back costs no memory before the stream runs out.
CError* CImageLayer::readScales(CInputStream& input, int32_t count, double uiScale, int32_t& chosen)
{
    double best = kNoDistance;
    for (int32_t i = 0; i < count; ++i) {
        double scale = 0.0;
        if (CError* error = input.readDouble(scale))
            return error;
        const double distance = std::fabs(scale - uiScale);
        if (distance < best) {
            best = distance;
            chosen = i;
        }
    }
    return nullptr;
}

CError* CImageLayer::readVariant(CInputStream& input, bool chosen)
{
    if (!chosen) {
        CImageLayerGeometry skipped;
        if (CError* error = skipped.read(input))
            return error;
        return input.skipDataBlock();
    }
    if (CError* error = geometry.read(input))
        return error;
    return readCurrentData(input);
}

CError* CImageLayer::readCurrentData(CInputStream& input)
{
    const auto* inPlace = static_cast<const uint8_t*>(input.getDataPtr());
    if (!inPlace)
        return input.readDataBlock(data);
    if (CError* error = input.skipDataBlock())
        return error;
    const auto size = static_cast<int32_t>(littleEndian32(inPlace));
    if (size > 0) {
        dataRef = inPlace + 4;
        dataRefSize = size;
    }
    return nullptr;
}

// The shade of the first row's first visible pixel, roughly: the ten byte
// pairs from the row's start are searched for a translucent or opaque
// header, whose second following byte is taken (with two bytes per pixel
// the shade of an opaque run's second pixel, or a translucent run's
// coverage). The bytes looked at never pass the end of the code.
int32_t CImageLayer::computeSampleShade() const
{
    const uint8_t* code = codedData();
    const int32_t size = codedSize();
    if (!code)
        return 128;
    if (CRunLengthCode::rowCount(code) == 0)
        return 255;
    const uint32_t start = CRunLengthCode::rowOffset(code, 0);
    for (int i = 0; i < kShadeCandidates; ++i) {
        const uint64_t header = start + 2u * i;
        if (header + 2 >= static_cast<uint64_t>(size))
            break;
        const int kind = code[header] & 3;
        if (kind == CRunLengthCode::kTranslucent || kind == CRunLengthCode::kOpaque)
            return code[header + 2];
    }
    return 128;
}

CError* CImageLayer::write(COutputStream& output) const
{
    CError* error = output.writeInt(colorSlot);
    if (!error)
        error = output.writeInt(bytesPerPixel);
    if (!error)
        error = output.writeInt(variants.count());
    for (auto variant = variants.begin(); variant && !error; ++variant)
        error = output.writeDouble(variant.key());
    for (auto variant = variants.begin(); variant && !error; ++variant) {
        error = variant.value().geometry.write(output);
        if (!error)
            error = output.writeDataBlock(variant.value().data);
    }
    return ZUL_ERROR_PASS(error, CString("CImageLayer::write"));
}

void CImageLayer::clear()
{
    data.releaseStorage();
    dataRef = nullptr;
    dataRefSize = 0;
    geometry = CImageLayerGeometry();
}

bool CImageLayer::encode(double scale, int32_t slot, const Source& source, int32_t pixelForm, bool intoVariants)
{
    CDataBlock code;
    CRunLengthEncoder encoder(pixelForm, source.srcBitsPerPixel);
    if (!encoder.encode(source.pixels, source.width, source.rows, code))
        return false;
    CImageLayerGeometry built;
    built.fullWidth = source.width + source.extraWidth;
    built.fullHeight = source.rows + source.extraHeight;
    built.advance = std::round(source.advance);
    built.codedX = source.codedX;
    built.codedY = source.codedY;
    built.codedWidth = source.width;
    built.codedHeight = source.rows;
    if (intoVariants) {
        VariantMap::Node* variant = variants.findOrInsert(scale);
        if (!variant)
            return false;
        variant->value.geometry = built;
        variant->value.data.takeOver(code);
    } else {
        clear();
        geometry = built;
        data.takeOver(code);
    }
    colorSlot = slot;
    bytesPerPixel = pixelForm;
    return true;
}

} // namespace zul
