/*
 * Duplicates a history entry by entry, so that the copy and the original can be stepped through,
 * trimmed or deleted without affecting each other.
 */
#include "Audio/Params/CAudioParamUndoHistory.h"

namespace zul {

CAudioParamUndoHistory* CAudioParamUndoHistory::clone() const
{
    CAudioParamUndoHistory* copy = new CAudioParamUndoHistory;
    if (!copy)
        return nullptr;
    for (const CAudioParamUndoEntry* entry : m_entries) {
        CAudioParamUndoEntry* entryCopy = entry->clone();
        if (!entryCopy || !copy->m_entries.add(entryCopy)) {
            delete copy;
            return nullptr;
        }
    }
    copy->m_position = m_position;
    return copy;
}

} // namespace zul
