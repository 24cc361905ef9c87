#pragma once

#include "Audio/Params/CAudioParamUndoHistory.h"
#include "Core/CObject.h"
#include "Core/CStringList.h"
#include "Platform/CCriticalSection.h"

#include <cstdint>

namespace zul {

class CAudioParamCollector;

// The undo history of an instance's parameter changes: entries with a
// current position, successive entries of one gesture merged, the length
// bounded by "undo-count-max" (at least 4), undo and redo by moving the
// position. The audio interface base derives from it; the registries add the
// entries of preset operations and exchange the history per session preset.
//
// Lock order: the undo lock is the outermost lock of the parameter system.
// It is taken before any registry lock, parameter-map lock or parameter lock,
// never while one of them is held; the registries take it first for every
// operation that moves histories or adds entries.
class CAudioParamUndo : public CObject {
public:
    static constexpr int32_t kMinimumLength = 4;

    ~CAudioParamUndo() override;

    CError* init() override;

    // Takes ownership of entry in every case. An entry that recorded nothing
    // is dropped; one that merges into the entry before the position is
    // folded into it (the history stays as it was and is not resent);
    // otherwise the redo tail goes, the oldest entry goes when the history is
    // full, and the entry is appended.
    void addEntry(CAudioParamUndoEntry* entry);
    // "Undo history start", then every entry's text, oldest first; returns
    // the position (line i is the state after i entries).
    int32_t getHistory(CStringList& lines);
    // Undoes or redoes entries until the position is target; a target
    // outside 0..entry count, or the current one, changes nothing. With
    // notify the history is resent. Without a collector nothing happens.
    void goToPosition(int32_t target, bool notify);
    // After the texts or the position changed, with the undo lock held.
    virtual void onHistoryChange();

    // Installs next as the current history (owned; null for none), calls
    // onHistoryChange and returns the previous one, which the caller owns.
    CAudioParamUndoHistory* replaceHistory(CAudioParamUndoHistory* next);
    // A deep copy of the current history, or null when there is none.
    CAudioParamUndoHistory* copyHistory();

    // Reentrant; also guards the audio interface base's open transactions.
    CCriticalSection& lock() { return m_lock; }
    // Where undo and redo find parameters by name; the owner sets it.
    void setCollector(CAudioParamCollector* collector) { m_collector = collector; }
    CAudioParamCollector* collector() const { return m_collector; }
    int32_t maxLength() const { return m_maxLength; }
    // The current history (null for none); read it under the lock.
    const CAudioParamUndoHistory* history() const { return m_history; }

private:
    bool mergeIntoPrevious(const CAudioParamUndoEntry& entry);
    void append(CAudioParamUndoEntry* entry);

    CCriticalSection m_lock;
    CAudioParamCollector* m_collector = nullptr;
    int32_t m_maxLength = kMinimumLength;
    CAudioParamUndoHistory* m_history = nullptr;
};

} // namespace zul
