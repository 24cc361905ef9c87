/*
 * Applies, stores and steps through undo entries under the reentrant undo lock. Finished edits
 * arrive in addEntry, which discards, merges or appends them; goToPosition walks the same array in
 * either direction and lets each entry write its values back through the collector. The history
 * object is created with the first entry that recorded something, so until then the other methods
 * meet a null history unless replaceHistory installed one.
 */
#include "Audio/Params/CAudioParamUndo.h"

#include "Core/CError.h"

namespace zul {

CAudioParamUndo::~CAudioParamUndo()
{
    delete m_history;
}

CError* CAudioParamUndo::init()
{
    if (CError* error = CObject::init())
        return ZUL_ERROR_PASS(error, fullName());
    int32_t length = getAttrInt("undo-count-max", 0);
    m_maxLength = length < kMinimumLength ? kMinimumLength : length;
    return nullptr;
}

void CAudioParamUndo::addEntry(CAudioParamUndoEntry* entry)
{
    if (!entry)
        return;
    CCriticalSection::CLock hold(m_lock);
    if (entry->isEmpty()) {
        delete entry;
        return;
    }
    if (!m_history)
        m_history = new CAudioParamUndoHistory;
    // The entry can be deleted after a merge because mergeFrom copies its new values, items
    // included, into the previous entry.
    if (!m_history || mergeIntoPrevious(*entry)) {
        delete entry;
        return;
    }
    append(entry);
    onHistoryChange();
}

bool CAudioParamUndo::mergeIntoPrevious(const CAudioParamUndoEntry& entry)
{
    int32_t position = m_history->position();
    if (position <= 0 || !entry.isMergeable())
        return false;
    CAudioParamUndoEntry* previous = m_history->entries()[position - 1];
    // mergeFrom stands last because it is the one condition that modifies the previous entry.
    return previous->isMergeable() && previous->mergeKey() == entry.mergeKey() && previous->mergeFrom(entry);
}

void CAudioParamUndo::append(CAudioParamUndoEntry* entry)
{
    CPtrArray<CAudioParamUndoEntry>& entries = m_history->entries();
    // With a maximum of 4, six entries and position 4, entries 4 and 5 go first, then entry 0; the
    // new one becomes index 3 and the position 4.
    entries.resize(m_history->position());
    while (entries.count() >= m_maxLength)
        entries.removeAt(0);
    entries.add(entry);
    m_history->setPosition(entries.count());
}

int32_t CAudioParamUndo::getHistory(CStringList& lines)
{
    lines.clear();
    lines.add(CString("Undo history start"));
    CCriticalSection::CLock hold(m_lock);
    if (!m_history)
        return 0;
    for (const CAudioParamUndoEntry* entry : m_history->entries())
        lines.add(entry->text());
    return m_history->position();
}

void CAudioParamUndo::goToPosition(int32_t target, bool notify)
{
    CCriticalSection::CLock hold(m_lock);
    if (!m_history || !m_collector)
        return;
    const CPtrArray<CAudioParamUndoEntry>& entries = m_history->entries();
    int32_t position = m_history->position();
    if (target < 0 || target > entries.count() || target == position)
        return;
    for (; position < target; ++position)
        entries[position]->redo(*m_collector);
    // The position is the index of the next entry to redo, hence the decrement before the access:
    // going from 5 to 3 undoes entry 4, then entry 3.
    while (position > target)
        entries[--position]->undo(*m_collector);
    m_history->setPosition(position);
    if (notify)
        onHistoryChange();
}

void CAudioParamUndo::onHistoryChange() {}

CAudioParamUndoHistory* CAudioParamUndo::replaceHistory(CAudioParamUndoHistory* next)
{
    CCriticalSection::CLock hold(m_lock);
    CAudioParamUndoHistory* previous = m_history;
    m_history = next;
    onHistoryChange();
    return previous;
}

CAudioParamUndoHistory* CAudioParamUndo::copyHistory()
{
    CCriticalSection::CLock hold(m_lock);
    return m_history ? m_history->clone() : nullptr;
}

} // namespace zul
