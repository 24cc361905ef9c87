#include "Audio/Modules/CModSpectrum.h"

#include "Audio/Processes/CAudioModuleSlot.h"

namespace zul {

void CModSpectrum::reset()
{
    CAudioProcessTerminal<CModSpectrumModule>::reset();
    for (CAudioModuleSlot* slot : slots())
        static_cast<CModSpectrumModule*>(slot->module)->restartAnalysis();
}

} // namespace zul
