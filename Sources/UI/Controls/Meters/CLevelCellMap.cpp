/*
 * Tracks, under pairs of keys, which cells are fresh and since when, and tells whether a key's
 * cells are all fresh. The writing methods end in changed(), and isAllFresh reuses a stored answer
 * only while m_version is the one it was taken at.
 */
#include "UI/Controls/Meters/CLevelCellMap.h"

namespace zul {

bool CLevelCellMap::scanAllFresh(int32_t key) const
{
    const Keys::Node* found = m_keys.find(key);
    // A key without cells counts as not fresh.
    if (!found || found->value.isEmpty())
        return false;
    for (const auto& cell : found->value) {
        if (!cell.value.isFresh)
            return false;
    }
    return true;
}

bool CLevelCellMap::isAllFresh(int32_t key) const
{
    // Keys outside the cache have no slot in its arrays and are scanned each time.
    if (key < 0 || key >= kCachedKeys)
        return scanAllFresh(key);
    if (m_cachedAt[key] != m_version) {
        m_cachedFresh[key] = scanAllFresh(key);
        m_cachedAt[key] = m_version;
    }
    return m_cachedFresh[key];
}

bool CLevelCellMap::isComplete(int32_t key, const CLevelCellMap* filter) const
{
    if (!filter)
        return isAllFresh(key);
    const Keys::Node* found = m_keys.find(key);
    if (!found)
        return false;
    bool counted = false;
    for (const auto& cell : found->value) {
        // The inner key is looked up as an outer key of the filter, and cells not fresh there are
        // ignored. If none is left to count, the answer is false.
        if (!filter->isAllFresh(cell.key))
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
    changed();
}

void CLevelCellMap::resetCells(int32_t key)
{
    Keys::Node* outer = m_keys.findOrInsert(key);
    if (!outer)
        return;
    for (auto& cell : outer->value)
        cell.value = CLevelCell{false, 0.0};
    changed();
}

void CLevelCellMap::insertKey(int32_t key)
{
    m_keys.findOrInsert(key);
    changed();
}

bool CLevelCellMap::age(double now, double timeout)
{
    bool aged = false;
    for (auto& outer : m_keys) {
        for (auto& cell : outer.value) {
            // The limit itself is still fresh: with timeout 1, a cell marked at 5 survives at 6.
            if (cell.value.isFresh && now - cell.value.time > timeout) {
                cell.value.isFresh = false;
                aged = true;
            }
        }
    }
    if (aged)
        changed();
    return aged;
}

} // namespace zul
