/*
 * Turns a view's numbered colour slots into colours by building a name for each slot and state and
 * looking it up in a palette or, without one, in the root colours. The setters only store names
 * and mark the table dirty. The getters first call resolveColors, which looks everything up again
 * if the table is dirty or the root table's sources have changed, and then pick the entry for the
 * slot in the current state. A failed pick is logged and answered with a fallback colour.
 */
#include "UI/Views/CColorSlotTable.h"

#include "Core/CLog.h"
#include "Graphics/CPalette.h"
#include "UI/Views/CDynamicPalette.h"
#include "UI/Views/CRenderClock.h"

namespace zul {

std::atomic<int64_t> CColorSlotTable::s_resolutions{0};

// State 0 has the empty name, so colours resolve without a suffix until a state is selected.
CColorSlotTable::CColorSlotTable()
{
    stateNames.addEmpty();
    slotNames.addEmpty();
    layerSlotNames.addEmpty();
}

// Deletes the object with the last reference, so a caller must not touch it afterwards.
void CColorSlotTable::release()
{
    if (--m_references <= 0)
        delete this;
}

void CColorSlotTable::setBaseColorName(const CString& name)
{
    if (baseColorName == name)
        return;
    baseColorName = name;
    isDirty = true;
}

void CColorSlotTable::selectState(const CString& name)
{
    for (int i = 0; i < stateNames.count(); ++i) {
        // A known state needs no new lookup, as the colours of every state are resolved together;
        // only a new name makes the table dirty.
        if (*stateNames[i] == name) {
            currentState = i;
            return;
        }
    }
    if (!stateNames.add(name))
        return;
    currentState = stateNames.count() - 1;
    isDirty = true;
}

namespace {

// Negative slots have no meaning and are ignored; slots from kMaxSlots on
// are refused, as no view has that many.
bool nameSlot(CStringList& names, int index, const CString& name)
{
    bool changed = false;
    if (index < 0)
        return false;
    if (index >= CColorSlotTable::kMaxSlots) {
        CString line("Colour slot ");
        line += CString::fromInt(index);
        line += " is out of range";
        writeLogLine(line);
        return false;
    }
    // Growing counts as a change even if the name is empty, because the colour arrays are laid out
    // by the number of slots.
    if (names.count() < index + 1) {
        if (!names.resize(index + 1))
            return false;
        changed = true;
    }
    if (*names[index] != name) {
        *names[index] = name;
        changed = true;
    }
    return changed;
}

} // namespace

void CColorSlotTable::setSlotColorName(int index, const CString& name)
{
    if (nameSlot(slotNames, index, name))
        isDirty = true;
}

void CColorSlotTable::setLayerSlotColorName(int index, const CString& name)
{
    if (nameSlot(layerSlotNames, index, name))
        isDirty = true;
}

// Base "Button", slot "Text" and state "Hover" give "ButtonText_Hover"; a leading slash drops the
// base, so "/Link" gives "Link_Hover".
CString CColorSlotTable::colorName(const CString& base, const CString& slot, const CString& state)
{
    CString name = slot.at(0) == '/' ? slot.mid(1) : base;
    if (slot.at(0) != '/')
        name.append(slot);
    if (!state.isEmpty()) {
        name.append("_");
        name.append(state);
    }
    return name;
}

const CColor* CColorSlotTable::lookUp(const CString& name, double position) const
{
    // A palette hides the root colours entirely: a name it lacks isn't looked up there.
    if (palette)
        return palette->getColor(name, position);
    return rootColors ? rootColors->getColor(name, position) : nullptr;
}

void CColorSlotTable::resolveNames(const CStringList& names, CArray<const CColor*>& colors)
{
    // One block of slots per state: with 3 slots, slot 1 in state 2 is at 1 + 2 * 3 = 7. entryOf
    // computes the same index.
    const int count = names.count();
    if (!colors.resize(count * stateNames.count()))
        return;
    for (int s = 0; s < stateNames.count(); ++s) {
        for (int k = 0; k < count; ++k)
            colors[k + s * count] = lookUp(colorName(baseColorName, *names[k], *stateNames[s]), colorPosition);
    }
}

// While nothing changed a lookup costs the two comparisons with the root
// table.
void CColorSlotTable::resolveColors()
{
    if (!rootTable) {
        writeLogLine(CString("RootColors IS NULL"));
        return;
    }
    // The time is taken only for a dirty table; a changed source alone leaves resolvedAt as it
    // was.
    if (isDirty)
        resolvedAt = CRenderClock::now();
    else if (palette == rootTable->palette && rootColors == rootTable->rootColors)
        return;
    palette = rootTable->palette;
    rootColors = rootTable->rootColors;
    isDirty = false;
    if (!palette && !rootColors) {
        writeLogLine(CString("PALETTE IS NULL"));
        return;
    }
    s_resolutions.fetch_add(1, std::memory_order_relaxed);
    resolveNames(slotNames, slotColors);
    resolveNames(layerSlotNames, layerColors);
    disabledColor = lookUp(CString("Disabled"), 0);
    disabledTextColor = lookUp(CString("DisabledText"), 0);
}

const CColor* CColorSlotTable::defaultColor() const
{
    if (palette)
        return palette->defaultColor();
    return rootColors ? rootColors->defaultColor() : nullptr;
}

const CColor* CColorSlotTable::firstColor() const
{
    if (palette && palette->colors().count() > 0)
        return palette->colors().begin()->value.get();
    return rootColors ? rootColors->defaultColor() : nullptr;
}

const CColor* CColorSlotTable::entryOf(const CArray<const CColor*>& colors, int slot, int slotCount,
                                       const char* complaint, const CColor* fallback)
{
    // Computed in 64 bits so that the product can't overflow. The sign of slot is tested
    // separately, since -1 in a later state would land in the block before it.
    const int64_t index = int64_t(slot) + int64_t(currentState) * slotCount;
    if (slot >= 0 && index < colors.count())
        return colors[int(index)];
    CString line(complaint);
    line.append(CString::fromInt(slot));
    writeLogLine(line);
    return fallback;
}

const CColor* CColorSlotTable::getSlotColor(int slot)
{
    resolveColors();
    return entryOf(slotColors, slot, slotNames.count(), "WRONG COLOR INDEX ", defaultColor());
}

const CColor* CColorSlotTable::getLayerColor(int slot)
{
    resolveColors();
    return entryOf(layerColors, slot, layerSlotNames.count(), "WRONG SLOT INDEX ", firstColor());
}

} // namespace zul

namespace zul {

// Reads the same colours as getSlotColor but falls back to the palette's first colour instead of
// its default.
const CColor* CColorSlotTable::getImageSlotColor(int slot)
{
    resolveColors();
    return entryOf(slotColors, slot, slotNames.count(), "WRONG COLOR INDEX ", firstColor());
}

} // namespace zul
