#pragma once

#include "Core/Allocator.h"
#include "Platform/CInterlockedList.h"

#include <atomic>
#include <cstdint>

namespace zul {

// Blocks of one fixed number of doubles for the values of posted items, so
// that a producer posting long value arrays at the display rate never asks
// the heap while it processes. Every block is made with the pool, when the
// producer sets up; afterwards the pool neither grows nor shrinks, so an
// editor that stops pulling can hold at most the pool's blocks (the
// collector then lets its oldest frames go to make room). The producer takes
// blocks on its own thread; items give them back from any thread (the
// collector deletes items on the editor's thread as well as on the audio
// thread), so the idle blocks sit on a lock-free list.
//
// The pool is shared by its producer and by every item that holds one of its
// blocks, since items may outlive the producer: each holder keeps a reference
// and the last release frees the pool with all its idle blocks. Blocks stay
// allocated while the pool lives (the lock-free list needs that). The pool
// itself comes from the C++ heap, which honours the list head's 16-byte
// alignment; pools are made only when a producer sets up.
class CAudioVizValuePool {
public:
    // What a pool of blocks of valueCount doubles holds: enough frames to
    // bridge an editor that pauses for a second or two, within about 2 MB
    // (at least kMinBlocks, at most kMaxBlocks).
    static constexpr int32_t kMinBlocks = 8;
    static constexpr int32_t kMaxBlocks = 64;
    static int32_t blocksFor(int32_t valueCount);

    // A pool of blockCount blocks of valueCount doubles (blocksFor(valueCount)
    // for a count below 1), all made now, with one reference for the caller;
    // null when memory is exhausted.
    static CAudioVizValuePool* create(int32_t valueCount, int32_t blockCount = 0);

    void addRef() { m_refCount.fetch_add(1, std::memory_order_relaxed); }
    void release();

    int32_t valueCount() const { return m_valueCount; }
    // An idle block, or null when every block is out. The caller holds a
    // reference on the pool for as long as it keeps the block.
    double* takeBlock();
    void giveBack(double* block);
    // Blocks the pool made: fixed for its life.
    int32_t blockCount() const { return m_blockCount; }
    // Blocks waiting to be taken (a moment's view while others take and give).
    int32_t idleCount() const { return m_idleCount.load(std::memory_order_relaxed); }

private:
    CAudioVizValuePool(int32_t valueCount, int32_t blockCount);
    ~CAudioVizValuePool();

    // The link word of an idle block overlays its first value.
    CInterlockedList m_idle;
    std::atomic<int32_t> m_refCount{1};
    std::atomic<int32_t> m_idleCount{0};
    int32_t m_valueCount;
    int32_t m_blockCount = 0;
};

} // namespace zul
