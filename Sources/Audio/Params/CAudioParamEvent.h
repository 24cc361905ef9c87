#pragma once

#include "Audio/Params/CAudioParamData.h"
#include "Audio/Params/CAudioParamValueChange.h"
#include "Core/Allocator.h"
#include "Core/CBuffer.h"

#include <cstdint>

namespace zul {

class CAudioParam;

// A time-stamped copy of one value change on its way to the audio side,
// shared by reference count between the pending batch, a parameter's dispatch
// round and any number of subscriber batches. Once an event has left the
// pending batch only the audio side touches its count, so it is a plain
// integer.
class CAudioParamEvent : public CBlockAllocated {
public:
    // A new event with one reference and its own copies of the values and
    // items (the values of string and raw data renumbered into its own set);
    // null when memory ran out.
    static CAudioParamEvent* create(CAudioParam* param, const CAudioParamValueChange& change, double time);

    CAudioParamEvent(const CAudioParamEvent&) = delete;
    CAudioParamEvent& operator=(const CAudioParamEvent&) = delete;

    void addReference() { ++m_references; }
    // Deletes the event when this was the last reference.
    void dropReference();
    int32_t references() const { return m_references; }

    // Folds a later change of the same parameter and group into this event so
    // that applying the event equals applying the old event and then the
    // change; false (unchanged) when that cannot be one write (another
    // format, or a gap between the two).
    bool merge(const CAudioParamValueChange& change);

    // Process time at which the change is due.
    double time = 0;
    CAudioParam* param = nullptr;
    // Its values and items point to the event's own copies.
    CAudioParamValueChange change;

private:
    CAudioParamEvent() = default;
    ~CAudioParamEvent() = default;

    // Fills values with the change's values from offset on; string and raw
    // items are cloned into the event's set.
    void copyValues(double* target, const CAudioParamValueChange& source);
    void removeItems(const double* values, int64_t count);
    bool canMerge(const CAudioParamValueChange& next) const;
    bool mergeStartingInside(const CAudioParamValueChange& next);
    bool mergeReplacingAll(const CAudioParamValueChange& next);
    bool mergeStartingBefore(const CAudioParamValueChange& next);
    bool setValues(CBuffer<double, 16>& values, int32_t first, int32_t count, bool replace);

    CBuffer<double, 16> m_values;
    CAudioParamData m_items;
    int32_t m_references = 1;
};

} // namespace zul
