#include "Audio/Modules/CModFilterFIR.h"

namespace zul {

void CModFilterFIR::reset()
{
    CAudioProcessTerminal<CModFilterFIRModule>::reset();
    for (CAudioModuleSlot* slot : slots())
        if (slot->module)
            static_cast<CModFilterFIRModule*>(slot->module)->restart();
}

} // namespace zul
