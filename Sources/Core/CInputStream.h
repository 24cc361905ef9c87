#pragma once

#include <cstdint>

namespace zul {

class CDataBlock;
class CError;
class CString;

// Source of serialized bytes. Every operation returns null on success or an
// error report that the caller owns.
class CInputStream {
public:
    // Longest persisted string a reader accepts, in UTF-8 bytes.
    static constexpr int32_t kMaxStringBytes = 61440;
    // Largest uncompressed size a compressed data block may declare. Far above
    // any bank, preset or spectrum snapshot, and low enough that a hostile
    // size field cannot exhaust a 32-bit host.
    static constexpr uint32_t kMaxCompressedDataBytes = 64u * 1024u * 1024u;

    virtual ~CInputStream() = default;

    // The unread bytes when the stream is backed by memory, else null.
    virtual const void* getDataPtr() { return nullptr; }
    virtual CError* consume(int32_t count) = 0;
    // Reads exactly count bytes.
    virtual CError* read(void* buffer, int32_t count) = 0;
    // Reads up to *count bytes and stores how many arrived. This form asks
    // for all of them at once.
    virtual CError* readStreamed(void* buffer, int32_t* count);

    // Little-endian 32-bit integer; value is untouched on failure.
    CError* readInt(int32_t& value);
    // IEEE 754 binary64, little-endian.
    CError* readDouble(double& value);
    // A persisted string: u32 byte count, then UTF-8.
    CError* readString(CString& target);
    // A compressed data block with the expected four-character identifier.
    // The block is replaced only when the whole block was read and checked.
    CError* readCompressedData(CDataBlock& block, uint32_t expectedId);
    // The head of such a block: its identifier, which must be expectedId,
    // and its uncompressed size, checked against its check word and
    // kMaxCompressedDataBytes. The zlib stream follows.
    CError* readCompressedHead(uint32_t expectedId, uint32_t& size);
    // A persisted data block: u32 byte count, then that many bytes. The block
    // grows with the bytes that arrive, so a count the stream cannot back
    // buys no memory; it is replaced only when every byte was read.
    CError* readDataBlock(CDataBlock& block);
    // Reads a data block's u32 byte count and consumes that many bytes.
    CError* skipDataBlock();
};

} // namespace zul
