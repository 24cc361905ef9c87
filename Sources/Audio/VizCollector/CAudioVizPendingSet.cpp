#include "Audio/VizCollector/CAudioVizPendingSet.h"

#include "Audio/Viz/CAudioVizNamedItem.h"
#include "Audio/VizCollector/CAudioVizItemRing.h"

namespace zul {

CAudioVizPendingSet::~CAudioVizPendingSet()
{
    for (CAudioVizItemRing* ring : m_rings)
        delete ring;
}

CAudioVizItemRing* CAudioVizPendingSet::ringFor(CAudioVizNamedItem* item)
{
    const int32_t index = item->index;
    if (index < 0)
        return nullptr;
    while (m_rings.count() <= index)
        if (!m_rings.add(nullptr))
            return nullptr;
    if (!m_rings[index])
        m_rings[index] = new CAudioVizItemRing(item);
    return m_rings[index];
}

void CAudioVizPendingSet::releaseAll()
{
    for (CAudioVizItemRing* ring : m_rings)
        if (ring)
            ring->releaseAll();
}

} // namespace zul
