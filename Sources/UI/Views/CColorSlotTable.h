#pragma once

#include "Core/Allocator.h"
#include "Core/CArray.h"
#include "Core/CString.h"
#include "Core/CStringList.h"

#include <atomic>
#include <cstdint>

namespace zul {

class CColor;
class CDynamicPalette;
class CPalette;

// A view's colour roles: base colour, colour states and the slot names of
// its image layers. Views that name another view in "shared-color" borrow
// that view's table; the table counts its holders, so a borrower keeps it
// alive after the owning view is gone.
//
// Colour names: a slot name N and a state S give the base colour name
// followed by N (N without its '/' when it begins with one, the base then
// left out), then "_" and S when S is not empty. The resolved colours are
// kept per state and slot and brought up to date lazily, at the next lookup
// after something changed: names, base, position, states, or the palette
// the root table holds for the whole window.
class CColorSlotTable : public CBlockAllocated {
public:
    // Slots (and layer slots) 0 .. kMaxSlots - 1 can be named; a view uses a
    // handful, an image's layers three at most.
    static constexpr int kMaxSlots = 256;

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
    // Grow the slot (layer slot) names to index + 1 and name entry index; an
    // index from kMaxSlots on is refused with a log line.
    void setSlotColorName(int index, const CString& name);
    void setLayerSlotColorName(int index, const CString& name);
    static CString colorName(const CString& base, const CString& slot, const CString& state);

    // Brings the resolved colours up to date; every getter does it first.
    void resolveColors();
    // The colour of a slot (layer slot) in the current state; out of range
    // a log line and a fallback colour.
    const CColor* getSlotColor(int slot);
    const CColor* getLayerColor(int slot);
    // A slot colour for an image's first layer: out of range the fallback
    // of the layers.
    const CColor* getImageSlotColor(int slot);
    // A colour by name in the palette as last resolved, else in the root
    // colours (the palette's fallback when it lacks the name), else null.
    const CColor* lookUp(const CString& name, double position) const;
    // The palette's default colour, else the root colours', else null.
    const CColor* defaultColor() const;
    // The palette's first colour, else the root colours' default, else null.
    const CColor* firstColor() const;
    // Full resolutions so far, process-wide (idle passes must add none):
    // counted by the editors of every thread.
    static int64_t resolutionCount() { return s_resolutions.load(std::memory_order_relaxed); }

    CString baseColorName;
    CStringList stateNames;
    int32_t currentState = 0;
    CStringList slotNames;
    CStringList layerSlotNames;
    CColorSlotTable* rootTable = nullptr;
    bool isDirty = true;
    CArray<const CColor*> slotColors;
    CArray<const CColor*> layerColors;
    const CColor* disabledColor = nullptr;
    const CColor* disabledTextColor = nullptr;
    CDynamicPalette* rootColors = nullptr;
    const CPalette* palette = nullptr;
    double colorPosition = 0.0;
    double resolvedAt = 0.0;

private:
    ~CColorSlotTable() = default;
    void resolveNames(const CStringList& names, CArray<const CColor*>& colors);
    const CColor* entryOf(const CArray<const CColor*>& colors, int slot, int slotCount, const char* complaint,
                          const CColor* fallback);

    int32_t m_references = 1;
    static std::atomic<int64_t> s_resolutions;
};

} // namespace zul
