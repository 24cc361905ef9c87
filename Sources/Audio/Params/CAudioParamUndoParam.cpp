/*
 * Finds and copies the group records of one parameter; the linear search returns the first match,
 * which suffices because recordOldValues adds no second record for a group.
 */
#include "Audio/Params/CAudioParamUndoParam.h"

namespace zul {

CAudioParamUndoValues* CAudioParamUndoParam::findGroup(int32_t group) const
{
    for (CAudioParamUndoValues* record : m_groups)
        if (record->group() == group)
            return record;
    return nullptr;
}

void CAudioParamUndoParam::copyFrom(const CAudioParamUndoParam& other)
{
    m_groups.clear();
    for (const CAudioParamUndoValues* record : other.m_groups)
        if (CAudioParamUndoValues* copy = record->clone())
            m_groups.add(copy);
    m_touched = other.m_touched;
}

} // namespace zul
