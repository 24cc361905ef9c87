#include "Audio/VizCollector/CAudioVizPendingSet.h"

#include "Audio/Viz/CAudioVizNamedItem.h"
#include "Audio/VizCollector/CAudioVizItemRing.h"

#include <utility>

namespace zul {

namespace {

// Rings with one for item at the item's index, made there when missing.
CAudioVizItemRing* addRing(CAudioVizPendingSet::Rings& rings, CAudioVizNamedItem* item)
{
    const int32_t index = item->index;
    if (index < 0)
        return nullptr;
    while (rings.count() <= index)
        if (!rings.add(nullptr))
            return nullptr;
    if (!rings[index])
        rings[index] = new CAudioVizItemRing(item);
    return rings[index];
}

} // namespace

CAudioVizPendingSet::~CAudioVizPendingSet()
{
    for (CAudioVizItemRing* ring : m_rings)
        delete ring;
}

CAudioVizItemRing* CAudioVizPendingSet::ringFor(CAudioVizNamedItem* item)
{
    return addRing(m_rings, item);
}

CAudioVizItemRing* CAudioVizPendingSet::ringOf(const CAudioVizNamedItem* item) const
{
    const int32_t index = item->index;
    return index >= 0 && index < m_rings.count() ? m_rings[index] : nullptr;
}

bool CAudioVizPendingSet::ringsWith(CAudioVizNamedItem* item, Rings& rings) const
{
    rings = m_rings;
    if (rings.count() != m_rings.count())
        return false;
    return addRing(rings, item) != nullptr;
}

void CAudioVizPendingSet::swapRings(Rings& rings)
{
    Rings previous(std::move(m_rings));
    m_rings = std::move(rings);
    rings = std::move(previous);
}

void CAudioVizPendingSet::releaseAll()
{
    for (CAudioVizItemRing* ring : m_rings)
        if (ring)
            ring->releaseAll();
}

} // namespace zul
