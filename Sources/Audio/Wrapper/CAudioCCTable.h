#pragma once

#include "Core/CBridge.h"
#include "Core/CObject.h"
#include "Core/CString.h"
#include "Platform/CCriticalSection.h"

#include <cstdint>

namespace zul {

class CAudioParam;
class CAudioParamCollector;
class CError;

// The instance's MIDI controller table (audio:cctable): 128 slots, one per
// controller number, each empty or naming a parameter of the instance. It is
// read once, when the instance is built, from the product's application-data
// item "ccmap" (type 'adat'): an i32 entry count, then per entry a u32
// controller number and the parameter's full name as a persisted string.
//
// The item is a file of the user's profile, so nothing in it is trusted:
// numbers outside 0..127 are skipped, a later entry for a number replaces the
// earlier one, a short read keeps the entries read before it. Names are
// parameter names of the instance's collector (parameters are not objects of
// the tree); they are looked up once the instance's processes have defined
// their parameters, and a name that no process asked for leaves its slot
// empty. The table is not consulted when MIDI arrives: the host's events are
// accepted and not used.
class CAudioCCTable : public CObject {
public:
    static constexpr int32_t kSlotCount = 128;

    CAudioCCTable() = default;
    ~CAudioCCTable() override;

    // Joins the item's channel and loads the table; a load error is logged.
    CError* initChilds() override;
    void deinit() override;

    // Fills the names from the item; the parameters stay empty until resolve.
    CError* load();
    // Looks every name up in collector (existing parameters only).
    void resolve(CAudioParamCollector* collector);

    // Slot contents; null when empty or out of range.
    CAudioParam* slot(int32_t number) const;
    const CString& slotName(int32_t number) const;

private:
    class CItemBridge : public CApplicationDataBridge<CAudioCCTable> {
    public:
        // An edited item takes effect in instances created later.
        void onBridgeNotify(const CBridgeRecord*) override {}
    };

    CError* readEntries(const void* data, int32_t size);

    CItemBridge m_bridge;
    CCriticalSection m_tableLock;
    CAudioParam* m_slots[kSlotCount] = {};
    CString m_names[kSlotCount];
};

} // namespace zul
