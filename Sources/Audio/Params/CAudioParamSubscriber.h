#pragma once

#include "Audio/Params/CAudioParamValueChange.h"

#include <cstdint>

namespace zul {

class CAudioParam;
class CAudioParamEventBatch;
class CAudioParamStorage;

// A process's subscription to one parameter: the events that match its
// filters are appended to its batch and raise its dirty flag. Nodes are pooled
// per parameter; only the side that runs processing touches them.
struct CAudioParamSubscriber {
    CAudioParam* param;
    CAudioParamEventBatch* batch;
    CAudioParamStorage* storage;
    bool* dirty;
    // -1: every group, every element.
    int32_t groupFilter;
    int32_t elementFilter;
    // Next subscriber of the same parameter.
    CAudioParamSubscriber* next;
    // Next node of the subscribing process, for its own teardown.
    CAudioParamSubscriber* nextOfOwner;

    // A redefinition always matches; otherwise the group must pass, and the
    // change must replace, or cover the filtered element.
    bool matches(const CAudioParamValueChange& change) const
    {
        if (change.isDefinition())
            return true;
        if (groupFilter != -1 && groupFilter != change.group)
            return false;
        return change.replace || elementFilter == -1 ||
               (change.first <= elementFilter && int64_t(elementFilter) < int64_t(change.first) + change.count);
    }
};

} // namespace zul
