/*
 * Copies a value change so that it can outlive its source, and folds later changes into that copy.
 * create fills the event's own buffer and item set; merge checks the format and then picks one of
 * three cases by where the new change starts and whether it replaces. Those cases allocate the
 * result buffer before they touch the event, so a failed allocation leaves it as it was, and
 * setValues finally puts the new buffer and range in place.
 */
#include "Audio/Params/CAudioParamEvent.h"

#include "Core/ParamRounding.h"

#include <cstring>

namespace zul {

CAudioParamEvent* CAudioParamEvent::create(CAudioParam* param, const CAudioParamValueChange& change, double time)
{
    auto* event = new CAudioParamEvent;
    if (!event)
        return nullptr;
    event->time = time;
    event->param = param;
    // This copy still carries the caller's values and items pointers; the last lines redirect both
    // to the event's own storage.
    event->change = change;
    const auto count = int32_t(change.valueCount());
    double* values = event->m_values.allocate(count);
    // A change of zero values is valid and needs neither a buffer nor a source pointer.
    if (count > 0 && (!values || !change.values)) {
        delete event;
        return nullptr;
    }
    event->copyValues(values, change);
    event->change.values = event->m_values.data();
    event->change.items = &event->m_items;
    return event;
}

void CAudioParamEvent::dropReference()
{
    if (m_references <= 1)
        delete this;
    else
        --m_references;
}

void CAudioParamEvent::copyValues(double* target, const CAudioParamValueChange& source)
{
    const int64_t count = source.valueCount();
    if (count <= 0)
        return;
    // Float values are plain numbers and can be copied as bytes. String and raw values are ids
    // into the source's item set, so each item has to be copied and its new id stored.
    if (source.isFloat()) {
        std::memcpy(target, source.values, size_t(count) * sizeof(double));
        return;
    }
    for (int64_t k = 0; k < count; ++k) {
        int32_t id = source.items ? m_items.copyItem(roundToInt32(source.values[k]), *source.items) : 0;
        // An id of 0 means that no item was copied; an empty one of the same type takes its place,
        // so that the value still names an item.
        if (!id)
            id =
                source.dataType == CAudioParamDataItem::kTypeRaw ? m_items.addEmptyRaw() : m_items.addString(CString());
        target[k] = id;
    }
}

// Drops the items of values that a merge overwrites, which would otherwise stay in the set without
// a value naming them.
void CAudioParamEvent::removeItems(const double* values, int64_t count)
{
    if (change.isFloat())
        return;
    for (int64_t k = 0; k < count; ++k)
        m_items.remove(roundToInt32(values[k]));
}

bool CAudioParamEvent::setValues(CBuffer<double, 16>& values, int32_t first, int32_t count, bool replace)
{
    m_values.takeOver(values);
    change.first = first;
    change.count = count;
    change.replace = replace;
    // The data may lie at another address after the takeover, so the pointer is set again.
    change.values = m_values.data();
    return true;
}

bool CAudioParamEvent::merge(const CAudioParamValueChange& next)
{
    if (!canMerge(next))
        return false;
    if (next.first > change.first)
        return mergeStartingInside(next);
    if (next.replace)
        return mergeReplacingAll(next);
    return mergeStartingBefore(next);
}

bool CAudioParamEvent::canMerge(const CAudioParamValueChange& next) const
{
    // Parameter and group are not compared here; CAudioParamEventBatch::mergeChange selects the
    // event by them.
    return next.elementSize == change.elementSize && next.dataType == change.dataType &&
           next.revision == change.revision && next.first >= 0 && next.count >= 0 && (next.count == 0 || next.values);
}

// The change starts inside the event (or just past its end): the event's
// values before it, its values, and, unless it replaces, the event's values
// beyond it.
bool CAudioParamEvent::mergeStartingInside(const CAudioParamValueChange& next)
{
    const int64_t es = change.elementSize;
    const int64_t f = change.count;
    const int64_t n = next.count;
    const int64_t offset = int64_t(next.first) - change.first;
    // An offset equal to f appends directly behind the event; one more would leave a gap.
    if (offset > f)
        return false;
    const double* old = m_values.data();
    CBuffer<double, 16> merged;
    // Event elements 2 to 5 (first 2, f 4) and a change of elements 3 and 4 (offset 1, n 2) give 4
    // elements: old 2, new 3 and 4, old 5. If the change replaces, the count is 3 and element 5 is
    // gone.
    const int64_t count = next.replace ? offset + n : (offset + n > f ? offset + n : f);
    double* values = merged.allocate(int32_t(count * es));
    if (count > 0 && !values)
        return false;
    std::memcpy(values, old, size_t(offset * es) * sizeof(double));
    copyValues(values + offset * es, next);
    // A replacing change also cuts off the event's values beyond it, so their items are removed as
    // well.
    const int64_t overwrittenEnd = next.replace ? f : (offset + n < f ? offset + n : f);
    removeItems(old + offset * es, (overwrittenEnd - offset) * es);
    if (!next.replace && offset + n < f)
        std::memcpy(values + (offset + n) * es, old + (offset + n) * es,
                    size_t((f - offset - n) * es) * sizeof(double));
    // If either write ends the group, the merged one does too, since its range ends where the
    // group would end after both.
    return setValues(merged, change.first, int32_t(count), change.replace || next.replace);
}

// A replacing change that starts at or before the event takes its place.
bool CAudioParamEvent::mergeReplacingAll(const CAudioParamValueChange& next)
{
    // No gap check is needed here: the group ends after the change, so event values beyond a gap
    // are cut off anyway.
    const int64_t es = change.elementSize;
    const int64_t n = next.count;
    CBuffer<double, 16> merged;
    double* values = merged.allocate(int32_t(n * es));
    if (n > 0 && !values)
        return false;
    copyValues(values, next);
    removeItems(m_values.data(), change.count * es);
    return setValues(merged, next.first, next.count, true);
}

// The change starts at or before the event: its values, then the event's
// values that lie beyond it.
bool CAudioParamEvent::mergeStartingBefore(const CAudioParamValueChange& next)
{
    const int64_t es = change.elementSize;
    const int64_t b = change.first;
    const int64_t f = change.count;
    const int64_t w = next.first;
    const int64_t n = next.count;
    if (w + n < b)
        return false;
    const double* old = m_values.data();
    CBuffer<double, 16> merged;
    const int64_t keptFrom = w + n - b; // first of the event's own elements that stays
    // Event elements 5 to 7 and a change of elements 3 to 6 give keptFrom 2 and a count of 5: new
    // 3 to 6, then old 7.
    const int64_t count = n > b + f - w ? n : b + f - w;
    double* values = merged.allocate(int32_t(count * es));
    if (count > 0 && !values)
        return false;
    copyValues(values, next);
    // When the change covers the whole event, keptFrom can exceed f; the limit keeps the removal
    // within the old values.
    removeItems(old, (keptFrom < f ? keptFrom : f) * es);
    if (keptFrom < f)
        std::memcpy(values + n * es, old + keptFrom * es, size_t((f - keptFrom) * es) * sizeof(double));
    // The change itself does not replace in this case, so the event's own flag decides.
    return setValues(merged, next.first, int32_t(count), change.replace);
}

} // namespace zul
