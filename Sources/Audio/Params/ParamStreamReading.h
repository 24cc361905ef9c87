#pragma once

#include "Core/CDataBlock.h"
#include "Core/CMemoryReader.h"

#include <cstdint>

namespace zul {

class CError;
class CInputStream;
class CString;

// Readers for the counted arrays of stored parameter values and preset
// entries. Counts come from files that other people made, so the storage
// grows with the bytes that actually arrive (64 KiB first, then doubling up to
// the count): a count field alone never buys more memory than the first step.

// Reads byteCount bytes into block, replacing its contents only on success.
CError* readBytesGrowing(CInputStream& stream, uint32_t byteCount, CDataBlock& block);

// Reads count little-endian doubles into a new framework allocator block of
// exactly count doubles (null for 0); *values is set only on success.
CError* readDoublesGrowing(CInputStream& stream, uint32_t count, double** values);

// Reads count little-endian u32 item identifiers into a new block of count
// doubles, as stored values hold them; as readDoublesGrowing.
CError* readIdsGrowing(CInputStream& stream, uint32_t count, double** values);

// Opens the embedded resource or file of that name and reads its first
// compressed data block, which must carry id.
CError* readCompressedFile(const CString& name, uint32_t id, CDataBlock& block);

// Reads target (a preset or a bank, through its read) from the first
// compressed data block with target's file id in the resource or file name.
template <class T> CError* loadCompressedForm(T& target, const CString& name)
{
    CDataBlock block;
    CError* error = readCompressedFile(name, T::kFileId, block);
    if (!error) {
        CMemoryReader memory(block.data(), block.size());
        error = target.read(memory);
    }
    return error;
}

} // namespace zul
