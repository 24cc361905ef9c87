/*
 * Turns rows of pixels into the run-length code that CRunLengthCode reads. encode writes the row
 * count and a table of zero offsets, then appends each visible row and fills in its offset. Within
 * a row, the payload of one run gathers in m_scratch until finishRun knows the length and can
 * write header and payload. A failed allocation sets m_failed, which turns later writes into
 * no-ops, so encode tests it between rows and at the end instead of after each write.
 */
#include "Graphics/CRunLengthEncoder.h"

#include "Core/Allocator.h"
#include "Core/CDataBlock.h"

#include <cstring>

namespace zul {

namespace {

constexpr uint32_t kGrowthStep = 8192;

} // namespace

CRunLengthEncoder::CRunLengthEncoder(int bytesPerPixel, int srcBitsPerPixel)
    : m_bytesPerPixel(bytesPerPixel), m_sourceStep(srcBitsPerPixel / 8)
{
}

CRunLengthEncoder::~CRunLengthEncoder()
{
    if (m_output)
        freeBlock(m_output);
}

bool CRunLengthEncoder::encode(const uint8_t* pixels, int32_t width, int32_t rows, CDataBlock& output)
{
    m_size = 0;
    m_failed = false;
    // The count field has 16 bits, so rows must not exceed kMaxRows.
    const uint8_t rowCount[2] = {static_cast<uint8_t>(rows), static_cast<uint8_t>(rows >> 8)};
    append(rowCount, 2);
    // The whole table comes before the first row: with 3 rows it ends at byte 14, the offset of
    // the first visible row.
    for (int32_t row = 0; row < rows; ++row)
        putOffset(row, 0);
    const size_t rowBytes = static_cast<size_t>(width) * m_sourceStep;
    for (int32_t row = 0; row < rows && !m_failed; ++row) {
        const uint8_t* source = pixels + rowBytes * row;
        if (isRowEmpty(source, width))
            continue;
        putOffset(row, m_size);
        encodeRow(source, width);
    }
    if (m_failed)
        return false;
    // Exactly the bytes written: the block is cut to its length.
    auto* exact = static_cast<uint8_t*>(reallocBlock(m_output, m_size ? m_size : 1));
    if (!exact)
        return false;
    output.adopt(exact, static_cast<int>(m_size));
    // The block now belongs to output; without this the destructor would free it too.
    m_output = nullptr;
    m_capacity = 0;
    return true;
}

int CRunLengthEncoder::kindOf(const uint8_t* pixel) const
{
    // Without alpha a pixel has no fourth byte to read.
    if (m_sourceStep < 4)
        return CRunLengthCode::kOpaque;
    if (pixel[3] < kTransparentBelow)
        return CRunLengthCode::kTransparent;
    return pixel[3] >= kOpaqueFrom ? CRunLengthCode::kOpaque : CRunLengthCode::kTranslucent;
}

bool CRunLengthEncoder::isRowEmpty(const uint8_t* row, int32_t width) const
{
    for (int32_t x = 0; x < width; ++x)
        if (kindOf(row + x * m_sourceStep) != CRunLengthCode::kTransparent)
            return false;
    return true;
}

void CRunLengthEncoder::encodeRow(const uint8_t* row, int32_t width)
{
    m_runLength = 0;
    m_scratchUsed = 0;
    for (int32_t x = 0; x < width; ++x) {
        const uint8_t* pixel = row + x * m_sourceStep;
        const int kind = kindOf(pixel);
        // The run is closed before the new pixel is added: 10000 opaque pixels become runs of 8191
        // and 1809.
        if (m_runLength > 0 && (kind != m_runKind || m_runLength == CRunLengthCode::kMaxRunLength))
            finishRun();
        // Set after finishRun, which writes the old kind into the header.
        m_runKind = kind;
        addPixel(pixel, kind);
    }
    if (m_runLength > 0)
        finishRun();
}

void CRunLengthEncoder::addPixel(const uint8_t* pixel, int kind)
{
    ++m_runLength;
    // Form 2 takes the first colour byte as the shade; form 1 keeps coverage alone.
    const int colourBytes = m_bytesPerPixel == 4 ? 3 : (m_bytesPerPixel == 2 ? 1 : 0);
    if (kind == CRunLengthCode::kTransparent)
        return;
    std::memcpy(m_scratch + m_scratchUsed, pixel, static_cast<size_t>(colourBytes));
    m_scratchUsed += colourBytes;
    if (kind == CRunLengthCode::kTranslucent)
        m_scratch[m_scratchUsed++] = pixel[3];
}

void CRunLengthEncoder::finishRun()
{
    // 20 opaque pixels give 20 << 3 | 2 = 162 in one byte; 100 translucent ones give 801, and with
    // bit 2 set 805, stored as 37 and 3.
    const uint32_t header = static_cast<uint32_t>(m_runLength) << 3 | static_cast<uint32_t>(m_runKind);
    if (m_runLength <= CRunLengthCode::kMaxShortRunLength) {
        const uint8_t shortHeader = static_cast<uint8_t>(header);
        append(&shortHeader, 1);
    } else {
        const uint8_t longHeader[2] = {static_cast<uint8_t>(header | 4), static_cast<uint8_t>(header >> 8)};
        append(longHeader, 2);
    }
    append(m_scratch, static_cast<uint32_t>(m_scratchUsed));
    m_runLength = 0;
    m_scratchUsed = 0;
}

void CRunLengthEncoder::append(const void* bytes, uint32_t count)
{
    if (!reserve(count))
        return;
    if (count)
        std::memcpy(m_output + m_size, bytes, count);
    m_size += count;
}

bool CRunLengthEncoder::reserve(uint32_t count)
{
    if (m_failed)
        return false;
    if (m_size + count <= m_capacity)
        return true;
    // The spare room saves a reallocation per small append: needing 8195 bytes gives a capacity of
    // 16387.
    const uint32_t capacity =
        m_capacity == 0 && m_size + count <= kGrowthStep ? kGrowthStep : m_size + count + kGrowthStep;
    auto* grown = static_cast<uint8_t*>(m_output ? reallocBlock(m_output, capacity) : allocBlock(capacity));
    if (!grown) {
        m_failed = true;
        return false;
    }
    m_output = grown;
    m_capacity = capacity;
    return true;
}

void CRunLengthEncoder::putOffset(int row, uint32_t offset)
{
    const uint8_t bytes[4] = {static_cast<uint8_t>(offset), static_cast<uint8_t>(offset >> 8),
                              static_cast<uint8_t>(offset >> 16), static_cast<uint8_t>(offset >> 24)};
    const uint32_t at = 2 + 4 * static_cast<uint32_t>(row);
    // While the table is built, each entry lands at the end and is appended; later calls overwrite
    // it in place.
    if (at == m_size)
        append(bytes, 4);
    else if (!m_failed)
        std::memcpy(m_output + at, bytes, 4);
}

} // namespace zul
