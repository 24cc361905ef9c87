#include "Audio/Modules/CModTavelEnvEQ.h"

#include "Audio/Modules/ModuleSlotClearing.h"

namespace zul {

void CModTavelEnvEQ::reset()
{
    CAudioProcessTerminalBase::reset();
    clearSlotModules<CModTavelEnvEQModule>(slots());
}

} // namespace zul
