#pragma once

#include "Core/Allocator.h"
#include "Platform/CInterlockedList.h"

#include <atomic>
#include <cstdint>

namespace zul {

// Blocks of one fixed number of doubles for the values of posted items, so
// that a producer posting long value arrays at the display rate asks the heap
// only while the pool warms up. The producer takes blocks on its own thread;
// items give them back from any thread (the collector deletes items on the
// editor's thread as well as on the audio thread), so the idle blocks sit on
// a lock-free list.
//
// The pool is shared by its producer and by every item that holds one of its
// blocks, since items may outlive the producer: each holder keeps a reference
// and the last release frees the pool with all its idle blocks. Blocks stay
// allocated while the pool lives (the lock-free list needs that). The pool
// itself comes from the C++ heap, which honours the list head's 16-byte
// alignment; pools are made only when a producer sets up.
class CAudioVizValuePool {
public:
    // A pool of blocks of valueCount doubles, with one reference for the caller; null when memory is exhausted.
    static CAudioVizValuePool* create(int32_t valueCount);

    void addRef() { m_refCount.fetch_add(1, std::memory_order_relaxed); }
    void release();

    int32_t valueCount() const { return m_valueCount; }
    // An idle block or a new one (null when memory is exhausted). The caller
    // holds a reference on the pool for as long as it keeps the block.
    double* takeBlock();
    void giveBack(double* block) { m_idle.push(block); }
    // Blocks ever taken from the heap: flat once the pool is warm.
    int32_t blockCount() const { return m_blockCount.load(std::memory_order_relaxed); }

private:
    explicit CAudioVizValuePool(int32_t valueCount) : m_valueCount(valueCount) {}
    ~CAudioVizValuePool();

    // The link word of an idle block overlays its first value.
    CInterlockedList m_idle;
    std::atomic<int32_t> m_refCount{1};
    std::atomic<int32_t> m_blockCount{0};
    int32_t m_valueCount;
};

} // namespace zul
