#pragma once

#include "Core/BlockPoisoning.h"
#include "Platform/CCriticalSection.h"
#include "Platform/CInterlockedList.h"

#include <cstdint>

namespace zul {

// The blocks of one size class: 16 (c + 1) usable bytes, 8-byte aligned, the
// class byte just before each. Free blocks sit on a lock-free list; an empty
// list is refilled with one chunk from the C runtime heap that holds 1, 2, 4,
// ... blocks, up to the refill limit. Free blocks are poisoned in the
// sanitizer build (Core/BlockPoisoning.h). Chunks go back to the heap only when
// the pool is destroyed, which invalidates every block still in use.
class CSmallBlockPool {
public:
    explicit CSmallBlockPool(int classIndex);
    // fullFirst: the first refill already makes the refill limit's blocks
    // (one chunk, side by side), for a pool whose blocks are read together.
    CSmallBlockPool(int classIndex, bool fullFirst);
    ~CSmallBlockPool();
    CSmallBlockPool(const CSmallBlockPool&) = delete;
    CSmallBlockPool& operator=(const CSmallBlockPool&) = delete;

    // A free block, or null when the heap has none for a refill.
    void* allocate()
    {
        __atomic_fetch_add(&m_taken, 1, __ATOMIC_RELAXED);
        if (void* block = m_freeList.pop()) {
            unpoisonTakenBlock(block, usableSize());
            return block;
        }
        return refill();
    }

    // Gives a block of this class back (lock-free).
    void release(void* block)
    {
        poisonFreeBlock(block, usableSize());
        m_freeList.push(block);
    }

    int classIndex() const { return m_classIndex; }
    // Distance between two blocks of a chunk: usable size + 8 bytes of header room.
    int32_t stride() const { return m_stride; }
    uint32_t usableSize() const { return static_cast<uint32_t>(m_stride - 8); }
    // Most blocks one refill makes: 128, or 64 for strides of 2048 bytes and more.
    int32_t refillLimit() const { return m_refillLimit; }
    // Blocks the next refill will make.
    int32_t nextRefillCount() const { return __atomic_load_n(&m_nextRefillCount, __ATOMIC_RELAXED); }
    // Blocks handed out so far, for the checks that a steady state takes none.
    uint32_t takenCount() const { return __atomic_load_n(&m_taken, __ATOMIC_RELAXED); }
    // Chunks taken from the heap so far.
    int32_t chunkCount() const { return __atomic_load_n(&m_chunkCount, __ATOMIC_RELAXED); }

private:
    void* refill();
    void* refillLocked();

    CCriticalSection m_refillLock;
    int32_t m_refillLimit;
    int32_t m_stride;
    uint8_t m_classIndex;
    CInterlockedList m_freeList;
    int32_t m_nextRefillCount = 1;
    int32_t m_chunkCount = 0;
    uint32_t m_taken = 0;
    void* m_chunks = nullptr; // linked through each chunk's first word
};

} // namespace zul
