#pragma once

#include "Audio/CAudioParamStorage.h"

#include <cstdint>

namespace zul {

class CAudioParam;

// A process's binding of one parameter: the values it works with, kept in a
// local storage that due events are applied to, and the caller's word of
// changed groups (bit g mod 32 for group g, every bit for a redefinition).
struct CAudioProcessParamBinding {
    CAudioParamStorage storage;
    CAudioParam* param = nullptr;
    bool isGroup0 = false;
    bool isElement0 = false;
    uint32_t* changeFlags = nullptr;
};

} // namespace zul
