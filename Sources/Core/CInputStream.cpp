/*
 * Decodes integers, doubles, strings and data blocks from the raw bytes that a derived stream's
 * read() delivers. The larger formats are built from the smaller ones: a length or head comes
 * first through readInt() or read(), is checked against its limit, and only then is the payload
 * read. Blocks are filled in temporary storage and handed to the caller's block at the end, so a
 * failed read leaves the old contents in place. Compressed data adds a CInputZipStream on top of
 * this same stream. Since the fields carry no separators, calls must follow the order in which the
 * data was written.
 */
#include "Core/CInputStream.h"

#include "Core/Allocator.h"
#include "Core/CDataBlock.h"
#include "Core/CError.h"
#include "Core/CInputZipStream.h"
#include "Core/CString.h"
#include "Core/GrowingRead.h"

#include <cstring>
#include <zlib.h>

namespace zul {

namespace {

uint32_t littleEndian32(const uint8_t* bytes)
{
    // Assembled byte by byte, so the host's byte order does not matter: 01 02 00 00 gives 513.
    // Each byte is widened to unsigned before the shift, as shifting a byte of 0x80 or more by 24
    // would not fit a signed int.
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

CString unsignedText(uint32_t value)
{
    // The 64-bit route keeps large values positive: a count whose bits read as -1 is shown as
    // 4294967295.
    return CString::fromInt64(value);
}

// Inflates exactly size bytes from zip into block; block is replaced only
// on success.
CError* inflateInto(CInputZipStream& zip, CDataBlock& block, uint32_t size)
{
    // Sizes up to kInlineCount are read into a block allocated at once; larger ones go through
    // readGrowingBlock(). The casts to signed are in range because readCompressedHead() has
    // limited size to 67108864.
    if (size <= static_cast<uint32_t>(CDataBlock::kInlineCount)) {
        CDataBlock small;
        small.allocate(static_cast<int>(size));
        if (CError* error = zip.read(small.data(), static_cast<int32_t>(size)))
            return ZUL_ERROR_PASS(error, CString());
        block.takeOver(small);
        return nullptr;
    }
    uint8_t* storage = nullptr;
    uint32_t missingCapacity = 0;
    // Two kinds of failure come back: an error report, or no report and null storage, in which
    // case missingCapacity is the size named in the out-of-memory report.
    if (CError* error = readGrowingBlock(zip, size, &storage, &missingCapacity))
        return error;
    if (!storage)
        return ZUL_ERROR(CString(),
                         "@zulstr_CInputStream_readCompressedData_OutOfMemory Unable to allocate %1 bytes for "
                         "compressed data.",
                         unsignedText(missingCapacity));
    block.adopt(storage, static_cast<int>(size));
    return nullptr;
}

} // namespace

CError* CInputStream::readStreamed(void* buffer, int32_t* count)
{
    // read() delivers all *count bytes or fails, so *count already is the number that arrived.
    if (CError* error = read(buffer, *count))
        return ZUL_ERROR_PASS(error, CString());
    return nullptr;
}

CError* CInputStream::readInt(int32_t& value)
{
    uint8_t bytes[4];
    if (CError* error = read(bytes, 4))
        return ZUL_ERROR_PASS(error, CString());
    value = static_cast<int32_t>(littleEndian32(bytes));
    return nullptr;
}

CError* CInputStream::readDouble(double& value)
{
    uint8_t bytes[8];
    if (CError* error = read(bytes, 8))
        return ZUL_ERROR_PASS(error, CString());
    uint64_t bits = 0;
    // The last byte is the most significant, so the loop runs from it downwards. The bytes 00 00
    // 00 00 00 00 F0 3F become 0x3FF0000000000000, which is 1.0.
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | bytes[i];
    static_assert(sizeof(bits) == sizeof(value), "binary64");
    std::memcpy(&value, &bits, sizeof(value));
    return nullptr;
}

CError* CInputStream::readString(CString& target)
{
    // Emptied before anything can fail, so a failed read leaves an empty string and not the old
    // text.
    target.resize(0, false);
    target.narrow();
    int32_t count = 0;
    if (CError* error = readInt(count))
        return ZUL_ERROR_PASS(error, CString());
    // The count is taken as unsigned: a count with the top bit set is no
    // string at all, and reading it as empty would leave its text bytes to be
    // misread as the fields that follow.
    const auto bytes = static_cast<uint32_t>(count);
    // Past this check count lies between 0 and 61440, so it can be passed on as a signed number.
    if (bytes > static_cast<uint32_t>(kMaxStringBytes))
        return ZUL_ERROR(CString(),
                         "@zulstr_CInputStream_readString_StringDataTooLong String length %1 too long in "
                         "readString().",
                         unsignedText(bytes));
    // Strings of up to 256 bytes stay on the stack; one of 257 bytes is the first to need a heap
    // block.
    char local[256];
    char* text = local;
    if (bytes > sizeof(local)) {
        text = static_cast<char*>(allocBlock(bytes));
        if (!text)
            return ZUL_ERROR(CString(),
                             "@zulstr_CInputStream_readString_OutOfMemory Unable to allocate %1 bytes for a string.",
                             unsignedText(bytes));
    }
    CError* error = read(text, count);
    if (!error)
        target.assignUtf8(text, bytes);
    // Reached after a failed read as well, so the heap block is released on both paths.
    if (text != local)
        freeBlock(text);
    return ZUL_ERROR_PASS(error, CString());
}

CError* CInputStream::readCompressedData(CDataBlock& block, uint32_t expectedId)
{
    uint32_t size = 0;
    if (CError* error = readCompressedHead(expectedId, size))
        return ZUL_ERROR_PASS(error, CString());
    CInputZipStream zip;
    CError* error = zip.open(*this);
    if (!error) {
        CDataBlock inflated;
        error = inflateInto(zip, inflated, size);
        // Having all the expected bytes is not enough: the block is accepted only after the zlib
        // stream has ended properly and its checksum has matched.
        if (!error)
            error = zip.checkEnd();
        if (!error)
            block.takeOver(inflated);
    }
    // Closed whatever happened before. The earlier error is the one returned, since it tells the
    // cause, and a close error beside it is only logged. If closing alone fails, that error is
    // returned although block has already been replaced.
    CError* closeError = zip.close();
    if (error) {
        CError::logAndDelete(closeError);
        return ZUL_ERROR_PASS(error, CString());
    }
    return ZUL_ERROR_PASS(closeError, CString());
}

CError* CInputStream::readCompressedHead(uint32_t expectedId, uint32_t& size)
{
    // The head is 12 bytes: the identifier, the size, and the Adler-32 checksum of the four size
    // bytes.
    int32_t id = 0;
    if (CError* error = readInt(id))
        return ZUL_ERROR_PASS(error, CString());
    if (static_cast<uint32_t>(id) != expectedId)
        return ZUL_ERROR(CString(),
                         "@zulstr_CInputStream_readCompressedData_InvalidData Invalid ID encountered when reading "
                         "compressed data (expected %1, read %2).",
                         unsignedText(expectedId), unsignedText(static_cast<uint32_t>(id)));
    uint8_t sizeBytes[4];
    int32_t storedSum = 0;
    if (CError* error = read(sizeBytes, 4))
        return ZUL_ERROR_PASS(error, CString());
    if (CError* error = readInt(storedSum))
        return ZUL_ERROR_PASS(error, CString());
    // The sum is taken over the bytes as stored, not over the decoded number. For size 5 the bytes
    // are 05 00 00 00 and the sum is 0x00180006.
    const auto computedSum = static_cast<uint32_t>(::adler32(::adler32(0L, Z_NULL, 0), sizeBytes, 4));
    if (static_cast<uint32_t>(storedSum) != computedSum)
        return ZUL_ERROR(CString(),
                         "@zulstr_CInputStream_readCompressedData_HeadCRC Invalid CRC encountered when reading "
                         "compressed data (expected %1, read %2).",
                         unsignedText(static_cast<uint32_t>(storedSum)), unsignedText(computedSum));
    const uint32_t stated = littleEndian32(sizeBytes);
    if (stated > kMaxCompressedDataBytes)
        return ZUL_ERROR(CString(),
                         "@zulstr_CInputStream_readCompressedData_TooLarge Compressed data of %1 bytes exceeds the "
                         "limit of %2 bytes.",
                         unsignedText(stated), unsignedText(kMaxCompressedDataBytes));
    // Written only after each check has passed, so the caller's size is untouched on failure.
    size = stated;
    return nullptr;
}

CError* CInputStream::readDataBlock(CDataBlock& block)
{
    int32_t count = 0;
    if (CError* error = readInt(count))
        return ZUL_ERROR_PASS(error, CString());
    // Stored counts from 2147483648 up arrive here as negative numbers.
    if (count < 0)
        return ZUL_ERROR(CString(), "@zulstr_CInputStream_readDataBlock_TooLarge Data block of %1 bytes is too large.",
                         unsignedText(static_cast<uint32_t>(count)));
    if (count <= CDataBlock::kInlineCount) {
        CDataBlock small;
        small.allocate(count);
        if (CError* error = read(small.data(), count))
            return ZUL_ERROR_PASS(error, CString());
        block.takeOver(small);
        return nullptr;
    }
    uint8_t* storage = nullptr;
    uint32_t missingCapacity = 0;
    if (CError* error = readGrowingBlock(*this, static_cast<uint32_t>(count), &storage, &missingCapacity))
        return ZUL_ERROR_PASS(error, CString());
    if (!storage)
        return ZUL_ERROR(CString(),
                         "@zulstr_CInputStream_readDataBlock_OutOfMemory Unable to allocate %1 bytes for a data block.",
                         unsignedText(missingCapacity));
    // The storage goes over to the block, so it is not freed here.
    block.adopt(storage, count);
    return nullptr;
}

CError* CInputStream::skipDataBlock()
{
    int32_t count = 0;
    if (CError* error = readInt(count))
        return ZUL_ERROR_PASS(error, CString());
    // Checked before consume(), which takes a signed count and would be given a negative one.
    if (count < 0)
        return ZUL_ERROR(CString(), "@zulstr_CInputStream_skipDataBlock_TooLarge Data block of %1 bytes is too large.",
                         unsignedText(static_cast<uint32_t>(count)));
    return ZUL_ERROR_PASS(consume(count), CString());
}

} // namespace zul
