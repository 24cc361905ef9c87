#pragma once

#include <cstdint>

namespace zul {

class CAudioParamStorage;
class CString;

// What a parameter write tells the open undo entry of an edit: the values of
// a group before and after the write (or, with absent, that the group does not
// exist at that moment). The undo entry of the undo history implements it.
class CAudioParamValueRecorder {
public:
    virtual ~CAudioParamValueRecorder() = default;

    virtual void recordOldValues(const CString& paramName, int32_t group, const CAudioParamStorage& storage,
                                 bool absent) = 0;
    virtual void recordNewValues(const CString& paramName, int32_t group, const CAudioParamStorage& storage,
                                 bool absent) = 0;
};

} // namespace zul
