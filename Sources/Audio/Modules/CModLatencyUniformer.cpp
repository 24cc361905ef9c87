#include "Audio/Modules/CModLatencyUniformer.h"

namespace zul {

void CModLatencyUniformer::reset()
{
    CAudioProcessTerminal<CModLatencyUniformerModule>::reset();
    for (CAudioModule* const* module = runList(); module && *module; ++module)
        static_cast<CModLatencyUniformerModule*>(*module)->clearDelay();
}

} // namespace zul
