#pragma once

#include "Audio/Processes/CAudioModuleSlot.h"
#include "Audio/Processes/CAudioModuleSlotList.h"

namespace zul {

// After a terminal's reset (which ends every crossfade): starts the running
// state of each slot's module again.
template <class Module> void clearSlotModules(const CAudioModuleSlotList& slots)
{
    for (const CAudioModuleSlot* slot : slots)
        if (slot->module)
            static_cast<Module*>(slot->module)->clear();
}

} // namespace zul
