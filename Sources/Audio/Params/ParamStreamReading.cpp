/*
 * Reads counted arrays from a stream into blocks whose size follows the stored count. The array
 * readers pass larger requests through readBlock, which turns both refused sizes and failed
 * allocations into the same error. Numbers are then assembled from little-endian bytes, and
 * results are handed over only after everything succeeded.
 */
#include "Audio/Params/ParamStreamReading.h"

#include "Core/Allocator.h"
#include "Core/CDataBlock.h"
#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/CResourceReader.h"
#include "Core/GrowingRead.h"

#include <cstring>

namespace zul {

namespace {

CError* outOfMemory(uint64_t bytes)
{
    return ZUL_ERROR(CString(), "@zulstr_ParamStreamReading_OutOfMemory Unable to allocate %1 bytes for stored values.",
                     CString::fromInt64(static_cast<int64_t>(bytes)));
}

// Reads byteCount bytes into a new block of exactly that size (null for 0).
CError* readBlock(CInputStream& stream, uint64_t byteCount, uint8_t** result)
{
    *result = nullptr;
    // Keeps every accepted size within a signed 32-bit int, which the cast for CDataBlock::adopt
    // relies on.
    if (byteCount > 0x7FFFFFFFu)
        return outOfMemory(byteCount);
    uint32_t missingCapacity = 0;
    if (CError* error = readGrowingBlock(stream, static_cast<uint32_t>(byteCount), result, &missingCapacity))
        return error;
    // A failed allocation is reported through this count and not through the returned error, so
    // both must be checked.
    if (missingCapacity != 0)
        return outOfMemory(missingCapacity);
    return nullptr;
}

uint64_t littleEndian64(const uint8_t* bytes)
{
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | bytes[i];
    return bits;
}

uint32_t littleEndian32(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

} // namespace

CError* readBytesGrowing(CInputStream& stream, uint32_t byteCount, CDataBlock& block)
{
    // Small contents are read into a local buffer first, so a failed read leaves block unchanged.
    if (byteCount <= static_cast<uint32_t>(CDataBlock::kInlineCount)) {
        uint8_t local[CDataBlock::kInlineCount];
        if (byteCount > 0)
            if (CError* error = stream.read(local, static_cast<int32_t>(byteCount)))
                return ZUL_ERROR_PASS(error, CString());
        block.assign(local, static_cast<int>(byteCount));
        return nullptr;
    }
    uint8_t* storage = nullptr;
    if (CError* error = readBlock(stream, byteCount, &storage))
        return error;
    // The block takes over storage, so it is not freed here.
    block.adopt(storage, static_cast<int>(byteCount));
    return nullptr;
}

CError* readDoublesGrowing(CInputStream& stream, uint32_t count, double** values)
{
    uint8_t* storage = nullptr;
    // Multiplied in 64 bits; in 32 bits a large count could wrap to a small size and the loop
    // would run past the block.
    if (CError* error = readBlock(stream, uint64_t(count) * 8u, &storage))
        return error;
    // In place: double k occupies the same eight bytes it was read into.
    for (uint32_t k = 0; k < count; ++k) {
        // Built by shifts, so the result is right whatever the byte order of the host.
        uint64_t bits = littleEndian64(storage + 8u * k);
        std::memcpy(storage + 8u * k, &bits, 8);
    }
    *values = reinterpret_cast<double*>(storage);
    return nullptr;
}

// Four-byte identifiers grow to eight-byte doubles, so this needs a second block instead of
// converting in place.
CError* readIdsGrowing(CInputStream& stream, uint32_t count, double** values)
{
    uint8_t* storage = nullptr;
    if (CError* error = readBlock(stream, uint64_t(count) * 4u, &storage))
        return error;
    double* ids = nullptr;
    if (count > 0) {
        // The 32-bit product cannot wrap: readBlock accepted count * 4 only up to 0x7FFFFFFF, so
        // count is at most 0x1FFFFFFF.
        ids = static_cast<double*>(allocBlock(count * 8u));
        if (!ids) {
            freeBlock(storage);
            return outOfMemory(uint64_t(count) * 8u);
        }
        // Identifiers pass through a signed type, so 0xFFFFFFFF is stored as -1.0.
        for (uint32_t k = 0; k < count; ++k)
            ids[k] = static_cast<double>(static_cast<int32_t>(littleEndian32(storage + 4u * k)));
        freeBlock(storage);
    }
    *values = ids;
    return nullptr;
}

CError* readCompressedFile(const CString& name, uint32_t id, CDataBlock& block)
{
    CResourceReader reader;
    CError* error = reader.open(name);
    // Attempted only after a successful open, so the first failure is the one returned.
    if (!error)
        error = reader.readCompressedData(block, id);
    return error;
}

} // namespace zul
