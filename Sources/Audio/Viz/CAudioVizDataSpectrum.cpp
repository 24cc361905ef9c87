#include "Audio/Viz/CAudioVizDataSpectrum.h"

#include "Audio/Viz/CAudioVizValuePool.h"
#include "Core/Allocator.h"

namespace zul {

CAudioVizDataSpectrum::~CAudioVizDataSpectrum()
{
    releaseValues();
}

void CAudioVizDataSpectrum::releaseValues()
{
    if (m_pool) {
        m_pool->giveBack(m_values);
        m_pool->release();
        m_pool = nullptr;
    } else if (m_values != m_inline) {
        freeBlock(m_values);
    }
    m_values = m_inline;
    m_count = 0;
}

bool CAudioVizDataSpectrum::allocateValues(int32_t count)
{
    releaseValues();
    if (count < 0)
        return false;
    if (count > kInlineValues) {
        void* block = allocBlock(static_cast<uint32_t>(count) * sizeof(double));
        if (!block)
            return false;
        m_values = static_cast<double*>(block);
    }
    m_count = count;
    return true;
}

bool CAudioVizDataSpectrum::takePooledValues(CAudioVizValuePool& pool, int32_t count)
{
    releaseValues();
    if (count < 0 || count > pool.valueCount())
        return false;
    double* block = pool.takeBlock();
    if (!block)
        return false;
    pool.addRef();
    m_pool = &pool;
    m_values = block;
    m_count = count;
    return true;
}

} // namespace zul
