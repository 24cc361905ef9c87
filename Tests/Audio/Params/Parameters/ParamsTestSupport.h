/*
 * Converts between plain vectors of doubles and the parameter types, so tests can write
 * definitions, changes and expected values as literals. floatInfo and stringInfo build definition
 * records, floatChange builds a change, and groupOf and textsOf read a storage group back for
 * comparison.
 */
#pragma once

#include "Audio/Params/CAudioParamInfo.h"
#include "Audio/Params/CAudioParamStorage.h"
#include "Audio/Params/CAudioParamValueChange.h"
#include "Audio/Params/Converters/AudioTestSupport.h"
#include "Audio/Params/Converters/StreamBytes.h"

#include <string>
#include <vector>

namespace zul {

using Doubles = std::vector<double>;

// Returns a bare new row; both callers here hand it straight to defaultGroups.
inline CAudioParamValueRow* rowOf(const Doubles& values)
{
    return new CAudioParamValueRow(values.data(), int(values.size()));
}

// A float definition record with one default row per group.
inline CAudioParamInfo floatInfo(const char* name, int32_t elementSize, const std::vector<Doubles>& groups,
                                 double min = -1e9, double max = 1e9)
{
    CAudioParamInfo info;
    info.name = CString(name);
    info.elementSize = elementSize;
    // Limits are given per value within an element, so an element size of 2 needs two minimums and
    // two maximums.
    for (int32_t e = 0; e < elementSize; ++e) {
        info.minValues.add(min);
        info.maxValues.add(max);
    }
    for (const Doubles& group : groups)
        info.defaultGroups.add(rowOf(group));
    return info;
}

// A string definition record: one default row of these texts.
inline CAudioParamInfo stringInfo(const char* name, const std::vector<const char*>& texts)
{
    CAudioParamInfo info;
    info.name = CString(name);
    info.elementSize = 1;
    info.dataType = CAudioParamInfo::kDataString;
    info.minValues.add(0);
    info.maxValues.add(CAudioParamInfo::kItemIdRangeMax);
    Doubles ids;
    for (const char* text : texts)
        ids.push_back(info.data.addString(CString(text)));
    info.defaultGroups.add(rowOf(ids));
    return info;
}

// A change of float values in the given format.
inline CAudioParamValueChange floatChange(int32_t group, int32_t first, bool replace, const Doubles& values,
                                          int32_t elementSize = 1, uint32_t revision = 1)
{
    CAudioParamValueChange change;
    change.group = group;
    change.first = first;
    change.count = elementSize > 0 ? int32_t(values.size()) / elementSize : 0;
    change.replace = replace;
    change.elementSize = elementSize;
    change.revision = revision;
    // The change only points at the caller's values, so the vector must outlive it. Incomplete
    // elements are not counted: 3 values with element size 2 give a count of 1.
    change.values = values.empty() ? nullptr : values.data();
    return change;
}

inline Doubles groupOf(const CAudioParamStorage& storage, int32_t group)
{
    // An absent group and an empty one both give an empty vector. The length is in values, not
    // elements: 1 element of size 2 gives 2 doubles.
    const double* values = storage.values(group);
    return values ? Doubles(values, values + storage.elementCount(group) * storage.elementSize()) : Doubles();
}

// The texts of a string storage's group.
inline std::vector<std::string> textsOf(const CAudioParamStorage& storage, int32_t group)
{
    // The ids are looked up in the storage's own items, since an id means something only together
    // with the storage it came from.
    std::vector<std::string> texts;
    for (double id : groupOf(storage, group))
        texts.push_back(textOf(storage.items().getString(int32_t(id))));
    return texts;
}

} // namespace zul
