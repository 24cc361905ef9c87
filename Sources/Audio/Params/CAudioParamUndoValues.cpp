/*
 * Holds one group's values before and after an edit as flat arrays of doubles, together with the
 * item set that string and raw identifiers refer to. The constructor fixes the format and takes
 * the old side; takeNewValues and copyNewValuesFrom replace the new side as often as needed. Both
 * sides keep their items in m_items, so the items of the previous new values are removed before
 * each replacement, while those of the old side stay for undo.
 */
#include "Audio/Params/CAudioParamUndoValues.h"

#include "Audio/Params/CAudioParamDataItem.h"
#include "Audio/Params/CAudioParamStorage.h"
#include "Core/CDataBlock.h"
#include "Core/ParamRounding.h"

#include <cstring>

namespace zul {

namespace {

bool sameBytes(const CDataBlock& a, const CDataBlock& b)
{
    // Empty blocks count as equal without a memcmp call, which must not be given null pointers
    // even for a size of 0.
    return a.size() == b.size() && (a.size() == 0 || std::memcmp(a.data(), b.data(), a.size()) == 0);
}

// Compares content and not identifiers, because the old and new side were copied separately and
// equal texts can have different identifiers. Two missing items are equal; a missing and a present
// one are not.
bool sameItem(const CAudioParamData& items, double idA, double idB)
{
    const CAudioParamDataItem* a = items.item(roundToInt32(idA));
    const CAudioParamDataItem* b = items.item(roundToInt32(idB));
    if (!a || !b)
        return a == b;
    if (a->getType() != b->getType())
        return false;
    if (a->getType() == CAudioParamDataItem::kTypeString)
        return items.getString(roundToInt32(idA)) == items.getString(roundToInt32(idB));
    return sameBytes(items.getRaw(roundToInt32(idA)), items.getRaw(roundToInt32(idB)));
}

} // namespace

CAudioParamUndoValues::CAudioParamUndoValues(int32_t group, const CAudioParamStorage& storage, bool noValues)
    : m_group(group), m_elementSize(storage.elementSize()), m_dataType(storage.dataType()),
      m_revision(storage.revision())
{
    m_oldCount = snapshot(m_oldValues, storage, noValues);
}

bool CAudioParamUndoValues::sameFormat(const CAudioParamStorage& storage) const
{
    return storage.elementSize() == m_elementSize && storage.dataType() == m_dataType &&
           storage.revision() == m_revision;
}

void CAudioParamUndoValues::takeNewValues(const CAudioParamStorage& storage, bool noValues)
{
    // A record has one format for both sides, so values written after a redefinition are not
    // taken.
    if (!sameFormat(storage))
        return;
    // Has to come before the snapshot: the identifiers to remove are read from m_newValues, which
    // the snapshot overwrites.
    dropNewItems();
    m_newCount = snapshot(m_newValues, storage, noValues);
}

int32_t CAudioParamUndoValues::snapshot(Values& target, const CAudioParamStorage& storage, bool noValues)
{
    int32_t count = 0;
    if (!noValues && storage.isDefined() && m_group >= 0 && m_group < storage.groupCount())
        count = storage.elementCount(m_group);
    if (count <= 0) {
        target.releaseStorage();
        return 0;
    }
    // Counts are in elements and arrays in doubles: 3 elements of size 2 copy 6 doubles and return
    // 3. If the array did not get its full length, 0 is returned so that the count does not
    // promise absent values.
    copyValues(target, storage.values(m_group), count * m_elementSize, storage.items());
    return target.count() == count * m_elementSize ? count : 0;
}

void CAudioParamUndoValues::copyValues(Values& target, const double* values, int32_t count,
                                       const CAudioParamData& sourceItems)
{
    if (!target.assign(values, count) || isFloat())
        return;
    // The assigned identifiers belong to the source's set, so each one is replaced by that of a
    // copy in this record's set.
    for (int32_t i = 0; i < count; ++i)
        target[i] = m_items.copyItem(roundToInt32(values[i]), sourceItems);
}

void CAudioParamUndoValues::dropNewItems()
{
    if (isFloat())
        return;
    for (int32_t i = 0; i < m_newValues.count(); ++i)
        m_items.remove(roundToInt32(m_newValues[i]));
}

void CAudioParamUndoValues::copyNewValuesFrom(const CAudioParamUndoValues& later)
{
    dropNewItems();
    copyValues(m_newValues, later.m_newValues.data(), later.m_newValues.count(), later.m_items);
    m_newCount = later.m_newCount;
}

bool CAudioParamUndoValues::mergesWith(const CAudioParamUndoValues& later) const
{
    // The old counts are not compared because a merge discards the later old side. A different new
    // count prevents the merge, for example 2 elements here and 3 in the later record.
    return later.m_group == m_group && later.m_newCount == m_newCount && later.m_elementSize == m_elementSize &&
           later.m_dataType == m_dataType && later.m_revision == m_revision;
}

bool CAudioParamUndoValues::changesValues() const
{
    if (m_oldCount != m_newCount || m_oldValues.count() != m_newValues.count())
        return true;
    for (int32_t i = 0; i < m_oldValues.count(); ++i) {
        // Floats are compared exactly, without a tolerance, so even the smallest difference keeps
        // the record.
        bool same = isFloat() ? m_oldValues[i] == m_newValues[i] : sameItem(m_items, m_oldValues[i], m_newValues[i]);
        if (!same)
            return true;
    }
    return false;
}

CAudioParamUndoValues* CAudioParamUndoValues::clone() const
{
    CAudioParamUndoValues* copy = new CAudioParamUndoValues;
    if (!copy)
        return nullptr;
    copy->m_group = m_group;
    copy->m_elementSize = m_elementSize;
    copy->m_dataType = m_dataType;
    copy->m_revision = m_revision;
    copy->m_oldCount = m_oldCount;
    copy->m_newCount = m_newCount;
    // Same identifiers in a copied set: the values stay valid as they are.
    copy->m_oldValues = m_oldValues;
    copy->m_newValues = m_newValues;
    copy->m_items = m_items;
    return copy;
}

} // namespace zul
