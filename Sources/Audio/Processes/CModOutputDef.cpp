#include "Audio/Processes/CModOutputDef.h"

#include "Audio/Processes/CModOutput.h"

namespace zul {

CAudioProcessBase* CModOutputDef::newProcess()
{
    return new CModOutput;
}

} // namespace zul
