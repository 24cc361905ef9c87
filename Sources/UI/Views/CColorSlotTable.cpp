#include "UI/Views/CColorSlotTable.h"

namespace zul {

CColorSlotTable::CColorSlotTable()
{
    stateNames.addEmpty();
    slotNames.addEmpty();
    layerSlotNames.addEmpty();
}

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

void CColorSlotTable::setLayerSlotColorName(int index, const CString& name)
{
    if (index < 0)
        return;
    if (layerSlotNames.count() < index + 1) {
        if (!layerSlotNames.resize(index + 1))
            return;
        isDirty = true;
    }
    if (*layerSlotNames[index] != name) {
        *layerSlotNames[index] = name;
        isDirty = true;
    }
}

} // namespace zul
