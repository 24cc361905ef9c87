/*
 * Keeps reference-counted items in a circular array with the oldest at m_first, giving up the
 * ring's reference whenever an item is overwritten or dropped.
 */
#include "Audio/VizCollector/CAudioVizItemRing.h"

#include "Audio/Viz/CAudioVizData.h"

namespace zul {

void CAudioVizItemRing::push(CAudioVizData* data)
{
    if (m_count == kCapacity) {
        // With m_first at 1023, the new item replaces the oldest there and m_first wraps to 0.
        m_items[m_first]->release();
        m_items[m_first] = data;
        m_first = (m_first + 1) % kCapacity;
        return;
    }
    m_items[(m_first + m_count) % kCapacity] = data;
    ++m_count;
}

bool CAudioVizItemRing::releaseOldest()
{
    if (m_count == 0)
        return false;
    m_items[m_first]->release();
    m_first = (m_first + 1) % kCapacity;
    --m_count;
    return true;
}

void CAudioVizItemRing::releaseAll()
{
    for (int32_t i = 0; i < m_count; ++i)
        at(i)->release();
    m_first = 0;
    m_count = 0;
}

} // namespace zul
