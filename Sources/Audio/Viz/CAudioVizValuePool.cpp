#include "Audio/Viz/CAudioVizValuePool.h"

#include <new>

namespace zul {

CAudioVizValuePool* CAudioVizValuePool::create(int32_t valueCount)
{
    // A block must hold the idle list's link word.
    return new (std::nothrow) CAudioVizValuePool(valueCount > 1 ? valueCount : 1);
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
    if (void* block = m_idle.pop())
        return static_cast<double*>(block);
    void* block = allocBlock(static_cast<uint32_t>(m_valueCount) * sizeof(double));
    if (block)
        m_blockCount.fetch_add(1, std::memory_order_relaxed);
    return static_cast<double*>(block);
}

} // namespace zul
