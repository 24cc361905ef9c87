#pragma once

#include "Core/Allocator.h"
#include "Core/CPosInputStream.h"

namespace zul {

// Reader over a block of bytes it does not own; the block must outlive it.
// The position always stays between 0 and the size: a request that would
// leave the block fails and moves nothing, so a caller may retry or fall back.
class CMemoryReader : public CPosInputStream, public CBlockAllocated {
public:
    CMemoryReader(const void* data, int32_t size) : m_data(static_cast<const uint8_t*>(data)), m_size(size) {}

    const void* getDataPtr() override;
    CError* consume(int32_t count) override;
    CError* read(void* buffer, int32_t count) override;
    // Clamps to the bytes left; at the end it succeeds with a count of 0.
    CError* readStreamed(void* buffer, int32_t* count) override;
    CError* getPosition(int64_t& position) override;
    CError* setPosition(int64_t position) override;
    CError* getSize(int64_t& size) override;

private:
    bool fits(int32_t count) const { return count >= 0 && count <= m_size - m_position; }

    const uint8_t* m_data;
    int32_t m_size;
    int32_t m_position = 0;
};

} // namespace zul
