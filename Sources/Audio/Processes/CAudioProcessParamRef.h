#pragma once

#include "Audio/CAudioParamStorage.h"

namespace zul {

class CAudioParam;

// A process's private view of one parameter: a local storage that a
// subscription keeps current, and the scope flags of the definition.
struct CAudioProcessParamRef {
    CAudioParamStorage storage;
    CAudioParam* param = nullptr;
    bool isGroup0 = false;
    bool isElement0 = false;
};

} // namespace zul
