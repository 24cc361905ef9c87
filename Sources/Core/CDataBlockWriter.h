#pragma once

#include "Core/COutputStream.h"

#include <cstdint>

namespace zul {

class CDataBlock;

// Writes at the end of a data block. The block grows in place while its
// storage has room (its inline bytes, or the heap block it holds) and moves
// to a block of at least twice the size otherwise, so a block kept from one
// message to the next takes no memory once it has grown to their size, and a
// message that fits the inline bytes takes none at all.
class CDataBlockWriter : public COutputStream {
public:
    // Empties the block, keeping its storage.
    explicit CDataBlockWriter(CDataBlock& block);

    // Fails only when memory runs out or the block would pass 2 GiB; the
    // block is then unchanged.
    CError* write(const void* data, int32_t count) override;

private:
    bool grow(int32_t size);

    CDataBlock& m_block;
};

} // namespace zul
