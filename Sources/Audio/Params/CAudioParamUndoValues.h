#pragma once

#include "Audio/Params/CAudioParamData.h"
#include "Core/Allocator.h"
#include "Core/CBuffer.h"

#include <cstdint>

namespace zul {

class CAudioParamStorage;

// One group of one parameter as an undo entry saw it: the values before the
// entry's first write to the group and after its latest one. Non-float values
// are identifiers of clones in the record's own item set, so the record stays
// valid whatever later happens to the parameter's items.
class CAudioParamUndoValues : public CBlockAllocated {
public:
    using Values = CBuffer<double, 16>;

    // Takes the format of storage and, as old values, its group (none with
    // noValues, for an undefined storage or a missing or empty group).
    CAudioParamUndoValues(int32_t group, const CAudioParamStorage& storage, bool noValues);
    CAudioParamUndoValues(const CAudioParamUndoValues&) = delete;
    CAudioParamUndoValues& operator=(const CAudioParamUndoValues&) = delete;

    // Replaces the new values by the group's current ones; a storage of
    // another format leaves the record as it is.
    void takeNewValues(const CAudioParamStorage& storage, bool noValues);
    // Replaces the new values by those of a later record of the same group.
    void copyNewValuesFrom(const CAudioParamUndoValues& later);
    // The later record may be folded into this one: same group, format and
    // new element count.
    bool mergesWith(const CAudioParamUndoValues& later) const;
    // False when the new values equal the old ones (item contents compared).
    bool changesValues() const;
    CAudioParamUndoValues* clone() const;

    int32_t group() const { return m_group; }
    int32_t elementSize() const { return m_elementSize; }
    uint32_t dataType() const { return m_dataType; }
    uint32_t revision() const { return m_revision; }
    int32_t oldCount() const { return m_oldCount; }
    int32_t newCount() const { return m_newCount; }
    const double* oldValues() const { return m_oldValues.data(); }
    const double* newValues() const { return m_newValues.data(); }
    const CAudioParamData& items() const { return m_items; }

private:
    CAudioParamUndoValues() = default;

    bool isFloat() const { return m_dataType == 0; }
    bool sameFormat(const CAudioParamStorage& storage) const;
    // Copies count values (non-float: clones their items from source items
    // into the record's set) into target.
    void copyValues(Values& target, const double* values, int32_t count, const CAudioParamData& sourceItems);
    // Removes the items that the new values name.
    void dropNewItems();
    // Copies the group's values of storage into target; returns their count.
    int32_t snapshot(Values& target, const CAudioParamStorage& storage, bool noValues);

    int32_t m_group = 0;
    int32_t m_elementSize = 0;
    uint32_t m_dataType = 0;
    uint32_t m_revision = 0;
    int32_t m_oldCount = 0;
    int32_t m_newCount = 0;
    Values m_oldValues;
    Values m_newValues;
    CAudioParamData m_items;
};

} // namespace zul
