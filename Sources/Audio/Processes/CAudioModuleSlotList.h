#pragma once

#include "Audio/Processes/CAudioModuleSlot.h"
#include "Core/CArray.h"

#include <cstdint>

namespace zul {

// The owned slots of a terminal, in slot order.
class CAudioModuleSlotList {
public:
    CAudioModuleSlotList() = default;
    // Destroys every slot, last first.
    ~CAudioModuleSlotList() { destroyAll(); }
    CAudioModuleSlotList(const CAudioModuleSlotList&) = delete;
    CAudioModuleSlotList& operator=(const CAudioModuleSlotList&) = delete;

    // A new empty slot at the end; null when out of memory.
    CAudioModuleSlot* append() { return insertAt(m_slots.count()); }
    CAudioModuleSlot* insertAt(int32_t index);
    // Takes the slot out of the list without destroying it.
    CAudioModuleSlot* takeAt(int32_t index);
    void destroyAll();

    int32_t count() const { return m_slots.count(); }
    bool isEmpty() const { return m_slots.isEmpty(); }
    CAudioModuleSlot* operator[](int32_t index) const { return m_slots[index]; }
    CAudioModuleSlot* const* begin() const { return m_slots.begin(); }
    CAudioModuleSlot* const* end() const { return m_slots.end(); }

private:
    CArray<CAudioModuleSlot*, 8> m_slots;
};

} // namespace zul
