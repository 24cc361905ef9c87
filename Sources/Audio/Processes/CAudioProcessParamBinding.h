#pragma once

#include "Audio/Processes/CAudioProcessParamRef.h"

#include <cstdint>

namespace zul {

// A process's binding of one parameter: the values it works with, kept in a
// local storage that due events are applied to, and the caller's word of
// changed groups (bit g mod 32 for group g, every bit for a redefinition).
// Callers read it as the view it extends, so a read uses the binding's own
// group and element scope.
struct CAudioProcessParamBinding : CAudioProcessParamRef {
    uint32_t* changeFlags = nullptr;
};

} // namespace zul
