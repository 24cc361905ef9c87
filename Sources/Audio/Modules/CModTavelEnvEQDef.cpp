#include "Audio/Modules/CModTavelEnvEQDef.h"

#include "Audio/Modules/CModTavelEnvEQ.h"

namespace zul {

CAudioProcessBase* CModTavelEnvEQDef::newProcess()
{
    return new CModTavelEnvEQ;
}

} // namespace zul
