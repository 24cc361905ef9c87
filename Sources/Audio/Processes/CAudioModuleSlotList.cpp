#include "Audio/Processes/CAudioModuleSlotList.h"

namespace zul {

CAudioModuleSlot* CAudioModuleSlotList::insertAt(int32_t index)
{
    auto* slot = new CAudioModuleSlot;
    if (!slot)
        return nullptr;
    if (!m_slots.insertAt(index, slot)) {
        delete slot;
        return nullptr;
    }
    return slot;
}

CAudioModuleSlot* CAudioModuleSlotList::takeAt(int32_t index)
{
    CAudioModuleSlot* slot = m_slots[index];
    m_slots.removeAt(index);
    return slot;
}

void CAudioModuleSlotList::destroyAll()
{
    for (int32_t i = m_slots.count() - 1; i >= 0; --i) {
        m_slots[i]->destroy();
        delete m_slots[i];
    }
    m_slots.clear();
}

} // namespace zul
