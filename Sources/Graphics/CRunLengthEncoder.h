#pragma once

#include "Graphics/CRunLengthCode.h"

#include <cstdint>

namespace zul {

class CDataBlock;

// Builds the run-length code of a pixel area: a pixel of coverage below 4 is
// transparent, 249 or more opaque, anything between translucent (a source
// without alpha is opaque throughout). Runs end where the kind changes, at
// 8191 pixels and at the end of a row; a row with nothing visible is stored
// as offset 0.
class CRunLengthEncoder {
public:
    static constexpr int kTransparentBelow = 4;
    static constexpr int kOpaqueFrom = 249;

    // bytesPerPixel is the code's pixel form (1, 2, 4); srcBitsPerPixel 32
    // (blue, green, red, alpha) or 24 (no alpha).
    CRunLengthEncoder(int bytesPerPixel, int srcBitsPerPixel);
    ~CRunLengthEncoder();
    CRunLengthEncoder(const CRunLengthEncoder&) = delete;
    CRunLengthEncoder& operator=(const CRunLengthEncoder&) = delete;

    // Replaces output with the code of rows rows of width pixels, rows
    // following one another without gaps. False, output untouched, when
    // memory ran out.
    bool encode(const uint8_t* pixels, int32_t width, int32_t rows, CDataBlock& output);

private:
    int kindOf(const uint8_t* pixel) const;
    bool isRowEmpty(const uint8_t* row, int32_t width) const;
    void encodeRow(const uint8_t* row, int32_t width);
    void addPixel(const uint8_t* pixel, int kind);
    void finishRun();
    void append(const void* bytes, uint32_t count);
    bool reserve(uint32_t count);
    void putOffset(int row, uint32_t offset);

    int m_bytesPerPixel;
    int m_sourceStep;
    uint8_t* m_output = nullptr;
    uint32_t m_size = 0;
    uint32_t m_capacity = 0;
    bool m_failed = false;
    int m_runKind = CRunLengthCode::kTransparent;
    int m_runLength = 0;
    int m_scratchUsed = 0;
    // The payload of the run in progress: the header's size depends on the
    // run's final length.
    uint8_t m_scratch[CRunLengthCode::kMaxRunLength * 4];
};

} // namespace zul
