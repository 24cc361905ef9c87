#include "Audio/Modules/CModGlowvane.h"

#include "Audio/Modules/ModuleSlotClearing.h"

namespace zul {

void CModGlowvane::reset()
{
    CAudioProcessTerminalBase::reset();
    clearSlotModules<CModGlowvaneModule>(slots());
}

} // namespace zul
