#include "Audio/Modules/CModMeter.h"

#include "Audio/Processes/CAudioModuleSlot.h"

namespace zul {

void CModMeter::reset()
{
    CAudioProcessTerminal<CModMeterModule>::reset();
    for (CAudioModuleSlot* slot : slots())
        static_cast<CModMeterModule*>(slot->module)->restartMeasuring();
}

} // namespace zul
