#pragma once

#include "Audio/VizCollector/CAudioVizSlot.h"
#include "Core/CMap.h"
#include "Core/CString.h"
#include "Platform/CCriticalSection.h"

#include <cstdint>

namespace zul {

class COutputStream;

// The process-wide table of export slots through which instances show each
// other's spectra: per slot a display name (empty: not offered) with the
// instance that wrote it, and the slot's data side. Made by the first
// collector that joins and kept until the library is unloaded.
class CAudioVizSlotManager {
public:
    static constexpr int32_t kSlotCount = 48;
    using SlotNames = CMap<int32_t, CString>;

    // The table, made on first use, and a new instance number (1, 2, ...,
    // never reused while the library stays loaded); null when memory ran out.
    static CAudioVizSlotManager* join(int32_t& instanceNumber);
    // Destroys the table (library unload; tests that start afresh).
    static void destroyShared();

    static bool isSlotIndex(int32_t slot) { return slot >= 0 && slot < kSlotCount; }

    CAudioVizSlot* claimSlot(int32_t slot, int32_t instance);
    void releaseSlot(CAudioVizSlot* record) { record->release(); }
    void subscribeSlot(int32_t slot, const CString& name, int32_t delta);
    CAudioVizSlot& slot(int32_t slot) { return m_slots[slot]; }

    // The table lock: revision, names and their owners.
    // Makes instance's names exactly those of names: its other names are
    // cleared, the listed ones written whoever wrote them before.
    bool updateSlotNames(int32_t instance, const SlotNames& names);
    CError* writeSlotNames(COutputStream& stream);
    int32_t revision();
    CString slotName(int32_t slot);

private:
    CAudioVizSlotManager();

    CCriticalSection m_tableLock;
    int32_t m_revision = 0;
    CString m_names[kSlotCount];
    int32_t m_nameOwners[kSlotCount];
    CAudioVizSlot m_slots[kSlotCount];
    int32_t m_instanceCounter = 0;
};

} // namespace zul
