#include "Audio/Processes/CAudioProcessLinkDelays.h"

#include "Core/Allocator.h"

namespace zul {

CAudioProcessLinkDelays::~CAudioProcessLinkDelays()
{
    if (m_places)
        freeBlock(m_places);
}

CAudioProcessDelayItem** CAudioProcessLinkDelays::placeOf(int32_t index)
{
    if (!m_places) {
        m_places = static_cast<CAudioProcessDelayItem**>(allocBlock(sizeof(CAudioProcessDelayItem*) * kPlaces));
        if (!m_places)
            return nullptr;
        for (int32_t i = 0; i < kPlaces; ++i)
            m_places[i] = nullptr;
    }
    return &m_places[index];
}

} // namespace zul
