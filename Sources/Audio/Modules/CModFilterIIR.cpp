#include "Audio/Modules/CModFilterIIR.h"

#include "Audio/Processes/CAudioProcessSettledStep.h"

namespace zul {

void CModFilterIIR::reset()
{
    CAudioProcessTerminal<CModFilterIIRModule>::reset();
    for (CAudioModule* const* module = runList(); runListCount() > 0 && *module; ++module)
        static_cast<CModFilterIIRModule*>(*module)->restartStates();
}

bool CModFilterIIR::describeSettledStep(CAudioProcessSettledStep& step) const
{
    if (crossFadingCount() != 0 || runListCount() != 2 || outputChunkCount() != 2)
        return false;
    auto* first = static_cast<CModFilterIIRModule*>(runList()[0]);
    auto* second = static_cast<CModFilterIIRModule*>(runList()[1]);
    // The outputs the terminal emits are the two modules' own, in their order.
    if (outputChunk(0) != &first->output(0) || outputChunk(1) != &second->output(0))
        return false;
    return first->describeSettledPair(*second, step);
}

} // namespace zul
