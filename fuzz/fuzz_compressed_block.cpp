// Reads one compressed data block, expecting the identifier the input starts
// with. A block that reads must stay within the size cap, survive another
// write and read unchanged, and a failed read must leave the block untouched.

#include "Core/CDataBlock.h"
#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/CMemoryReader.h"
#include "Core/CMemoryWriteBuffer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace zul;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint32_t id = 0;
    if (size >= 4)
        id = static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
             static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
    CMemoryReader reader(data, static_cast<int32_t>(size));
    CDataBlock block;
    const uint8_t marker[3] = {'m', 'r', 'k'};
    block.assign(marker, 3);
    if (CError* error = reader.readCompressedData(block, id)) {
        delete error;
        if (block.size() != 3 || std::memcmp(block.data(), marker, 3) != 0)
            std::abort();
        return 0;
    }
    if (static_cast<uint32_t>(block.size()) > CInputStream::kMaxCompressedDataBytes)
        std::abort();
    CMemoryWriteBuffer buffer;
    CDataBlock stored;
    CError* error = buffer.writeCompressedData(block, id);
    if (!error)
        error = buffer.moveTo(stored, false);
    CDataBlock back;
    if (!error) {
        CMemoryReader again(stored.data(), stored.size());
        error = again.readCompressedData(back, id);
    }
    if (error || back.size() != block.size() ||
        (block.size() > 0 && std::memcmp(back.data(), block.data(), static_cast<size_t>(block.size())) != 0))
        std::abort();
    return 0;
}
