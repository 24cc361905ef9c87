#pragma once

#include <cstddef>
#include <cstdint>

namespace zul {

// The framework's memory functions. Requests up to 4080 bytes are served from
// 255 size classes of 16 bytes (lock-free free lists refilled in growing
// chunks), larger ones straight from the C runtime heap. Blocks are 8-byte
// aligned; freeBlock and reallocBlock need no size because the byte before
// every block names its class (255 for a large block).
//
// An exhausted C runtime heap gives null from allocBlock and reallocBlock;
// reallocBlock then leaves the old block untouched, as realloc does.
void* allocBlock(uint32_t size);
void freeBlock(void* block);
void* reallocBlock(void* block, uint32_t size);

// zlib's zalloc and zfree hooks over the framework allocator; opaque unused.
// A request whose byte count does not fit 32 bits gives null (Z_MEM_ERROR).
void* zlibAlloc(void* opaque, unsigned items, unsigned size);
void zlibFree(void* opaque, void* address);

constexpr int kSmallBlockClassCount = 255;
constexpr uint32_t kLargestSmallBlock = 4080;
constexpr uint8_t kLargeBlockMark = 255;

// Class of a request of size bytes (0..254), or kLargeBlockMark above 4080.
inline int sizeClassOf(uint32_t size)
{
    if (size > kLargestSmallBlock)
        return kLargeBlockMark;
    return size == 0 ? 0 : static_cast<int>((size - 1) >> 4);
}

inline uint32_t classBlockSize(int sizeClass)
{
    return 16u * static_cast<uint32_t>(sizeClass + 1);
}

// The class byte of a live block: 0..254, or kLargeBlockMark.
inline int blockClassOf(const void* block)
{
    return static_cast<const uint8_t*>(block)[-1];
}

// Bytes the caller may use in a live block.
uint32_t usableSizeOf(const void* block);

// Block placement inside a heap allocation at address m (large blocks and
// pool chunks alike): the first 8-byte aligned address from m + 6, so that
// the 6 bytes before it can hold a header. Exposed for the layout tests.
inline uint8_t* alignedBlockStart(void* m)
{
    uintptr_t address = reinterpret_cast<uintptr_t>(m);
    return static_cast<uint8_t*>(m) + 13 - ((address + 5) % 8);
}

// Lays a large block of size bytes out in a heap allocation of size + 13
// bytes at m and returns the block.
uint8_t* placeLargeBlock(void* m, uint32_t size);
// The heap allocation a large block was placed in.
void* largeBlockOrigin(void* block);

// Base for classes whose instances are allocated whole from the framework
// allocator. The noexcept form makes a failed new-expression give null.
struct CBlockAllocated {
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block) noexcept { freeBlock(block); }
};

} // namespace zul
