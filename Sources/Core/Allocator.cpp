#include "Core/Allocator.h"

#include "Core/BlocksTaken.h"
#include "Core/CSmallBlockPool.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace zul {

namespace {

// The 255 pools, built before any other process-wide object of the library
// (the highest constructor priority) and so destroyed after all of them,
// from class 254 down to class 0.
class CSmallBlockPoolTable {
public:
    CSmallBlockPoolTable()
    {
        for (int c = 0; c < kSmallBlockClassCount; ++c)
            new (&m_pools[c]) CSmallBlockPool(c);
    }
    ~CSmallBlockPoolTable()
    {
        for (int c = kSmallBlockClassCount - 1; c >= 0; --c)
            pool(c).~CSmallBlockPool();
    }
    CSmallBlockPool& pool(int c) { return *std::launder(reinterpret_cast<CSmallBlockPool*>(&m_pools[c])); }

private:
    struct Slot {
        alignas(CSmallBlockPool) unsigned char bytes[sizeof(CSmallBlockPool)];
    };
    Slot m_pools[kSmallBlockClassCount];
};

__attribute__((init_priority(101))) CSmallBlockPoolTable g_pools;
uint32_t g_largeBlocksTaken = 0;

void* allocLargeBlock(uint32_t size)
{
    // size + 13 must not wrap a 32-bit size_t.
    uint64_t bytes = static_cast<uint64_t>(size) + 13;
    if (bytes > SIZE_MAX)
        return nullptr;
    __atomic_fetch_add(&g_largeBlocksTaken, 1, __ATOMIC_RELAXED);
    void* m = std::malloc(static_cast<size_t>(bytes));
    return m ? placeLargeBlock(m, size) : nullptr;
}

} // namespace

uint8_t* placeLargeBlock(void* m, uint32_t size)
{
    uint8_t* bytes = static_cast<uint8_t*>(m);
    for (uint8_t i = 0; i < 8; ++i)
        bytes[i] = i;
    uint8_t* block = alignedBlockStart(m);
    block[-1] = kLargeBlockMark;
    std::memcpy(block - 5, &size, sizeof(size));
    return block;
}

void* largeBlockOrigin(void* block)
{
    uint8_t* distanceByte = static_cast<uint8_t*>(block) - 6;
    return distanceByte - *distanceByte;
}

uint32_t usableSizeOf(const void* block)
{
    int sizeClass = blockClassOf(block);
    if (sizeClass != kLargeBlockMark)
        return classBlockSize(sizeClass);
    uint32_t size;
    std::memcpy(&size, static_cast<const uint8_t*>(block) - 5, sizeof(size));
    return size;
}

uint32_t blocksTaken()
{
    uint32_t taken = __atomic_load_n(&g_largeBlocksTaken, __ATOMIC_RELAXED);
    for (int c = 0; c < kSmallBlockClassCount; ++c)
        taken += g_pools.pool(c).takenCount();
    return taken;
}

void* allocBlock(uint32_t size)
{
    int sizeClass = sizeClassOf(size);
    if (sizeClass == kLargeBlockMark)
        return allocLargeBlock(size);
    return g_pools.pool(sizeClass).allocate();
}

void freeBlock(void* block)
{
    if (!block)
        return;
    int sizeClass = blockClassOf(block);
    if (sizeClass == kLargeBlockMark)
        std::free(largeBlockOrigin(block));
    else
        g_pools.pool(sizeClass).release(block);
}

void* reallocBlock(void* block, uint32_t size)
{
    if (!block)
        return allocBlock(size);
    uint32_t oldSize = usableSizeOf(block);
    void* fresh = allocBlock(size);
    if (!fresh)
        return nullptr;
    std::memcpy(fresh, block, oldSize < size ? oldSize : size);
    freeBlock(block);
    return fresh;
}

void* zlibAlloc(void*, unsigned items, unsigned size)
{
    uint64_t bytes = static_cast<uint64_t>(items) * size;
    return bytes <= UINT32_MAX ? allocBlock(static_cast<uint32_t>(bytes)) : nullptr;
}

void zlibFree(void*, void* address)
{
    freeBlock(address);
}

void* CBlockAllocated::operator new(size_t size) noexcept
{
    bool fits = (static_cast<uint64_t>(size) >> 32) == 0;
    return fits ? allocBlock(static_cast<uint32_t>(size)) : nullptr;
}

} // namespace zul
