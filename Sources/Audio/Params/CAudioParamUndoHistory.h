#pragma once

#include "Audio/Params/CAudioParamUndoEntry.h"
#include "Core/Allocator.h"
#include "Core/CPtrArray.h"

#include <cstdint>

namespace zul {

// The entries of one undo history, oldest first, and the position: entries
// below it are in effect, those from it on are the redo tail.
class CAudioParamUndoHistory : public CBlockAllocated {
public:
    CAudioParamUndoHistory() = default;
    CAudioParamUndoHistory(const CAudioParamUndoHistory&) = delete;
    CAudioParamUndoHistory& operator=(const CAudioParamUndoHistory&) = delete;

    // A deep copy of every entry, at the same position; null when memory ran
    // out.
    CAudioParamUndoHistory* clone() const;

    CPtrArray<CAudioParamUndoEntry>& entries() { return m_entries; }
    const CPtrArray<CAudioParamUndoEntry>& entries() const { return m_entries; }
    int32_t position() const { return m_position; }
    void setPosition(int32_t position) { m_position = position; }

private:
    CPtrArray<CAudioParamUndoEntry> m_entries;
    int32_t m_position = 0;
};

} // namespace zul
