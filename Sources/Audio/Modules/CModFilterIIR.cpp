#include "Audio/Modules/CModFilterIIR.h"

namespace zul {

void CModFilterIIR::reset()
{
    CAudioProcessTerminal<CModFilterIIRModule>::reset();
    for (CAudioModule* const* module = runList(); runListCount() > 0 && *module; ++module)
        static_cast<CModFilterIIRModule*>(*module)->restartStates();
}

} // namespace zul
