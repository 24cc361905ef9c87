#pragma once

#include "Audio/Processes/CAudioProcessParamRef.h"

#include <cstdint>

namespace zul {

// A terminal's binding of one parameter allocation of its definition, which
// its modules ask for by key.
struct CAudioModuleParam {
    // The allocation index.
    int32_t key;
    // Bit (group mod 32) per changed group, every bit for a redefinition.
    uint32_t changeFlags;
    // A change of this parameter is applied by a crossfade.
    bool smooth;
    const CAudioProcessParamRef* view;
};

} // namespace zul
