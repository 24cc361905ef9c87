#pragma once

#include "Core/Allocator.h"
#include "Core/CString.h"
#include "Core/CStringList.h"

#include <cstdint>

namespace zul {

// A view's colour roles: base colour, colour states and the slot names of
// its image layers. Views that name another view in "shared-color" borrow
// that view's table; the table counts its holders, so a borrower keeps it
// alive after the owning view is gone.
class CColorSlotTable : public CBlockAllocated {
public:
    // One empty state (current), one empty slot and layer slot, dirty.
    CColorSlotTable();
    CColorSlotTable(const CColorSlotTable&) = delete;
    CColorSlotTable& operator=(const CColorSlotTable&) = delete;

    // Holders: the creating view holds one reference; release deletes the
    // table with the last.
    void retain() { ++m_references; }
    void release();
    int32_t references() const { return m_references; }

    void setBaseColorName(const CString& name);
    // The state's index, appended (and the table dirtied) when new.
    void selectState(const CString& name);
    // Grows the layer slot names to index + 1 and names entry index.
    void setLayerSlotColorName(int index, const CString& name);

    CString baseColorName;
    CStringList stateNames;
    int32_t currentState = 0;
    CStringList slotNames;
    CStringList layerSlotNames;
    CColorSlotTable* rootTable = nullptr;
    bool isDirty = true;

private:
    ~CColorSlotTable() = default;
    int32_t m_references = 1;
};

} // namespace zul
