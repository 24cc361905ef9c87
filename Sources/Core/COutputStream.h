#pragma once

#include <cstdint>

namespace zul {

class CDataBlock;
class CError;
class CString;

// Sink of serialized bytes. Every operation returns null on success or an
// error report that the caller owns.
class COutputStream {
public:
    virtual ~COutputStream() = default;

    virtual CError* write(const void* data, int32_t count) = 0;

    // Little-endian 32-bit integer.
    CError* writeInt(int32_t value);
    // IEEE 754 binary64, little-endian.
    CError* writeDouble(double value);
    // A persisted string. A text whose UTF-8 form is longer than readers
    // accept is refused and nothing is written, so no record is ever stored
    // that cannot be read back.
    CError* writeString(const CString& text);
    // The UTF-8 form up to the first zero character, without a count; with
    // terminator the zero is written as one 0 byte.
    CError* writeUtf8(const CString& text, bool terminator);
    // A compressed data block with the given four-character identifier.
    CError* writeCompressedData(const CDataBlock& block, uint32_t id);
    // A persisted data block: the block's size as u32, then its bytes.
    CError* writeDataBlock(const CDataBlock& block);
};

} // namespace zul
