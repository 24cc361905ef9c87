#pragma once

#include "Audio/Params/CAudioParamUndoValues.h"
#include "Core/CMap.h"
#include "Core/CPtrArray.h"

#include <cstdint>

namespace zul {

class CAudioParam;

// What one undo entry holds of one parameter: a record per touched group, in
// the order the groups were first touched, and the host-visible elements the
// edit touched.
class CAudioParamUndoParam {
public:
    // Key of a touched element: group in the low 8 bits, element index above.
    using TouchedElements = CMap<int32_t, CAudioParam*>;

    static int32_t touchedKey(int32_t group, int32_t element) { return (group & 0xFF) | (element << 8); }

    CAudioParamUndoParam() = default;
    CAudioParamUndoParam(const CAudioParamUndoParam&) = delete;
    CAudioParamUndoParam& operator=(const CAudioParamUndoParam&) = delete;

    // The record of group, or null.
    CAudioParamUndoValues* findGroup(int32_t group) const;
    // Makes this record a deep copy of other.
    void copyFrom(const CAudioParamUndoParam& other);

    CPtrArray<CAudioParamUndoValues>& groups() { return m_groups; }
    const CPtrArray<CAudioParamUndoValues>& groups() const { return m_groups; }
    // Filled by the audio interface base, which ends the host's edit of each
    // touched element when its transaction ends.
    TouchedElements& touched() { return m_touched; }
    const TouchedElements& touched() const { return m_touched; }

private:
    CPtrArray<CAudioParamUndoValues> m_groups;
    TouchedElements m_touched;
};

} // namespace zul
