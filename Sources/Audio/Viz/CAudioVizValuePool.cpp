#include "Audio/Viz/CAudioVizValuePool.h"

#include <new>

namespace zul {

namespace {

constexpr int64_t kBudgetBytes = int64_t(2) << 20;

} // namespace

int32_t CAudioVizValuePool::blocksFor(int32_t valueCount)
{
    const int64_t blockBytes = int64_t(valueCount > 1 ? valueCount : 1) * int64_t(sizeof(double));
    const int64_t blocks = kBudgetBytes / blockBytes;
    return blocks < kMinBlocks ? kMinBlocks : blocks > kMaxBlocks ? kMaxBlocks : static_cast<int32_t>(blocks);
}

CAudioVizValuePool::CAudioVizValuePool(int32_t valueCount, int32_t blockCount) : m_valueCount(valueCount)
{
    for (; m_blockCount < blockCount; ++m_blockCount) {
        void* block = allocBlock(static_cast<uint32_t>(m_valueCount) * sizeof(double));
        if (!block)
            break;
        giveBack(static_cast<double*>(block));
    }
}

CAudioVizValuePool* CAudioVizValuePool::create(int32_t valueCount, int32_t blockCount)
{
    // A block must hold the idle list's link word.
    const int32_t values = valueCount > 1 ? valueCount : 1;
    return new (std::nothrow) CAudioVizValuePool(values, blockCount > 0 ? blockCount : blocksFor(values));
}

CAudioVizValuePool::~CAudioVizValuePool()
{
    while (void* block = m_idle.pop())
        freeBlock(block);
}

void CAudioVizValuePool::release()
{
    if (m_refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

double* CAudioVizValuePool::takeBlock()
{
    void* block = m_idle.pop();
    if (block)
        m_idleCount.fetch_sub(1, std::memory_order_relaxed);
    return static_cast<double*>(block);
}

void CAudioVizValuePool::giveBack(double* block)
{
    m_idle.push(block);
    m_idleCount.fetch_add(1, std::memory_order_relaxed);
}

} // namespace zul
