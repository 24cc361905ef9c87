#include "Audio/Modules/CModMSCoderDef.h"

#include "Audio/Modules/CModMSCoder.h"

namespace zul {

CAudioProcessBase* CModMSCoderDef::newProcess()
{
    return new CModMSCoder;
}

} // namespace zul
