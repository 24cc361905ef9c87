#pragma once

#include "Audio/Params/CAudioParamUndoParam.h"
#include "Audio/Params/CAudioParamValueRecorder.h"
#include "Core/Allocator.h"
#include "Core/CArray.h"
#include "Core/CMap.h"
#include "Core/CString.h"

#include <cstdint>

namespace zul {

class CAudioParam;
class CAudioParamCollector;
struct CAudioParamChangeContext;
class CAudioParamStorage;

// One line of the undo history: what a user action (an edit gesture, a
// preset activation, a reset) changed, per parameter and group the values
// before and after. The parameters' value writes fill it while they hold
// their own lock; the entry itself takes no lock.
class CAudioParamUndoEntry : public CAudioParamValueRecorder, public CBlockAllocated {
public:
    // Full parameter name to its record, in name order.
    using ParamMap = CMap<CString, CAudioParamUndoParam>;

    // mergeKey -1: none.
    CAudioParamUndoEntry(const CString& text, bool mergeable, int32_t mergeKey);
    CAudioParamUndoEntry(const CAudioParamUndoEntry&) = delete;
    CAudioParamUndoEntry& operator=(const CAudioParamUndoEntry&) = delete;

    // Before a write: the group's values, unless the entry already holds the
    // group (the first snapshot of a group stays). noValues records that the
    // group does not exist.
    void recordOldValues(const CString& name, int32_t group, const CAudioParamStorage& storage, bool noValues) override;
    // After a write: the group's values replace the previous new values of a
    // group recorded before; an unrecorded group or a changed format is left.
    void recordNewValues(const CString& name, int32_t group, const CAudioParamStorage& storage, bool noValues) override;

    // Folds a later entry of the same gesture into this one: it must touch
    // the same parameters and groups with the same formats and new element
    // counts. On success this entry takes the later new values; its text,
    // flags and old values stay.
    bool mergeFrom(const CAudioParamUndoEntry& later);

    // Write the old (undo) or new (redo) values back, all changes reaching the
    // audio side together. Not recorded themselves.
    void undo(CAudioParamCollector& collector) const;
    void redo(CAudioParamCollector& collector) const;

    // The touched-element sets of the parameters, in name order.
    void listParams(CArray<CAudioParamUndoParam::TouchedElements*>& sets);

    // Drops the records whose values the entry did not change, then the
    // parameters left without records.
    void dropUnchangedRecords();
    // A deep copy: text, flags, every record with its values and items.
    CAudioParamUndoEntry* clone() const;

    bool isEmpty() const { return m_params.isEmpty(); }
    const CString& text() const { return m_text; }
    void setText(const CString& text) { m_text = text; }
    bool isMergeable() const { return m_mergeable; }
    int32_t mergeKey() const { return m_mergeKey; }
    ParamMap& params() { return m_params; }
    const ParamMap& params() const { return m_params; }

private:
    bool matchesForMerge(const CAudioParamUndoEntry& later) const;
    void writeBack(CAudioParamCollector& collector, bool oldValues) const;
    void writeBackParam(CAudioParam& param, const CAudioParamUndoParam& record, bool oldValues,
                        const CAudioParamChangeContext& context) const;

    CString m_text;
    bool m_mergeable;
    int32_t m_mergeKey;
    ParamMap m_params;
};

} // namespace zul
