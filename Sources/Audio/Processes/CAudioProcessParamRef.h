#pragma once

#include "Audio/Params/CAudioParamStorage.h"

#include <cstdint>

namespace zul {

class CAudioParam;

// A process's private view of one parameter: a local storage that a
// subscription keeps current, and the scope flags of the definition.
struct CAudioProcessParamRef {
    CAudioParamStorage storage;
    CAudioParam* param = nullptr;
    bool isGroup0 = false;
    bool isElement0 = false;

    // The first component of element e of group g; where the storage has no
    // such value, its default for e (or its first default); fallback when
    // the storage has no definition or no default.
    double valueAt(int32_t group, int32_t element, double fallback) const
    {
        if (!storage.isDefined())
            return fallback;
        if (group >= 0 && group < storage.groupCount() && storage.hasValue(group, element))
            return storage.value(group, element);
        const double* value = storage.defaultFor(element);
        return value ? value[0] : fallback;
    }
};

} // namespace zul
