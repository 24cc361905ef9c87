#pragma once

#include "Audio/Processes/CAudioProcessParamRef.h"

namespace zul {

// One parameter of a module: the terminal's view of its values (null until
// the module registers it, and when the definition has no such parameter)
// and the mark the terminal sets when the parameter changed.
struct CAudioModuleValue {
    const CAudioProcessParamRef* view = nullptr;
    bool changed = false;
};

} // namespace zul
