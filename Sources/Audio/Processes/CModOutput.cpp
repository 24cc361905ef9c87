#include "Audio/Processes/CModOutput.h"

#include "Audio/CAudioEnv.h"

namespace zul {

void CModOutput::prepare()
{
    if (inputChanged() && audioEnv())
        audioEnv()->latency = maxInputLatency();
}

} // namespace zul
