#include "Audio/Modules/CModFilterIIRDef.h"

#include "Audio/Modules/CModFilterIIR.h"

namespace zul {

CAudioProcessBase* CModFilterIIRDef::newProcess()
{
    return new CModFilterIIR;
}

} // namespace zul
