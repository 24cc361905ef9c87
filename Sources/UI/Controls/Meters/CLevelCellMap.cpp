#include "UI/Controls/Meters/CLevelCellMap.h"

namespace zul {

bool CLevelCellMap::isComplete(int32_t key, const CLevelCellMap* filter) const
{
    const Keys::Node* found = m_keys.find(key);
    if (!found)
        return false;
    bool counted = false;
    for (const auto& cell : found->value) {
        if (filter && !filter->isComplete(cell.key, nullptr))
            continue;
        if (!cell.value.isFresh)
            return false;
        counted = true;
    }
    return counted;
}

void CLevelCellMap::markFresh(int32_t key, int32_t inner, double time)
{
    Keys::Node* outer = m_keys.findOrInsert(key);
    if (!outer)
        return;
    if (Cells::Node* cell = outer->value.findOrInsert(inner))
        cell->value = CLevelCell{true, time};
}

void CLevelCellMap::resetCells(int32_t key)
{
    Keys::Node* outer = m_keys.findOrInsert(key);
    if (!outer)
        return;
    for (auto& cell : outer->value)
        cell.value = CLevelCell{false, 0.0};
}

void CLevelCellMap::insertKey(int32_t key)
{
    m_keys.findOrInsert(key);
}

bool CLevelCellMap::age(double now, double timeout)
{
    bool changed = false;
    for (auto& outer : m_keys) {
        for (auto& cell : outer.value) {
            if (cell.value.isFresh && now - cell.value.time > timeout) {
                cell.value.isFresh = false;
                changed = true;
            }
        }
    }
    return changed;
}

} // namespace zul
