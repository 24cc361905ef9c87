#include "Core/CSmallBlockPool.h"

#include "Core/Allocator.h"

#include <cstdlib>

namespace zul {

namespace {

// A chunk begins with its link in the pool's chunk list. On 32-bit targets
// that is 4 bytes and the blocks are placed from the chunk's address, so the
// first class byte (at least 5 bytes in) stays clear of it; a 64-bit link
// needs 4 bytes more, which start the block area that much later.
constexpr size_t kChunkLinkSlack = sizeof(void*) - 4;

void*& chunkLink(void* chunk)
{
    return *static_cast<void**>(chunk);
}

} // namespace

CSmallBlockPool::CSmallBlockPool(int classIndex)
    : m_refillLimit(classIndex >= 127 ? 64 : 128), m_stride(16 * classIndex + 24),
      m_classIndex(static_cast<uint8_t>(classIndex))
{
}

CSmallBlockPool::CSmallBlockPool(int classIndex, bool fullFirst) : CSmallBlockPool(classIndex)
{
    if (fullFirst)
        m_nextRefillCount = m_refillLimit;
}

CSmallBlockPool::~CSmallBlockPool()
{
    while (m_chunks) {
        void* next = chunkLink(m_chunks);
        std::free(m_chunks);
        m_chunks = next;
    }
}

// Another thread holding the lock is about to push a chunk's blocks, so the
// loser keeps popping instead of waiting.
void* CSmallBlockPool::refill()
{
    while (!m_refillLock.tryEnter()) {
        if (void* block = m_freeList.pop()) {
            unpoisonTakenBlock(block, usableSize());
            return block;
        }
    }
    void* block = refillLocked();
    m_refillLock.leave();
    return block;
}

void* CSmallBlockPool::refillLocked()
{
    int32_t count = m_nextRefillCount;
    size_t bytes = static_cast<size_t>(count) * static_cast<size_t>(m_stride) + 13 + kChunkLinkSlack;
    void* chunk = std::malloc(bytes);
    if (!chunk)
        return nullptr;
    chunkLink(chunk) = m_chunks;
    m_chunks = chunk;
    __atomic_store_n(&m_chunkCount, m_chunkCount + 1, __ATOMIC_RELAXED);

    uint8_t* first = alignedBlockStart(static_cast<uint8_t*>(chunk) + kChunkLinkSlack);
    uint8_t* last = first + static_cast<size_t>(count - 1) * static_cast<size_t>(m_stride);
    for (uint8_t* block = first; block <= last; block += m_stride) {
        block[-1] = m_classIndex;
        if (block != first)
            poisonFreeBlock(block, usableSize());
        // Linked downwards, so the list hands out the last block first, as
        // pushing them one by one in address order would.
        if (block > first + m_stride)
            CInterlockedList::link(block, block - m_stride);
    }
    if (count > 1)
        m_freeList.pushChain(last, first + m_stride);
    if (count < m_refillLimit)
        __atomic_store_n(&m_nextRefillCount, count * 2, __ATOMIC_RELAXED);
    return first;
}

} // namespace zul
